// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <memory>

// What the command line asks of the program, decided before any window or
// display exists, so that --help and --version work without one.
struct CommandLine {
    enum class Action {
        Run,         // start the window, and open `file` once it shows when one is named
        ShowHelp,    // print `standardOutput`, end with `exitCode` 0
        ShowVersion, // print `standardOutput`, end with `exitCode` 0
        RunCommand,  // run `command`, without a window
        Refuse,      // print `standardError` (one line, then the usage), end with `exitCode` 2
    };

    Action action = Action::Run;
    // The file named, made absolute; empty when none is named.
    QString file;
    // --read-only: every file of the run opens for reading only.
    bool readOnly = false;
    // --no-history: no write of the run is kept in a history.
    bool noHistory = false;
    // The command and its options, for Action::RunCommand.
    std::shared_ptr<const CommandOptions> command;
    // The command's options when it is the command whose options are `T`
    // (DumpOptions, FindOptions, ...); null otherwise.
    template <class T> const T* commandAs() const { return dynamic_cast<const T*>(command.get()); }
    // --at: where the window puts the file pointer once `file` is open, as
    // typed ("0x" taken off); empty: at 0.
    QString at;
    QString standardOutput;
    QString standardError;
    int exitCode = 0;
};

// `arguments` with the program's own name first. Qt's own options (-platform,
// -style, ...) are let through for the application object. A relative file
// name is taken from `currentFolder`, and refused when that is unknown (empty,
// or not absolute as the system may report a folder it cannot reach).
CommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder);

// The same from the bytes main receives and the current folder's bytes (empty
// when unknown). Names are passed on as text and turned back into bytes when
// opened: a file name, or a current folder under a relative one, whose bytes
// would not come back the same is refused, since it would name another file.
CommandLine ParseNativeCommandLine(const QByteArrayList& arguments, const QByteArray& currentFolder);

// `name` as an absolute path from `folder`. Only what names nothing is
// dropped ("." and doubled "/"): ".." stays, since after a symbolic link
// folding it away would name another file.
QString AbsoluteFileName(const QString& name, const QString& folder);
