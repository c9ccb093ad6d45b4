// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <QStringList>
#include <QStyle>

#include <optional>

class QLabel;
class QPushButton;
class QRect;
class QTextEdit;
class QWidget;

// The designed look that several windows share.

// The windows' font ("MS Sans Serif", 11 pixels): the desktop's UI font at that height.
void SetWindowFont(QWidget* window);

// Shows a top-level window centred on the screen.
void CentreOnScreen(QWidget* window);

// Black background, aqua text, fixed-pitch font: the log and the edit fields
// that show bytes.
void StyleAsLog(QWidget* widget, int pixelSize);

// The designed texts were measured in a narrower font: shrinks the widget's
// font until its longest line fits the width, rather than clip or wrap it.
void FitFont(QWidget* widget, const QStringList& lines, int width);

// Says what a control without a caption of its own is for: to a screen
// reader (its accessible name) and under the mouse (its tool tip).
void NameControl(QWidget* control, const QString& what);

// A raised panel with a centred caption.
QLabel* MakePanel(const QString& caption, const QRect& place, QWidget* parent);

// A centred navy bold label for a value.
QLabel* MakeValueLabel(const QString& text, const QRect& place, QWidget* parent);

// The maroon bold three-line warning of the editing dialogs.
QTextEdit* MakePatchWarning(const QRect& place, QWidget* parent);

// A button of the editing dialogs: a caption and a standard picture, whose
// disabled look the style draws, at its designed place. Never a default
// button, so that Enter in an edit field presses none. Without `focus` the
// button keeps the style's focus policy.
QPushButton* MakeGlyphButton(const QString& caption, QStyle::StandardPixmap glyph, const QRect& place, int glyphSize,
                             QWidget* parent, std::optional<Qt::FocusPolicy> focus = std::nullopt);
