// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --patch` and `tolvex --put-back`: writes from the command line,
// through the parser and the commands themselves, and through the real
// binary without a display.
#include "support/CliRun.h"
#include "support/HistoryTest.h"
#include "support/LoopDevice.h"

#include "cli/DumpCommand.h"
#include "cli/HistoryCommand.h"
#include "cli/PatchCommand.h"
#include "cli/PutBackCommand.h"
#include "support/Files.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <unistd.h>

namespace {

Ran runPatch(const QStringList& arguments)
{
    return RunCommand<PatchOptions>(arguments);
}

Ran runPutBack(const QStringList& arguments)
{
    return RunCommand<PutBackOptions>(arguments);
}

Ran runDump(const QStringList& arguments)
{
    return RunCommand<DumpOptions>(arguments);
}

class PatchCommandTest : public TolvexTest {};

} // namespace

// The bytes go in place, what they replaced is printed and recorded first,
// and the file keeps its size; --put-back then gives back the original.
TEST_F(PatchCommandTest, APatchIsWrittenInPlaceRecordedAndPutBackByPutBack)
{
    const QByteArray original = counting(64);
    const QString file = writeFile(QStringLiteral("fw.bin"), original);

    Ran ran = runPatch({"--patch", "--expect", "10 11", "0x10", "4d5A", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "00000010  10 11  ->  4D 5A\n");
    EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
    QByteArray patched = original;
    patched[0x10] = 'M';
    patched[0x11] = 'Z';
    EXPECT_EQ(readFile(QStringLiteral("fw.bin")), patched);
    std::vector<HistoryEntry> entries = historyOf(file);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].address, 0x10);
    EXPECT_EQ(entries[0].before, QByteArray("\x10\x11"));
    EXPECT_EQ(entries[0].after, QByteArray("MZ"));
    EXPECT_EQ(entries[0].command, QStringLiteral("Patch"));

    // A second patch over the last byte, then both put back, newest first.
    ran = runPatch({"--patch", "3f", "FF", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "0000003F  3F  ->  FF\n");
    ran = runPutBack({"--put-back", "--count", "2", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "0000003F  FF  ->  3F\n00000010  4D 5A  ->  10 11\nPut back 2 writes\n");
    EXPECT_EQ(readFile(QStringLiteral("fw.bin")), original);
    entries = historyOf(file);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].command, QStringLiteral("Put-back"));
}

// Each refusal says why on standard error and leaves the file as it was:
// the command line's mistakes and a range outside the file with 2, the
// file's own state with 1.
TEST_F(PatchCommandTest, ARefusedPatchWritesNothingAndSaysWhy)
{
    const QByteArray original = counting(32);
    const QString file = writeFile(QStringLiteral("data.bin"), original);
    const QString missing = path(QStringLiteral("missing.bin"));
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* error; // a part of the first line on standard error
    };
    const Case cases[] = {
        {{"--patch", "10", "4G", file}, 2, "\"4G\" is not hexadecimal pairs"},
        {{"--patch", "10", "ABC", file}, 2, "odd number of hexadecimal digits"},
        {{"--patch", "10", " ", file}, 2, "holds no byte"},
        {{"--patch", "10", QString(2050, u'A'), file}, 2, "more than 1024 bytes"},
        {{"--patch", "xyz", "00", file}, 2, "\"xyz\" is not a hexadecimal number"},
        {{"--patch", "10", "00", "--expect", "00 00", file}, 2, "--expect names 2 bytes and BYTES 1"},
        {{"--patch", "10", "00 00", "--expect", "00", file}, 2, "--expect names 1 byte and BYTES 2"},
        // Each group between blanks holds whole bytes: "4 1" is no byte 41.
        {{"--patch", "10", "4 1", file}, 2, "--patch BYTES \"4 1\" has a group of an odd number of hexadecimal digits, \"4\""},
        // BYTES split by the shell read as files.
        {{"--patch", "10", "55", "AA", file}, 2, "Quote BYTES with blanks in it as one argument, as \"55 AA\"."},
        {{"--patch", "10", "00"}, 2, "--patch needs the ADDR"},
        {{"--expect", "00", file}, 2, "--expect goes with --patch."},
        {{"--patch", "--find", "10", "00", file}, 2, "--find and --patch cannot be given together."},
        // A range that leaves the file, however little.
        {{"--patch", "1F", "00 00", file}, 2, "2 bytes at 0000001F (31) do not lie wholly inside"},
        {{"--patch", "20", "00", file}, 2, "1 byte at 00000020 (32) does not lie wholly inside"},
        {{"--patch", "FFFFFFFF", "00", file}, 2, "FFFFFFFF is not an address of"},
        {{"--patch", "123456789", "00", file}, 2, "123456789 is not an address of"},
        // The bytes there are not the ones expected: those found are shown.
        {{"--patch", "--expect", "AA", "5", "00", file}, 1, "The bytes at 00000005 are 05, not the AA expected"},
        {{"--read-only", "--patch", "5", "00", file}, 1, "The file is open read-only: nothing was written."},
        {{"--patch", "5", "00", missing}, 1, "missing.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').left(80).toStdString());
        const Ran ran = runPatch(c.arguments);
        EXPECT_EQ(ran.exitCode, c.exitCode);
        EXPECT_TRUE(ran.out.isEmpty());
        EXPECT_TRUE(ran.err.startsWith("tolvex: ")) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.split('\n').first().contains(c.error)) << ran.err.toStdString();
        EXPECT_EQ(readFile(QStringLiteral("data.bin")), original);
    }
    EXPECT_TRUE(historyOf(file).empty()) << "nothing refused is recorded";
    EXPECT_FALSE(QFile::exists(missing));
}

