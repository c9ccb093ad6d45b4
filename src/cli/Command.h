// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

class QCommandLineParser;
struct CommandLine;

// A command read from the command line, with its options checked, ready to
// run without a window or a display.
class CommandOptions {
public:
    virtual ~CommandOptions() = default;
    // Runs the command; its output on `out`, why it failed on `err`.
    // Returns the exit code.
    virtual int run(std::FILE* out, std::FILE* err) const = 0;
};

// What a command reads its options from, once the command line is parsed.
struct CommandInput {
    const QCommandLineParser& parser;
    QString file;        // the file named, absolute; empty when none
    QStringList leading; // the arguments before FILE, as many as the command takes
    bool readOnly = false;
    bool noHistory = false;
    QStringList files;   // for a command that takes several: each named, absolute, in order
    QStringList typedFiles; // the same, as typed, for lines that name them as the user did
};

// One command of the command line, as the table of commands lists it: its
// own option, the options that go with it alone, and how it reads them.
struct Command {
    QCommandLineOption option;              // the command itself: --dump
    std::vector<QCommandLineOption> options; // those that go with it (an option two commands take, both list)
    QString synopsis;                       // its line in the help, after the program's name; empty: none
    int leadingArguments = 0;               // arguments before FILE: --find's TEXT, --patch's ADDR BYTES
    QString missingArguments;               // the refusal when those or FILE are missing; empty: FILE may be
    // Reads its options into `line`: for a command without a window its
    // CommandOptions, for one that opens the window what the window takes.
    // Returns why it refuses them, in one line, or nothing.
    std::optional<QString> (*read)(const CommandInput& input, CommandLine& line);
    bool manyFiles = false; // FILE... : every argument after the leading ones names a file
};
