// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "cli/ChecksumCommand.h"
#include "cli/CommandLine.h"
#include "cli/DumpCommand.h"
#include "cli/FindCommand.h"
#include "cli/HistoryCommand.h"
#include "cli/PatchCommand.h"
#include "cli/PutBackCommand.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

// What a command line asks for: an action, and for Action::RunCommand which
// command, told by the type of its options.
struct Asked {
    Action action;
    bool (*isCommand)(const CommandLine&) = nullptr;
    Asked(Action asked) : action(asked) {}
    Asked(bool (*is)(const CommandLine&)) : action(Action::RunCommand), isCommand(is) {}
    bool matches(const CommandLine& line) const { return line.action == action && (!isCommand || isCommand(line)); }
};

template <class Options>
bool Is(const CommandLine& line)
{
    return line.commandAs<Options>() != nullptr;
}

const QString Here = QStringLiteral("/home/user/work");

} // namespace

// What each command line asks for, and where its text goes: help and version
// to standard output with exit code 0, a refusal as one line and the usage to
// standard error with exit code 2, nothing printed when the window starts.
TEST(CommandLineTest, EachCommandLineGivesItsActionTextsAndExitCode)
{
    struct Case {
        QStringList arguments; // after the program's name
        Asked action;
        const char* file;         // the file to open, for Run
        const char* firstLine;    // of standard output, or of standard error for Refuse
        int exitCode;
    };
    const Case cases[] = {
        {{}, Action::Run, "", nullptr, 0},
        {{"/fw/BOOT.BIN"}, Action::Run, "/fw/BOOT.BIN", nullptr, 0},
        {{"data.bin"}, Action::Run, "/home/user/work/data.bin", nullptr, 0},
        {{"./sub//data.bin"}, Action::Run, "/home/user/work/sub/data.bin", nullptr, 0},
        {{"../link/../x"}, Action::Run, "/home/user/work/../link/../x", nullptr, 0},
        {{"--", "-x.bin"}, Action::Run, "/home/user/work/-x.bin", nullptr, 0},
        {{"-"}, Action::Run, "/home/user/work/-", nullptr, 0},
        // Qt's own options are left to the application object.
        {{"-platform", "offscreen", "-style=fusion", "--reverse", "a.bin"}, Action::Run, "/home/user/work/a.bin",
         nullptr, 0},
        {{"--help"}, Action::ShowHelp, "", "Usage: tolvex [options] [FILE]", 0},
        {{"-h", "a.bin"}, Action::ShowHelp, "", "Usage: tolvex [options] [FILE]", 0},
        {{"--version"}, Action::ShowVersion, "", "tolvex 1.0", 0},
        {{"-v"}, Action::ShowVersion, "", "tolvex 1.0", 0},
        {{"a.bin", "b.bin"}, Action::Refuse, "", "tolvex: Only one file can be opened at a time; 2 were given.", 2},
        {{"--bogus"}, Action::Refuse, "", "tolvex: Unknown option 'bogus'.", 2},
        {{"-x", "a.bin"}, Action::Refuse, "", "tolvex: Unknown option 'x'.", 2},
        {{"--help-all"}, Action::Refuse, "", "tolvex: Unknown option 'help-all'.", 2},
        {{"-platform"}, Action::Refuse, "", "tolvex: Missing value after '-platform'.", 2},
        {{""}, Action::Refuse, "", "tolvex: The file name is empty.", 2},
        {{"--read-only", "a.bin"}, Action::Run, "/home/user/work/a.bin", "", 0},
        {{"-r", "a.bin"}, Action::Run, "/home/user/work/a.bin", "", 0},
        {{"--no-history", "a.bin"}, Action::Run, "/home/user/work/a.bin", "", 0},
        {{"--history", "a.bin"}, Is<HistoryOptions>, "/home/user/work/a.bin", "", 0},
        {{"--history"}, Action::Refuse, "", "tolvex: --history needs the FILE whose history it prints.", 2},
        {{"--dump", "a.bin"}, Is<DumpOptions>, "/home/user/work/a.bin", "", 0},
        {{"--dump", "--from", "0x10", "--to", "1F", "--words", "--squeeze", "a.bin"}, Is<DumpOptions>,
         "/home/user/work/a.bin", "", 0},
        {{"--dump", "--from", "-1", "a.bin"}, Action::Refuse, "", "tolvex: --from \"-1\" is not a hexadecimal number.", 2},
        {{"--find", "PK", "a.bin"}, Is<FindOptions>, "/home/user/work/a.bin", "", 0},
        {{"--find", "--all", "--hex", "55 AA", "--from", "0x200", "a.bin"}, Is<FindOptions>, "/home/user/work/a.bin", "", 0},
        {{"--find", "--ignore-case", "--", "-pk-", "a.bin"}, Is<FindOptions>, "/home/user/work/a.bin", "", 0},
        {{"--find", "a.bin"}, Action::Refuse, "", "tolvex: --find needs the TEXT to look for and the FILE to look in.", 2},
        {{"--ignore-case", "a.bin"}, Action::Refuse, "", "tolvex: --ignore-case goes with --find.", 2},
        {{"--from", "10", "a.bin"}, Action::Refuse, "", "tolvex: --from goes with --dump, --find, --checksum or --compare.", 2},
        {{"--patch", "--expect", "fe ff", "0x1FE", "55 AA", "a.bin"}, Is<PatchOptions>, "/home/user/work/a.bin", "", 0},
        {{"--patch", "1FE", "55", "a.bin", "b.bin"}, Action::Refuse, "",
         "tolvex: Only one file can be opened at a time; 2 were given.", 2},
        {{"--put-back", "--count", "0x2", "a.bin"}, Is<PutBackOptions>, "/home/user/work/a.bin", "", 0},
        {{"--put-back"}, Action::Refuse, "", "tolvex: --put-back needs the FILE whose writes it puts back.", 2},
        {{"--checksum", "md5,sha1", "a.bin", "b.bin"}, Is<ChecksumOptions>, "/home/user/work/a.bin", "", 0},
        {{"--dump", "a.bin", "b.bin"}, Action::Refuse, "", "tolvex: Only one file can be opened at a time; 2 were given.", 2},
        {{"--count", "2", "a.bin"}, Action::Refuse, "", "tolvex: --count goes with --put-back.", 2},
        {{"--put-back", "--dump", "a.bin"}, Action::Refuse, "", "tolvex: --dump and --put-back cannot be given together.", 2},
        {{"--at", "0x200", "a.bin"}, Action::Run, "/home/user/work/a.bin", "", 0},
        {{"--at", "2OO", "a.bin"}, Action::Refuse, "", "tolvex: --at \"2OO\" is not a hexadecimal number.", 2},
        {{"--at", "10"}, Action::Refuse, "", "tolvex: --at needs the FILE to open.", 2},
    };
    for (const Case& c : cases) {
        const QString what = c.arguments.join(u' ');
        SCOPED_TRACE(what.toStdString());
        const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("/usr/bin/tolvex")} + c.arguments, Here);
        EXPECT_TRUE(c.action.matches(line)) << int(line.action);
        EXPECT_EQ(line.file, QString::fromUtf8(c.file));
        EXPECT_EQ(line.exitCode, c.exitCode);
        switch (c.action.action) {
        case Action::Run:
        case Action::RunCommand:
            EXPECT_TRUE(line.standardOutput.isEmpty());
            EXPECT_TRUE(line.standardError.isEmpty());
            break;
        case Action::ShowHelp:
        case Action::ShowVersion:
            EXPECT_EQ(line.standardOutput.section(u'\n', 0, 0), QString::fromUtf8(c.firstLine));
            EXPECT_TRUE(line.standardOutput.endsWith(u'\n'));
            EXPECT_TRUE(line.standardError.isEmpty());
            break;
        case Action::Refuse: {
            const QStringList lines = line.standardError.split(u'\n');
            ASSERT_GE(lines.size(), 2);
            EXPECT_EQ(lines[0], QString::fromUtf8(c.firstLine));
            EXPECT_EQ(lines[1], QStringLiteral("Try 'tolvex --help' for more information."));
            EXPECT_EQ(lines.size(), 3) << "one line, where to read more, and its break";
            EXPECT_TRUE(line.standardOutput.isEmpty());
            break;
        }
        }
    }
}

