// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/main/DisplayRequired.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt's messages while it looks for a display: most mean nothing once it
// has found one, and all of them are noise when it has not.
QStringList heldBack;

void holdBack(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldBack << message;
        return;
    }
    std::fputs((DisplayRequired::refusalText() + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(2);
}

} // namespace

QString DisplayRequired::refusalText()
{
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QString why = x11.isEmpty() && wayland.isEmpty()
                            ? QStringLiteral("there is no display to show the window on (DISPLAY is not set)")
                            : QStringLiteral("the display \"%1\" cannot be reached")
                                  .arg(QString::fromLocal8Bit(x11.isEmpty() ? wayland : x11));
    return QStringLiteral("tolvex: %1; --dump, --find, --patch, --put-back, --checksum, --compare, --apply and --history work without one.").arg(why);
}

DisplayRequired::DisplayRequired() : previous_(qInstallMessageHandler(holdBack)) {}

DisplayRequired::~DisplayRequired()
{
    qInstallMessageHandler(previous_);
    const QStringList messages = std::move(heldBack);
    for (const QString& message : messages) std::fputs((message + u'\n').toLocal8Bit().constData(), stderr);
}
