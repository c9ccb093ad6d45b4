// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once
// The windows' controls found by their object names, as Qt's own tests find
// them, so that the windows keep no getters for the tests.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// The control of `window` named `name`; a name the window lacks, or a control
// of another kind under it, fails the test.
template <typename Control>
Control* Named(const QWidget& window, const char* name)
{
    Control* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        ADD_FAILURE() << window.metaObject()->className() << " has no " << Control::staticMetaObject.className()
                      << " named " << name;
    return control;
}

inline QPushButton* Button(const QWidget& window, const char* name) { return Named<QPushButton>(window, name); }
inline QLineEdit* Field(const QWidget& window, const char* name) { return Named<QLineEdit>(window, name); }
inline QLabel* Label(const QWidget& window, const char* name) { return Named<QLabel>(window, name); }
