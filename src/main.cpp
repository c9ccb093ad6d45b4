// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/main/AppWindows.h"
#include "app/main/DisplayRequired.h"
#include "cli/CommandLine.h"
#include "platform/QtPlatform.h"
#include "platform/QuitOnSignal.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <climits>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// The current folder as the system names it; empty when it cannot say (the
// folder was deleted, or its name is longer than a name can be).
QByteArray currentFolder()
{
    char name[PATH_MAX];
    return ::getcwd(name, sizeof name) ? QByteArray(name) : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    // Before the application object, which needs a display: --help,
    // --version and a mistyped command line need none.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i) arguments << QByteArray(argv[i]);
    const CommandLine command = ParseNativeCommandLine(arguments, currentFolder());
    if (command.action == CommandLine::Action::RunCommand) {
        // A reader that goes away (`| head`) shows as EPIPE: a dump or a
        // search ends quietly, and a write, whose line comes after it, is
        // not stopped.
        std::signal(SIGPIPE, SIG_IGN);
        return command.command->run(stdout, stderr);
    }
    if (command.action != CommandLine::Action::Run) {
        std::fputs(command.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(command.standardError.toLocal8Bit().constData(), stderr);
        return command.exitCode;
    }

    std::optional<DisplayRequired> connecting(std::in_place);
    QApplication app(argc, argv);
    connecting.reset();
    QApplication::setApplicationName(QStringLiteral("Tolvex"));
    QApplication::setDesktopFileName(QStringLiteral("org.tolvex.Tolvex"));

    // Qt's own dialog texts (file dialog, context menus, buttons) in French, like
    // the platform texts the program sets itself; its own texts are not translated.
    // Without the translations installed Qt stays in English, which loses nothing.
    QTranslator platformTexts;
    if (platformTexts.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&platformTexts);

    QtPlatform platform;
    InstallPlatform(&platform);

    auto windows = CreateAppWindows();
    if (command.readOnly) windows->mainWindow->setReadOnlyRun();
    if (command.noHistory) windows->mainWindow->setNoHistoryRun();
    windows->mainWindow->show();
    if (!command.file.isEmpty()) windows->mainWindow->openFileLater(command.file, command.at);
    CloseOnTerminationSignals(windows->mainWindow.get());
    return app.exec();
}
