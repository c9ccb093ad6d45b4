// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --find`: Find's search from the command line, run through the
// parser and the command itself, and through the real binary without a display.
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Fixture.h"

#include "cli/FindCommand.h"
#include "cli/CommandLine.h"
#include "core/Texts.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

constexpr std::int64_t FourGiB = std::int64_t(1) << 32;

Ran runFind(const QStringList& arguments)
{
    return RunCommand<FindOptions>(arguments);
}

// Every place from `from` where `pattern` lies in `bytes`, one at a time, as
// the log writes addresses below 4 GiB; case folded for A-Z and a-z only.
QByteArray scanned(const QByteArray& bytes, const QByteArray& pattern, bool ignoreCase, qsizetype from, bool all)
{
    const auto fold = [ignoreCase](char c) {
        return ignoreCase && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? char(c | 0x20) : c;
    };
    QByteArray lines;
    for (qsizetype at = from; at + pattern.size() <= bytes.size(); ++at) {
        qsizetype i = 0;
        while (i < pattern.size() && fold(bytes[at + i]) == fold(pattern[i])) ++i;
        if (i < pattern.size()) continue;
        lines += QByteArray::number(at, 16).toUpper().rightJustified(8, '0') + '\n';
        if (!all) break;
    }
    return lines;
}

class FindCommandTest : public TolvexTest {
protected:
    // Letters of both cases, runs that overlap, the accented and the
    // Windows-1252 bytes, then every byte value.
    static QByteArray text()
    {
        return QByteArray("Hello hello HELLO aaaa \xC9t\xE9 \x80 5 ") + QByteArray("\x55\xAA\x55\xAA\x55") + counting(256);
    }
};

} // namespace

// What the search finds is what a plain scan of the file's bytes finds, in
// characters, hexadecimal or either case, from 0 or from --from, first or all.
TEST_F(FindCommandTest, PrintsWhereTheTextMatchesAsAScanFindsIt)
{
    const QByteArray bytes = text();
    const QString file = writeFile(QStringLiteral("text.bin"), bytes);
    struct Case {
        QStringList options; // before TEXT FILE
        QString typed;
        QByteArray pattern; // the bytes the text stands for
        qsizetype from;
    };
    const Case cases[] = {
        {{}, "hello", "hello", 0},
        {{"--all"}, "hello", "hello", 0},
        {{"--ignore-case", "--all"}, "hello", "hello", 0},
        {{"--ignore-case"}, "LLO a", "LLO a", 0},
        {{"--all"}, "aa", "aa", 0}, // overlapping: at each byte after a match
        {{"--hex", "--all"}, "55 AA", "\x55\xAA", 0},
        {{"--hex", "--all"}, "55aa55", "\x55\xAA\x55", 0},
        {{"--hex"}, " 0 0 0 1 ", QByteArray("\x00\x01", 2), 0},
        {{"--from", "7"}, "ello", "ello", 7},
        {{"--from", "0x7", "--all", "--ignore-case"}, "ELLO", "ello", 7},
        {{"--all"}, QString::fromUtf8("\xC3\xA9"), "\xE9", 0},              // é: E9, twice
        {{"--all", "--ignore-case"}, QString::fromUtf8("\xC3\xA9"), "\xE9", 0}, // É is not é
        {{"--all"}, QString::fromUtf8("\xE2\x82\xAC"), "\x80", 0},         // €: 80
        {{}, "not there", "not there", 0},
        {{"--from", "1D"}, "Hello", "Hello", 0x1D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.options.join(u' ') + u' ' + c.typed).toStdString());
        const bool all = c.options.contains(QStringLiteral("--all"));
        const bool ignoreCase = c.options.contains(QStringLiteral("--ignore-case"));
        const QByteArray expected = scanned(bytes, c.pattern, ignoreCase, c.from, all);
        const Ran ran = runFind(QStringList{QStringLiteral("--find")} + c.options + QStringList{c.typed, file});
        EXPECT_EQ(ran.exitCode, expected.isEmpty() ? 1 : 0);
        EXPECT_EQ(ran.out, expected);
        EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
    }
}

