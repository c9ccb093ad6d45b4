/*
 * Feeds tables of command lines to ParseCommandLine, and tables of names to AbsoluteFileName, and
 * compares the plain values that come back; no window or application object is made here.
 * ParseCommandLine takes the arguments with the program's name in front, and the folder that
 * relative names start from. Its result carries the action, the file, the exit code and both
 * output texts. The help text then serves as the yardstick for the usage shown in a refusal.
 */
#include "app/main/CommandLine.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

// Passed in as the current folder, so the expected paths do not depend on where the tests run.
const QString Here = QStringLiteral("/home/user/work");

} // namespace

// What each command line asks for, and where its text goes: help and version
// to standard output with exit code 0, a refusal as one line and the usage to
// standard error with exit code 2, nothing printed when the window starts.
TEST(CommandLineTest, EachCommandLineGivesItsActionTextsAndExitCode)
{
    struct Case {
        QStringList arguments; // after the program's name
        Action action;
        // Empty also for Run without an argument, and for help even when a name was given, as in
        // "-h a.bin".
        const char* file;         // the file to open, for Run
        // Null in the Run rows, whose branch of the switch does not read it.
        const char* firstLine;    // of standard output, or of standard error for Refuse
        int exitCode;
    };
    // "-platform" takes the next argument as its value, so "offscreen" does not count as a file,
    // and "-platform" standing last is refused. The ".." parts stay in the path: if "link" is a
    // symbolic link, its parent need not be the folder that holds it.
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
        {{"--version"}, Action::ShowVersion, "", "TOLVEX version 1.0", 0},
        {{"-v"}, Action::ShowVersion, "", "TOLVEX version 1.0", 0},
        {{"a.bin", "b.bin"}, Action::Refuse, "", "tolvex: Only one file can be opened at a time; 2 were given.", 2},
        {{"--bogus"}, Action::Refuse, "", "tolvex: Unknown option 'bogus'.", 2},
        {{"-x", "a.bin"}, Action::Refuse, "", "tolvex: Unknown option 'x'.", 2},
        {{"--help-all"}, Action::Refuse, "", "tolvex: Unknown option 'help-all'.", 2},
        {{"-platform"}, Action::Refuse, "", "tolvex: Missing value after '-platform'.", 2},
        {{""}, Action::Refuse, "", "tolvex: The file name is empty.", 2},
    };
    for (const Case& c : cases) {
        const QString what = c.arguments.join(u' ');
        SCOPED_TRACE(what.toStdString());
        // The program is given with its folder, yet the refusals must begin with plain "tolvex:".
        const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("/usr/bin/tolvex")} + c.arguments, Here);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.file, QString::fromUtf8(c.file));
        EXPECT_EQ(line.exitCode, c.exitCode);
        switch (c.action) {
        case Action::Run:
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
            // ASSERT rather than EXPECT, since lines[1] does not exist when the text has no line
            // break. A failure here leaves the whole test, so the later rows do not run.
            ASSERT_GE(lines.size(), 2);
            EXPECT_EQ(lines[0], QString::fromUtf8(c.firstLine));
            EXPECT_EQ(lines[1], QStringLiteral("Usage: tolvex [options] [FILE]"));
            EXPECT_TRUE(line.standardOutput.isEmpty());
            break;
        }
        }
    }
}

TEST(CommandLineTest, TheHelpListsTheOptionsAndTheFileButNotQtsOwn)
{
    const QString help = ParseCommandLine({QStringLiteral("tolvex"), QStringLiteral("--help")}, Here).standardOutput;
    for (const char* shown : {"-h, --help", "-v, --version", "FILE"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(shown))) << shown << "\n" << help.toStdString();
    // Looked for as bare substrings: the help may not use these words in a sentence either.
    for (const char* hidden : {"platform", "style", "help-all"})
        EXPECT_FALSE(help.contains(QString::fromUtf8(hidden))) << hidden << "\n" << help.toStdString();
    // The refusal shows the same usage.
    const QString refusal = ParseCommandLine({QStringLiteral("tolvex"), QStringLiteral("-q")}, Here).standardError;
    // Drops the error line and keeps everything after it, the last line end included, so usage and
    // help must agree to the character.
    EXPECT_EQ(refusal.section(u'\n', 1), help);
}

TEST(CommandLineTest, AbsoluteFileNameDropsOnlyWhatNamesNothing)
{
    struct Case { const char* name; const char* folder; const char* absolute; };
    // Only "." parts and repeated slashes go. A final slash stays, and "dir/." keeps the one
    // before its dot, because both ask for a folder. In the folder "/" the join must not double
    // the slash: "/a.bin", not "//a.bin".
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