// With nobody to ask, a write whose history cannot be written is not made;
// --no-history writes without one.
TEST_F(PatchCommandTest, AWriteWhoseHistoryCannotBeWrittenIsRefusedUnlessNoHistory)
{
    const QString file = writeFile(QStringLiteral("data.bin"), counting(16));
    // A file where the history's folder must be: no history can be made.
    const QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    ASSERT_TRUE(QDir().mkpath(state));
    ASSERT_TRUE(WriteFile(state + QStringLiteral("/tolvex"), {}));

    Ran ran = runPatch({"--patch", "3", "AA", file});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.out.isEmpty());
    EXPECT_TRUE(ran.err.contains("n'est pas un dossier")) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains("--no-history")) << ran.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), counting(16));

    ran = runPatch({"--no-history", "--patch", "3", "AA", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "00000003  03  ->  AA\n");
    EXPECT_EQ(readFile(QStringLiteral("data.bin"))[3], '\xAA');
}

// Put back stops, as the dialog does, where another program changed the
// bytes since; it asks for no more writes than the history holds.
TEST_F(PatchCommandTest, PutBackStopsWhereTheFileChangedAndRefusesMoreThanTheHistoryHolds)
{
    const QString file = writeFile(QStringLiteral("data.bin"), counting(16));
    Ran ran = runPutBack({"--put-back", file});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.err.contains("has no history")) << ran.err.toStdString();

    ASSERT_EQ(runPatch({"--patch", "2", "AA", file}).exitCode, 0);
    ASSERT_EQ(runPatch({"--patch", "8", "BB", file}).exitCode, 0);
    ran = runPutBack({"--put-back", "--count", "3", file});
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_TRUE(ran.err.contains("holds 2 writes, not 3")) << ran.err.toStdString();
    ran = runPutBack({"--read-only", "--put-back", file});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.err.contains(ReadOnlyText.toUtf8())) << ran.err.toStdString();
    for (const char* count : {"0", "-1", "1g"})
        EXPECT_EQ(runPutBack({"--put-back", "--count", count, file}).exitCode, 2) << count;

    // Another program writes over the older patch: the newer one is put back, then it stops.
    ASSERT_TRUE(OverwriteFile(file, 2, "\xCC"));
    ran = runPutBack({"--put-back", "--count", "2", file});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.out, "00000008  BB  ->  08\nPut back 1 write\n");
    EXPECT_TRUE(ran.err.contains("another program changed them")) << ran.err.toStdString();
    QByteArray expected = counting(16);
    expected[2] = '\xCC';
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), expected);
}

// --put-back is an undo: run again, it walks back through the history
// (never putting back its own put-backs), skips a write that was never
// made, and says when there is nothing left; --history says what became
// of each write, as the History dialog does.
TEST_F(PatchCommandTest, PutBackWalksBackThroughTheHistoryAndHistorySaysWhatBecameOfEach)
{
    const ScopedEnv zone("TZ", ZoneText);
    const QString file = writeFile(QStringLiteral("data.bin"), counting(16));
    for (const char* at : {"2", "8", "C"}) ASSERT_EQ(runPatch({"--patch", at, "AA", file}).exitCode, 0) << at;
    for (const char* expected : {"0000000C  AA  ->  0C\n", "00000008  AA  ->  08\n", "00000002  AA  ->  02\n"}) {
        const Ran ran = runPutBack({"--put-back", file});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_EQ(ran.out, QByteArray(expected) + "Put back 1 write\n");
    }
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), counting(16));
    Ran ran = runPutBack({"--put-back", file});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
    EXPECT_EQ(ran.err, QStringLiteral("tolvex: \"%1\" has nothing to put back: every write of its history was put "
                                      "back or never made.\n").arg(file).toUtf8());

    const std::vector<HistoryEntry> six = historyOf(file);
    ASSERT_EQ(six.size(), 6u);
    ran = RunCommand<HistoryOptions>({"--history", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    QString expected;
    const char* const lines[] = {"00000002  02  ->  AA  Patch  put back %1", "00000008  08  ->  AA  Patch  put back %1",
                                 "0000000C  0C  ->  AA  Patch  put back %1", "0000000C  AA  ->  0C  Put-back  written",
                                 "00000008  AA  ->  08  Put-back  written", "00000002  AA  ->  02  Put-back  written"};
    for (std::size_t i = 0; i < 6; ++i)
        expected += zoneTime(six[i].time) + "  " + QString::fromLatin1(lines[i]).arg(i < 3 ? zoneTime(six[5 - i].time) : QString()) + "\n";
    EXPECT_EQ(QString::fromUtf8(ran.out), expected);

    // The newest write never reached the file: the one before it goes back.
    ASSERT_EQ(runPatch({"--patch", "4", "DD", file}).exitCode, 0);
    ASSERT_EQ(runPatch({"--patch", "5", "EE", file}).exitCode, 0);
    ASSERT_TRUE(OverwriteFile(file, 5, "\x05"));
    ran = runPutBack({"--put-back", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "00000004  DD  ->  04\nPut back 1 write\n");
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), counting(16));
}