TEST(CommandLineTest, TheHelpListsTheOptionsAndTheFileButNotQtsOwn)
{
    const QString help = ParseCommandLine({QStringLiteral("tolvex"), QStringLiteral("--help")}, Here).standardOutput;
    for (const char* shown : {"-h, --help", "-v, --version", "FILE", "--dump", "--from <ADDR>", "--length <N>",
                              "--to <ADDR>", "--words", "--squeeze", "--find", "--hex", "--ignore-case", "--all", "--patch", "--expect <BYTES>",
                              "--put-back", "--count <N>", "--checksum <ALG>", "--at <ADDR>"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(shown))) << shown << "\n" << help.toStdString();
    // Descriptions are wrapped by the parser alone: each reads whole once its
    // line breaks are blanks again, and no line passes 80 columns.
    EXPECT_TRUE(help.simplified().contains(QStringLiteral(
        "Opens every file of this run for reading only: nothing can be written, and a mounted disk can be looked at.")))
        << help.toStdString();
    for (const QString& line : help.split(u'\n')) EXPECT_LE(line.size(), 80) << line.toStdString();
    for (const char* hidden : {"platform", "style", "help-all"})
        EXPECT_FALSE(help.contains(QString::fromUtf8(hidden))) << hidden << "\n" << help.toStdString();
    // A refusal says where the usage is, as GNU programs do, not the usage itself.
    const QString refusal = ParseCommandLine({QStringLiteral("tolvex"), QStringLiteral("-q")}, Here).standardError;
    EXPECT_EQ(refusal, QStringLiteral("tolvex: Unknown option 'q'.\nTry 'tolvex --help' for more information.\n"));
}

