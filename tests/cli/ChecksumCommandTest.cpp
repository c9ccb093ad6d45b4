// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --checksum`: its lines as sha256sum and its peers write and read
// them, a range named on its line, and its exit codes.
#include "support/CliRun.h"
#include "support/Fixture.h"
#include "support/RandomBytes.h"

#include "cli/ChecksumCommand.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

Ran runChecksum(const QStringList& arguments)
{
    return RunCommand<ChecksumOptions>(arguments);
}

QByteArray sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class ChecksumCommandTest : public TolvexTest {
protected:
    // A coreutils tool run in the test's folder on `input`: its exit code and output.
    Ran coreutils(const QString& tool, const QStringList& arguments)
    {
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.start(tool, arguments);
        EXPECT_TRUE(program.waitForFinished(10000));
        return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
    }
    // sha256sum -c over `lines`, as a file of checksums.
    Ran check(const QByteArray& lines)
    {
        writeFile(QStringLiteral("SUMS"), lines);
        return coreutils(QStringLiteral("sha256sum"), {QStringLiteral("-c"), path(QStringLiteral("SUMS"))});
    }
};

// One algorithm: the line sha256sum writes; several: the BSD tag form; and
// sha256sum -c reads both back, a name with a line break in it too.
TEST_F(ChecksumCommandTest, TheLinesAreThoseOfSha256sumAndItsCheckReadsThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sha256sum")).isEmpty()) GTEST_SKIP() << "no sha256sum";
    const QByteArray bytes = RandomBytes(100000, 3);
    const QString file = writeFile(QStringLiteral("image.bin"), bytes);
    const QString odd = writeFile(QStringLiteral("line\nbreak\\name"), bytes.left(10));

    Ran ran = runChecksum({"--checksum", "sha256", file, odd});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, coreutils(QStringLiteral("sha256sum"), {file, odd}).out);
    EXPECT_TRUE(ran.out.startsWith(sha256Of(bytes) + "  " + file.toUtf8() + '\n')) << ran.out.toStdString();
    Ran checked = check(ran.out);
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString() << checked.err.toStdString();

    ran = runChecksum({"--checksum", "sha256,md5", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "SHA256 (" + file.toUtf8() + ") = " + sha256Of(bytes) + "\nMD5 (" + file.toUtf8() + ") = "
                           + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + '\n');
    EXPECT_EQ(coreutils(QStringLiteral("md5sum"), {QStringLiteral("--tag"), file}).out, ran.out.mid(ran.out.indexOf("MD5")));
    checked = check(ran.out.left(ran.out.indexOf('\n') + 1));
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString() << checked.err.toStdString();
}

// A range says so on its line, in a form sha256sum -c does not read as a
// whole file's checksum; a range that is the whole file is one.
TEST_F(ChecksumCommandTest, ARangeIsNamedOnItsLineAndNeverTakenForTheWholeFile)
{
    const QByteArray bytes = RandomBytes(5000, 4);
    const QString file = writeFile(QStringLiteral("fw.bin"), bytes);
    struct Case {
        QStringList range;
        QByteArray expected;
    };
    const Case cases[] = {
        {{"--from", "100", "--length", "0x200"}, "SHA256 (" + file.toUtf8() + ") from 00000100, 512 bytes = " + sha256Of(bytes.mid(0x100, 0x200)) + '\n'},
        {{"--from", "100", "--to", "2FF"}, "SHA256 (" + file.toUtf8() + ") from 00000100, 512 bytes = " + sha256Of(bytes.mid(0x100, 0x200)) + '\n'},
        {{"--from", "1380", "--length", "10000"}, "SHA256 (" + file.toUtf8() + ") from 00001380, 8 bytes = " + sha256Of(bytes.mid(0x1380)) + '\n'},
        {{"--from", "10", "--length", "0"}, "SHA256 (" + file.toUtf8() + ") from 00000010, 0 bytes = " + sha256Of({}) + '\n'},
        {{"--from", "0", "--length", "1388"}, sha256Of(bytes) + "  " + file.toUtf8() + '\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.join(u' ').toStdString());
        const Ran ran = runChecksum(QStringList{"--checksum", "sha256"} + c.range + QStringList{file});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_EQ(ran.out, c.expected);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("sha256sum")).isEmpty()) return;
    const Ran checked = check(runChecksum({"--checksum", "sha256", "--from", "100", file}).out);
    EXPECT_NE(checked.exitCode, 0);
    EXPECT_FALSE(checked.out.contains("OK")) << checked.out.toStdString();
}

// 0 all computed; 1 a file that cannot be opened, the others still
// computed; 2 a command line refused, or a range a file does not hold.
TEST_F(ChecksumCommandTest, ExitCodesAreThoseOfTheOtherCommands)
{
    const QString file = writeFile(QStringLiteral("a.bin"), "abc");
    const QString missing = path(QStringLiteral("missing.bin"));
    const QByteArray abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  " + file.toUtf8() + '\n';
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray out;
        QString firstError; // how standard error begins; empty: nothing on it
    };
    const Case cases[] = {
        {{"--checksum", "SHA256", file}, 0, abc, ""},
        {{"--checksum", "sha256", missing, file}, 1, abc, "tolvex: "},
        {{"--checksum", "sha3", file}, 2, "", "tolvex: --checksum \"sha3\" names no checksum"},
        {{"--checksum", "sha256,", file}, 2, "", "tolvex: --checksum \"\" names no checksum"},
        {{"--checksum", "sha256"}, 2, "", "tolvex: --checksum needs the FILE"},
        {{"--checksum", "sha256", "--length", "1", "--to", "2", file}, 2, "", "tolvex: --length and --to cannot be given together."},
        {{"--checksum", "sha256", "--from", "3", file}, 2, "", "tolvex: --from 3 (0x3 = 3) lies past the end of"},
        {{"--checksum", "sha256", "--from", "2", "--to", "1", file}, 2, "", "tolvex: --to 1 comes before --from 2."},
        {{"--checksum", "sha256", "--words", file}, 2, "", "tolvex: --words goes with --dump."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Ran ran = runChecksum(c.arguments);
        EXPECT_EQ(ran.exitCode, c.exitCode) << ran.err.toStdString();
        EXPECT_EQ(ran.out, c.out);
        if (c.firstError.isEmpty())
            EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
        else
            EXPECT_TRUE(QString::fromUtf8(ran.err).startsWith(c.firstError)) << ran.err.toStdString();
    }
    // The real program, as a script runs it: no display.
    const Ran ran = RunProgram({QStringLiteral("--checksum"), QStringLiteral("crc32"), file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "352441c2  " + file.toUtf8() + '\n');
}

} // namespace
