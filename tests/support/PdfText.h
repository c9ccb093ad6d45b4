// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

// What a printed PDF says, through poppler's command-line tools.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// The standard output of a tool run to its end; a tool that fails fails the test.
inline QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages of the PDF as pdftotext lays them out, 6 points a column.
inline QStringList PdfPages(const QString& pdf)
{
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-fixed"), QStringLiteral("6"), pdf,
                                                 QStringLiteral("-")})
        .split(u'\f');
}

// The lines without their trailing empty lines and without the indentation
// they all share (the page's left margin).
inline QStringList Undent(QStringList lines)
{
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    static const QRegularExpression nonBlank(QStringLiteral("\\S"));
    qsizetype common = -1;
    for (const QString& line : lines) {
        const qsizetype indent = line.indexOf(nonBlank);
        if (indent >= 0 && (common < 0 || indent < common)) common = indent;
    }
    for (QString& line : lines) line = line.mid(common);
    return lines;
}