TEST(CommandLineTest, AbsoluteFileNameDropsOnlyWhatNamesNothing)
{
    struct Case { const char* name; const char* folder; const char* absolute; };
    const Case cases[] = {
        {"a.bin", "/w", "/w/a.bin"},
        {"/x/y", "/w", "/x/y"},
        {"./a/./b", "/w", "/w/a/b"},
        {"a//b", "/w", "/w/a/b"},
        {"a/..", "/w", "/w/a/.."},
        {"dir/", "/w", "/w/dir/"},
        {"dir/.", "/w", "/w/dir/"},
        {"a.bin", "/", "/a.bin"},
        {"//x", "/w", "/x"},
        {".", "/w", "/w/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteFileName(QString::fromUtf8(c.name), QString::fromUtf8(c.folder)), QString::fromUtf8(c.absolute))
            << c.name << " in " << c.folder;
}

// A relative name is taken from the current folder; when the system cannot
// say which that is, the name is refused rather than taken from "/".
TEST(CommandLineTest, ARelativeNameIsRefusedWhenTheCurrentFolderIsUnknown)
{
    struct Case {
        const char* folder;
        QStringList arguments;
        Asked action;
        const char* file;      // for Run
        const char* firstLine; // of standard error, for Refuse
    };
    const char* const refused = "tolvex: The current folder cannot be read, so the relative name \"data.bin\" "
                                "cannot be opened; give its absolute name.";
    const Case cases[] = {
        {"", {"data.bin"}, Action::Refuse, "", refused},
        {"", {"--", "data.bin"}, Action::Refuse, "", refused},
        {"", {"./sub/../x"}, Action::Refuse, "",
         "tolvex: The current folder cannot be read, so the relative name \"./sub/../x\" cannot be opened; give its "
         "absolute name."},
        // What Linux may report for a folder outside the process's root.
        {"(unreachable)/home/user", {"data.bin"}, Action::Refuse, "", refused},
        {"", {"/fw/BOOT.BIN"}, Action::Run, "/fw/BOOT.BIN", nullptr},
        {"", {"//fw/./BOOT.BIN"}, Action::Run, "/fw/BOOT.BIN", nullptr},
        {"", {}, Action::Run, "", nullptr},
        {"", {"--version"}, Action::ShowVersion, "", nullptr},
        {"/", {"data.bin"}, Action::Run, "/data.bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("[" + QString::fromUtf8(c.folder) + "] " + c.arguments.join(u' ')).toStdString());
        const CommandLine line =
            ParseCommandLine(QStringList{QStringLiteral("tolvex")} + c.arguments, QString::fromUtf8(c.folder));
        EXPECT_TRUE(c.action.matches(line)) << int(line.action);
        EXPECT_EQ(line.file, QString::fromUtf8(c.file));
        if (c.action.action == Action::Refuse) {
            EXPECT_EQ(line.exitCode, 2);
            EXPECT_EQ(line.standardError.section(u'\n', 0, 0), QString::fromUtf8(c.firstLine));
            EXPECT_EQ(line.standardError.section(u'\n', 1, 1), QStringLiteral("Try 'tolvex --help' for more information."));
        }
    }
}

// The bytes main receives: a file name, or the current folder of a relative
// one, that would not turn back into the same bytes once decoded names
// another file, and is refused; everything else goes as ParseCommandLine.
TEST(CommandLineTest, NamesWhoseBytesTheLocaleCannotDecodeAreRefused)
{
    struct Case {
        QByteArrayList arguments; // after the program's name
        QByteArray folder;
        Asked action;
        const char* file;      // for Run, in UTF-8
        const char* firstLine; // of standard error, for Refuse
    };
    const QByteArray here = "/home/user/work";
    const char* const latin1 = "tolvex: The file name \"caf\\xE9.bin\" cannot be read: it is not valid in the "
                               "system's character encoding.";
    const char* const folderRefused = "tolvex: The current folder cannot be read, so the relative name \"data.bin\" "
                                      "cannot be opened; give its absolute name.";
    const Case cases[] = {
        {{"caf\xe9.bin"}, here, Action::Refuse, "", latin1},
        {{"--", "caf\xe9.bin"}, here, Action::Refuse, "", latin1},
        {{"/tmp/caf\xe9.bin"}, here, Action::Refuse, "",
         "tolvex: The file name \"/tmp/caf\\xE9.bin\" cannot be read: it is not valid in the system's character "
         "encoding."},
        // A sequence cut short, and a line break shown as the other refusals show it.
        {{"a\nb\xc3"}, here, Action::Refuse, "",
         "tolvex: The file name \"a\\x0Ab\\xC3\" cannot be read: it is not valid in the system's character encoding."},
        {{"caf\xc3\xa9.bin"}, here, Action::Run, "/home/user/work/caf\xc3\xa9.bin", nullptr},
        // U+FFFD written as such is a name like any other.
        {{"caf\xef\xbf\xbd.bin"}, here, Action::Run, "/home/user/work/caf\xef\xbf\xbd.bin", nullptr},
        // A value of Qt's own options is Qt's business.
        {{"-qwindowtitle", "\xe9t\xe9", "a.bin"}, here, Action::Run, "/home/user/work/a.bin", nullptr},
        {{"a.bin", "b\xe9"}, here, Action::Refuse, "", "tolvex: Only one file can be opened at a time; 2 were given."},
        {{"--help", "\xe9"}, here, Action::ShowHelp, "", nullptr},
        // The folder a relative name is taken from.
        {{"data.bin"}, "/home/caf\xe9", Action::Refuse, "", folderRefused},
        {{"data.bin"}, "", Action::Refuse, "", folderRefused},
        {{"/fw/data.bin"}, "/home/caf\xe9", Action::Run, "/fw/data.bin", nullptr},
        {{"data.bin"}, "/home/caf\xc3\xa9", Action::Run, "/home/caf\xc3\xa9/data.bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.arguments.join(' ').toHex(' ') + " in " + c.folder.toHex(' ')).toStdString());
        const CommandLine line = ParseNativeCommandLine(QByteArrayList{"/usr/bin/tolvex"} + c.arguments, c.folder);
        EXPECT_TRUE(c.action.matches(line)) << int(line.action);
        EXPECT_EQ(line.file, QString::fromUtf8(c.file));
        if (c.action.action == Action::Refuse) {
            EXPECT_EQ(line.exitCode, 2);
            EXPECT_TRUE(line.standardOutput.isEmpty());
            EXPECT_EQ(line.standardError.section(u'\n', 0, 0), QString::fromUtf8(c.firstLine));
            EXPECT_EQ(line.standardError.section(u'\n', 1, 1), QStringLiteral("Try 'tolvex --help' for more information."));
        } else {
            EXPECT_TRUE(line.standardError.isEmpty());
        }
    }
}
