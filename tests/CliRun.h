#pragma once

// The commands that run without a window, called as main calls them: the
// command line parsed, then the command run on real streams.
#include "app/main/CommandLine.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>

struct Ran {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What was written to a temporary stream, which is then closed.
inline QByteArray readBack(std::FILE* file)
{
    QByteArray bytes;
    std::rewind(file);
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, qsizetype(n));
    std::fclose(file);
    return bytes;
}

// `run` called with the parsed line when it asks for `action`; a refused
// command line answers with the parser's texts.
template <typename Run>
Ran RunCommand(const QStringList& arguments, CommandLine::Action action, Run run)
{
    const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("tolvex")} + arguments, QStringLiteral("/"));
    if (line.action != action) return {line.exitCode, line.standardOutput.toUtf8(), line.standardError.toUtf8()};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Ran ran;
    ran.exitCode = run(line, out, err);
    ran.out = readBack(out);
    ran.err = readBack(err);
    return ran;
}
