#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program, decided before any window or
// display exists, so that --help and --version work without one.
struct CommandLine {
    enum class Action {
        Run,         // start the window, and open `file` once it shows when one is named
        ShowHelp,    // print `standardOutput`, end with `exitCode` 0
        ShowVersion, // print `standardOutput`, end with `exitCode` 0
        Refuse,      // print `standardError` (one line, then the usage), end with `exitCode` 2
    };

    Action action = Action::Run;
    // The file named, made absolute; empty when none is named.
    QString file;
    QString standardOutput;
    QString standardError;
    int exitCode = 0;
};

// `arguments` as main receives them, the program's own name first. Qt's own
// options (-platform, -style, ...) are let through for the application object.
// A relative file name is taken from `currentFolder`.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder);

// `name` as an absolute path from `folder`. Only what names nothing is
// dropped ("." and doubled "/"): ".." stays, since after a symbolic link
// folding it away would name another file.
QString AbsoluteFileName(const QString& name, const QString& folder);