// The real program, as a script runs it: no display, no platform named, and
// a reader that goes away before the line is printed changes nothing.
TEST_F(PatchCommandTest, TheProgramPatchesAndPutsBackWithoutADisplay)
{
    const QString file = writeFile(QStringLiteral("disk.img"), counting(512));
    const auto run = [](const QStringList& arguments, bool closedOutput = false) {
        if (!closedOutput) return RunProgram(arguments);
        // Standard output a pipe whose reader is gone: the line fails with EPIPE.
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        const Ran ran = RunProgram(arguments, WithoutDisplay(), [fd = ends[1]] { ::dup2(fd, 1); });
        ::close(ends[1]);
        return ran;
    };
    Ran ran = run({"--patch", "--expect", "FE FF", "1FE", "55 AA", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "000001FE  FE FF  ->  55 AA\n");
    EXPECT_EQ(readFile(QStringLiteral("disk.img")).right(2), QByteArray("\x55\xAA"));
    ran = run({"--patch", "0", "EB", file}, true);
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("disk.img"))[0], '\xEB');
    ran = run({"--put-back", "--count", "2", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "00000000  EB  ->  00\n000001FE  55 AA  ->  FE FF\nPut back 2 writes\n");
    EXPECT_EQ(readFile(QStringLiteral("disk.img")), counting(512));
    ran = run({"--patch", "--expect", "00", "1FF", "00", file});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.out.isEmpty());
    EXPECT_EQ(ran.err, "tolvex: The bytes at 000001FF are FF, not the 00 expected: nothing was written.\n");
}

// A disk as the window takes it: written through while no one holds it,
// refused for writing while mounted, and still dumped then.
TEST_F(PatchCommandTest, ADiskIsPatchedThroughAndRefusedWhileMounted)
{
    const QString image = writeFile(QStringLiteral("fs.img"), QByteArray());
    ASSERT_TRUE(QFile::resize(image, 2 * 1024 * 1024));
    const QString mkfs = loopdev::tool(QStringLiteral("mkfs.ext4"));
    if (mkfs.isEmpty()) GTEST_SKIP() << "mkfs.ext4 is not installed";
    const loopdev::Outcome made = loopdev::runTool(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image});
    ASSERT_TRUE(made.succeeded()) << made.err.toStdString();
    loopdev::LoopDevice loop;
    if (const QString why = loop.attach(image); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QString device = loop.name();

    // The boot sector's signature place, zeros under ext4.
    Ran ran = runPatch({"--patch", "--expect", "00 00", "1FE", "55 AA", device});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "000001FE  00 00  ->  55 AA\n");
    ran = runDump({"--dump", "--from", "1F0", "--length", "10", device});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.startsWith("000001F0:  00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 AA")) << ran.out.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("fs.img")).mid(0x1FE, 2), QByteArray("\x55\xAA")) << "through to the image";
    ran = runPutBack({"--put-back", device});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("fs.img")).mid(0x1FE, 2), QByteArray(2, '\0'));

    loopdev::Mounted mounted;
    if (const QString why = mounted.mount(device, path(QStringLiteral("mnt"))); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ran = runPatch({"--patch", "1FE", "55 AA", device});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.err.startsWith(QStringLiteral("tolvex: Périphérique utilisé : « %1 »").arg(device).toUtf8()))
        << ran.err.toStdString();
    ran = runPutBack({"--put-back", device});
    EXPECT_EQ(ran.exitCode, 1);
    // The superblock's magic number, EF53, at 1024 + 38h: read while mounted.
    ran = runDump({"--dump", "--from", "438", "--length", "2", device});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.startsWith("00000438:  53 EF")) << ran.out.toStdString();
    EXPECT_TRUE(mounted.unmount());
    EXPECT_TRUE(loop.detach()) << "still attached to " << image.toStdString();
}
