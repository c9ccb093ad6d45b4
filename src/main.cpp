#include "app/main/AppWindows.h"
#include "cli/DumpCommand.h"
#include "cli/FindCommand.h"
#include "cli/PatchCommand.h"
#include "cli/PutBackCommand.h"
#include "core/history/HistoryReport.h"
#include "cli/CommandLine.h"
#include "platform/QtPlatform.h"
#include "platform/QuitOnSignal.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <climits>
#include <csignal>
#include <optional>
#include <cstdio>
#include <unistd.h>

namespace {

// The current folder as the system names it; empty when it cannot say (the
// folder was deleted, or its name is longer than a name can be).
QByteArray currentFolder()
{
    char name[PATH_MAX];
    return ::getcwd(name, sizeof name) ? QByteArray(name) : QByteArray();
}

// Runs the commands that need no window; nothing for the others.
std::optional<int> runWithoutWindow(const CommandLine& command)
{
    using Action = CommandLine::Action;
    const Action action = command.action;
    if (action != Action::Dump && action != Action::Find && action != Action::Patch && action != Action::PutBack)
        return std::nullopt;
    // A reader that goes away (`| head`) shows as EPIPE: a dump or a search
    // ends quietly, and a write, whose line comes after it, is not stopped.
    std::signal(SIGPIPE, SIG_IGN);
    switch (action) {
    case Action::Dump: return RunDump(command.dump, stdout, stderr);
    case Action::Find: return RunFind(command.find, stdout, stderr);
    case Action::Patch: return RunPatch(command.patch, stdout, stderr);
    case Action::PutBack: return RunPutBack(command.putBack, stdout, stderr);
    default: return std::nullopt;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Before the application object, which needs a display: --help,
    // --version and a mistyped command line need none.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i) arguments << QByteArray(argv[i]);
    const CommandLine command = ParseNativeCommandLine(arguments, currentFolder());
    if (command.action == CommandLine::Action::ShowHistory) {
        const HistoryReport report = HistoryOf(command.file);
        std::fputs(report.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(report.standardError.toLocal8Bit().constData(), stderr);
        return report.exitCode;
    }
    if (const auto exitCode = runWithoutWindow(command)) return *exitCode;
    if (command.action != CommandLine::Action::Run) {
        std::fputs(command.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(command.standardError.toLocal8Bit().constData(), stderr);
        return command.exitCode;
    }

    QApplication app(argc, argv);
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
