// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/ui/WindowLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

void SetWindowFont(QWidget* window)
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    window->setFont(font);
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void StyleAsLog(QWidget* widget, int pixelSize)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(pixelSize);
    widget->setFont(fixed);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0, 255, 255));
    widget->setPalette(palette);
}

void FitFont(QWidget* widget, const QStringList& lines, int width)
{
    QFont font = widget->font();
    auto widest = [&] {
        const QFontMetrics metrics(font);
        int w = 0;
        for (const QString& line : lines) w = std::max(w, metrics.horizontalAdvance(line));
        return w;
    };
    while (font.pixelSize() > 8 && widest() > width) font.setPixelSize(font.pixelSize() - 1);
    widget->setFont(font);
}

void NameControl(QWidget* control, const QString& what)
{
    control->setAccessibleName(what);
    control->setToolTip(what);
}

QLabel* MakePanel(const QString& caption, const QRect& place, QWidget* parent)
{
    auto* panel = new QLabel(caption, parent);
    panel->setGeometry(place);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    FitFont(panel, {caption}, place.width() - 6);
    return panel;
}

QLabel* MakeValueLabel(const QString& text, const QRect& place, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette navy = label->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(navy);
    return label;
}

QTextEdit* MakePatchWarning(const QRect& place, QWidget* parent)
{
    auto* memo = new QTextEdit(parent);
    memo->setGeometry(place);
    memo->setReadOnly(true);
    memo->setFrameStyle(QFrame::NoFrame);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->document()->setDocumentMargin(0);
    QPalette face = memo->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    face.setColor(QPalette::Text, QColor(128, 0, 0));
    memo->setPalette(face);
    QFont bold = parent->font();
    bold.setBold(true);
    memo->setFont(bold);
    const QStringList lines = {QStringLiteral("WARNING!"),
                               QStringLiteral("File patching is at best a dangerous undertaking."),
                               QStringLiteral("Doing it is your own responsibility and your own risk.")};
    FitFont(memo, lines, place.width() - 8);
    memo->setPlainText(lines.join(u'\n'));
    QTextCursor all(memo->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    return memo;
}

QPushButton* MakeGlyphButton(const QString& caption, QStyle::StandardPixmap glyph, const QRect& place, int glyphSize,
                             QWidget* parent, std::optional<Qt::FocusPolicy> focus)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(place);
    button->setIcon(parent->style()->standardIcon(glyph, nullptr, button));
    button->setIconSize(QSize(glyphSize, glyphSize));
    if (focus) button->setFocusPolicy(*focus);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