// Above 4 GiB the addresses take the size's digits; the holes are skipped,
// and the start may be given past 4 GiB or at the end.
TEST_F(FindCommandTest, FindsPast4GiBInASparseFileWithTheSizesDigits)
{
    const QString big = path(QStringLiteral("big.img"));
    if (!MakeSparse(big, FourGiB + 0x100, {{0x20, "Needle"}, {FourGiB - 3, "Needle"}, {FourGiB + 0x10, "Needle"}}))
        GTEST_SKIP() << "this file system refuses a sparse file above 4 GiB";
    struct Case {
        QStringList options;
        QByteArray out;
    };
    const Case cases[] = {
        {{"--all"}, "000000020\n0FFFFFFFD\n100000010\n"},
        {{"--from", "FFFFFFFE"}, "100000010\n"},
        {{"--from", "100000000", "--ignore-case"}, "100000010\n"},
        {{"--from", "100000100"}, ""}, // the end: nothing left to search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const Ran ran = runFind(QStringList{QStringLiteral("--find")} + c.options + QStringList{"Needle", big});
        EXPECT_EQ(ran.exitCode, c.out.isEmpty() ? 1 : 0) << ran.err.toStdString();
        EXPECT_EQ(ran.out, c.out);
    }
}

// What the Find box refuses is refused with its words, one line on standard
// error; a refused command line adds the usage; a file that cannot be opened is 1.
TEST_F(FindCommandTest, RefusesWhatFindRefusesWithItsWords)
{
    const QString file = writeFile(QStringLiteral("text.bin"), text());
    const QString missing = path(QStringLiteral("missing.bin"));
    struct Case {
        QStringList arguments;
        int exitCode;
        QString firstLine; // how it begins
        bool usage;
    };
    const Case cases[] = {
        {{"--find", "--hex", "4G", file}, 2, "tolvex: " + InvalidDataText, false},
        {{"--find", "--hex", "414", file}, 2, "tolvex: " + OddHexLengthText, false},
        {{"--find", "", file}, 2, "tolvex: There is nothing to search for.", false},
        {{"--find", "--hex", "  ", file}, 2, "tolvex: There is nothing to search for.", false},
        {{"--find", QString(257, u'x'), file}, 2, "tolvex: " + TooManySearchBytesText, false},
        {{"--find", "--hex", QString(514, u'0'), file}, 2, "tolvex: " + TooManySearchBytesText, false},
        {{"--find", QStringLiteral("ab\u0100"), file}, 2, "tolvex: " + NoByteForCharacterText(QChar(0x100)), false},
        {{"--find", "--hex", "41", missing}, 1, "tolvex: ", false}, // the text is read first, then the file
        {{"--find", "--from", "xyz", "a", file}, 2, "tolvex: --from \"xyz\" is not a hexadecimal number.", true},
        {{"--find", "--from", "3E8", "a", file}, 2, "tolvex: --from 3E8 (0x3E8 = 1000) lies past the end of \"" + file, false},
        {{"--find", "--hex", "--ignore-case", "41", file}, 2,
         "tolvex: --ignore-case goes with characters, not with --hex.", true},
        {{"--find", file}, 2, "tolvex: --find needs the TEXT to look for and the FILE to look in.", true},
        {{"--find", "a", file, file}, 2, "tolvex: Only one file can be opened at a time; 2 were given.", true},
        {{"--find", "--dump", "a", file}, 2, "tolvex: --dump and --find cannot be given together.", true},
        {{"--hex", file}, 2, "tolvex: --hex goes with --find.", true},
        {{"--all", file}, 2, "tolvex: --all goes with --find.", true},
        {{"--find", "--words", "a", file}, 2, "tolvex: --words goes with --dump.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').left(80).toStdString());
        ExpectRefusal(runFind(c.arguments), c.exitCode, c.firstLine, c.usage);
    }
}

// The real binary, from a console with no display at all, with the manual's example.
TEST_F(FindCommandTest, TheProgramFindsWithoutADisplay)
{
    const QString file = writeFile(QStringLiteral("disk.img"), text());
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray out;
    };
    const Case cases[] = {
        {{"--find", "--all", "--hex", "55 AA", file}, 0, scanned(text(), "\x55\xAA", false, 0, true)},
        {{"--find", "--", "-x-", file}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Ran ran = RunProgram(c.arguments);
        EXPECT_EQ(ran.exitCode, c.exitCode);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_TRUE(ran.err.isEmpty());
    }
}
