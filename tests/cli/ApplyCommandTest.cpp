// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --apply`: a patch of --compare written into another copy, wholly
// or not at all, each write in the history first with few syncs, taken
// back by --reverse and by --put-back; every way it refuses; and the door's
// batch of writes recorded ahead.
#include "support/CliRun.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "support/Fixture.h"
#include "support/HistoryTest.h"
#include "support/RandomBytes.h"

#include "cli/ApplyCommand.h"
#include "cli/CompareCommand.h"
#include "cli/PutBackCommand.h"
#include "core/file/OpenFile.h"
#include "core/history/KeepHistories.h"

#include <QDir>
#include <QProcess>

#include <cerrno>

namespace {

Ran runApply(const QStringList& arguments)
{
    return RunCommand<ApplyOptions>(arguments);
}

QByteArray flipped(QByteArray bytes, qsizetype at, qsizetype count = 1)
{
    for (qsizetype i = at; i < at + count; ++i) bytes[i] = char(~bytes.at(i));
    return bytes;
}

// The line --apply prints for a write: where, the bytes there, the bytes written.
QByteArray writeLine(std::int64_t address, const QByteArray& before, const QByteArray& after)
{
    return QByteArray::number(address, 16).toUpper().rightJustified(8, '0') + "  " + before.toHex(' ').toUpper()
           + "  ->  " + after.toHex(' ').toUpper() + '\n';
}

// The calls of the write histories, the `failing`th sync failing: a disk
// that fills up after the first batches went in.
class FailHistorySync : public rtl::FileSystemCalls {
public:
    explicit FailHistorySync(int failing) : failing_(failing), previous_(rtl::InstallHistoryFileSystemCalls(this)) {}
    ~FailHistorySync() override { rtl::InstallHistoryFileSystemCalls(previous_); }
    int fdatasync(int fd) override
    {
        if (++syncs_ == failing_) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystemCalls::fdatasync(fd);
    }

private:
    int failing_;
    int syncs_ = 0;
    rtl::FileSystemCalls* previous_;
};

class ApplyCommandTest : public TolvexTest {
protected:
    // The old file and the new one: a byte at each end, a run of three
    // lines, and a run of 125 lines that makes two writes.
    void SetUp() override
    {
        old_ = RandomBytes(0x1400, 31);
        new_ = flipped(flipped(flipped(flipped(old_, 0), 0x100, 40), 0x800, 2000), 0x13FF);
        oldFile_ = writeFile(QStringLiteral("old.bin"), old_);
        newFile_ = writeFile(QStringLiteral("new.bin"), new_);
    }
    // What --apply prints for the patch of old to new, written over `from`.
    QByteArray applied(const QByteArray& from, const QByteArray& to) const
    {
        QByteArray lines;
        const std::pair<int, int> writes[] = {{0, 1}, {0x100, 40}, {0x800, 1024}, {0xC00, 976}, {0x13FF, 1}};
        for (const auto& [at, n] : writes) lines += writeLine(at, from.mid(at, n), to.mid(at, n));
        return lines + "Applied 5 writes\n";
    }
    // The patch of old to new, as --compare prints it, in a file.
    QString patch()
    {
        const Ran compared = RunCommand<CompareOptions>({"--compare", oldFile_, newFile_});
        EXPECT_EQ(compared.exitCode, 1) << compared.err.toStdString();
        return writeFile(QStringLiteral("fix.patch"), compared.out);
    }

    QByteArray old_, new_;
    QString oldFile_, newFile_;
};

} // namespace

// `tolvex --compare old new | tolvex --apply - copy` moves the change to the
// copy, checked; --reverse with the same patch takes it back.
TEST_F(ApplyCommandTest, AChangeMovesToAnotherCopyThroughAPipeAndReverseTakesItBack)
{
    const QString copy = writeFile(QStringLiteral("copy.bin"), old_);
    QProcess shell;
    shell.setProcessEnvironment(WithoutDisplay());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" --compare \"$1\" \"$2\" | \"$0\" --apply - \"$3\""),
                                            QStringLiteral(TOLVEX_BINARY), oldFile_, newFile_, copy});
    ASSERT_TRUE(shell.waitForFinished(20000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(shell.readAllStandardOutput(), applied(old_, new_));
    EXPECT_EQ(readFile(QStringLiteral("copy.bin")), new_);

    const QString fix = patch();
    Ran ran = RunProgram({QStringLiteral("--apply"), QStringLiteral("--reverse"), fix, copy});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, applied(new_, old_));
    EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("copy.bin")), old_);
}

// Every write is in the history before it is made, one entry each, so
// --put-back takes the patch back; and the history is synced once a batch,
// not once a line.
TEST_F(ApplyCommandTest, EveryWriteIsRecordedFirstAndPutBackTakesThemBack)
{
    const QString copy = writeFile(QStringLiteral("copy.bin"), old_);
    Ran ran = runApply({"--apply", patch(), copy});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, applied(old_, new_));
    EXPECT_EQ(readFile(QStringLiteral("copy.bin")), new_);
    const std::vector<HistoryEntry> entries = untimed(historyOf(copy));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2], entry(0x800, old_.mid(0x800, 1024), new_.mid(0x800, 1024), "Apply"));
    EXPECT_EQ(entries[3], entry(0xC00, old_.mid(0xC00, 976), new_.mid(0xC00, 976), "Apply"));

    ran = RunCommand<PutBackOptions>({"--put-back", "--count", "5", copy});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.endsWith("Put back 5 writes\n")) << ran.out.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("copy.bin")), old_);

    // 600 lines far apart: 600 writes, in batches of 256, each batch synced once.
    QByteArray text, spread = counting(2400), written = spread;
    for (int i = 0; i < 600; ++i) {
        text += writeLine(4 * i, spread.mid(4 * i, 1), "\xAA");
        written[4 * i] = '\xAA';
    }
    const QString many = writeFile(QStringLiteral("many.bin"), spread);
    const QString manyPatch = writeFile(QStringLiteral("many.patch"), text);
    InjectedHistoryFaults history;
    ran = runApply({"--apply", manyPatch, many});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.endsWith("Applied 600 writes\n"));
    EXPECT_EQ(history.syncs, 3);
    EXPECT_EQ(readFile(QStringLiteral("many.bin")), written);
    EXPECT_EQ(historyOf(many).size(), 600u);
}

// A file that does not hold what the patch replaces gets nothing: each line
// that does not match is named, with the bytes found, then how many.
TEST_F(ApplyCommandTest, AMismatchWritesNothingAndNamesEachLine)
{
    const QByteArray text = "# three ranges\n"
                            "00000010  10 11  ->  AA BB\n"
                            "00000020  20  ->  CC\n"
                            "00000030  30 31 32  ->  DD EE FF\n"
                            "# 3 ranges differ, 6 bytes of the 64 compared.\n";
    const QString fix = writeFile(QStringLiteral("fix.patch"), text);
    QByteArray patched = counting(64);
    patched.replace(0x10, 2, "\xAA\xBB").replace(0x20, 1, "\xCC").replace(0x30, 3, "\xDD\xEE\xFF");
    struct Case {
        const char* what;
        QByteArray file;
        bool reverse;
        QString err; // %1: the file
    };
    const Case cases[] = {
        {"one byte other", flipped(counting(64), 0x20), false,
         "tolvex: Line 3: at 00000020 the file holds DF, not 20.\n"
         "tolvex: 1 of the patch's 3 lines of bytes does not match \"%1\": nothing was written.\n"},
        {"a file too short", counting(0x31), false,
         "tolvex: Line 4: 3 bytes at 00000030 do not lie wholly inside the file (49 bytes).\n"
         "tolvex: 1 of the patch's 3 lines of bytes does not match \"%1\": nothing was written.\n"},
        {"applied already", patched, false,
         "tolvex: Line 2: at 00000010 the file holds AA BB, not 10 11.\n"
         "tolvex: Line 3: at 00000020 the file holds CC, not 20.\n"
         "tolvex: Line 4: at 00000030 the file holds DD EE FF, not 30 31 32.\n"
         "tolvex: \"%1\" holds the new bytes of every line already: the patch is applied (--reverse takes it back). "
         "Nothing was written.\n"},
        {"taken back, not applied", counting(64), true,
         "tolvex: Line 2: at 00000010 the file holds 10 11, not AA BB.\n"
         "tolvex: Line 3: at 00000020 the file holds 20, not CC.\n"
         "tolvex: Line 4: at 00000030 the file holds 30 31 32, not DD EE FF.\n"
         "tolvex: \"%1\" holds the old bytes of every line already: the patch is not applied to it. Nothing was "
         "written.\n"},
        {"taken back, one line other", flipped(patched, 0x31), true,
         "tolvex: Line 4: at 00000030 the file holds DD 11 FF, not DD EE FF.\n"
         "tolvex: 1 of the patch's 3 lines of bytes does not match \"%1\": nothing was written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeFile(QStringLiteral("data.bin"), c.file);
        const Ran ran = runApply(c.reverse ? QStringList{"--apply", "--reverse", fix, file} : QStringList{"--apply", fix, file});
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
        EXPECT_EQ(QString::fromUtf8(ran.err), c.err.arg(file));
        EXPECT_EQ(readFile(QStringLiteral("data.bin")), c.file);
        EXPECT_TRUE(historyOf(file).empty());
    }
}

// A patch applies only when every line reads: its first bad line is named,
// with why, even after lines that do not match; nothing is written.
TEST_F(ApplyCommandTest, APatchThatDoesNotReadWritesNothingAndNamesItsFirstBadLine)
{
    const QString file = writeFile(QStringLiteral("data.bin"), counting(64));
    struct Case {
        const char* what;
        QByteArray text;
        QString err; // %1: the patch
    };
    const Case cases[] = {
        {"more bytes before than after", "# note\n00000010  10 11  ->  AA\n",
         "tolvex: Line 2 of the patch does not read: it has 2 bytes before \"->\" and 1 after: a patch replaces bytes "
         "with as many. Nothing was written.\n"},
        {"overlapping lines", "10 10 11 -> AA BB\n11 11 -> CC\n",
         "tolvex: Line 2 of the patch does not read: its bytes from 00000011 overlap those of line 1, which run to "
         "00000011. Nothing was written.\n"},
        {"lines out of order", "20 20 -> CC\n\n10 10 -> AA\n",
         "tolvex: Line 3 of the patch does not read: its address 00000010 comes before 00000020, line 1's: the lines "
         "must go up in address order. Nothing was written.\n"},
        {"a bad line after a mismatch", "20 99 -> CC\n21 21 -> DD\nnot a patch\n",
         "tolvex: Line 3 of the patch does not read: it is neither a note (\"#\") nor a line of bytes (\"ADDR  OLD  "
         "->  NEW\"). Nothing was written.\n"},
        {"a program, not a patch", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10),
         "tolvex: Line 1 of the patch does not read: it is neither a note (\"#\") nor a line of bytes (\"ADDR  OLD  "
         "->  NEW\"). Nothing was written.\n"},
        {"a line too long", "10 10 -> AA\n20 " + QByteArray(20000, '0') + " -> 00\n",
         "tolvex: Line 2 of the patch does not read: it is longer than a line of a patch can be (16384 characters). "
         "Nothing was written.\n"},
        {"nothing at all", "", "tolvex: The patch \"%1\" is empty, not even a note: nothing was written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString fix = writeFile(QStringLiteral("fix.patch"), c.text);
        const Ran ran = runApply({"--apply", fix, file});
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
        EXPECT_EQ(QString::fromUtf8(ran.err), c.err.arg(fix));
    }
    const QString missing = path(QStringLiteral("missing.patch"));
    ExpectRefusal(runApply({"--apply", missing, file}), 2,
                  QStringLiteral("tolvex: The patch \"%1\" cannot be opened: ").arg(missing), false);
    ExpectRefusal(runApply({"--apply", dir.path(), file}), 2,
                  QStringLiteral("tolvex: The patch \"%1\" cannot be read: ").arg(dir.path()), false);
    ExpectRefusal(runApply({"--apply", file}), 2,
                  "tolvex: --apply needs the PATCH to apply (- for standard input) and the FILE to apply it to.", true);
    ExpectRefusal(runApply({"--apply", file, file, file}), 2, "tolvex: --apply takes one PATCH and one FILE; 3 files were given.",
                  true);
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), counting(64));
    EXPECT_TRUE(historyOf(file).empty());
}

// A read-only run and a history that cannot be written refuse it whole, as
// they refuse --patch; --no-history writes without one.
TEST_F(ApplyCommandTest, ReadOnlyAndAHistoryThatCannotBeWrittenWriteNothing)
{
    const QString copy = writeFile(QStringLiteral("copy.bin"), old_);
    const QString fix = patch();
    ExpectRefusal(runApply({"--read-only", "--apply", fix, copy}), 1, "tolvex: " + ReadOnlyText, false);

    // A file where the history's folder must be: no history can be made.
    const QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    ASSERT_TRUE(QDir().mkpath(state));
    ASSERT_TRUE(WriteFile(state + QStringLiteral("/tolvex"), {}));
    Ran ran = runApply({"--apply", fix, copy});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
    EXPECT_TRUE(ran.err.contains("n'est pas un dossier")) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.endsWith("tolvex: Nothing was written: without a window nobody can say to write without the "
                                 "history; --no-history writes without one.\n"))
        << ran.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("copy.bin")), old_);

    ran = runApply({"--no-history", "--apply", fix, copy});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, applied(old_, new_));
    EXPECT_EQ(readFile(QStringLiteral("copy.bin")), new_);
}

// A write of the file that fails partway: the writes made are printed, and
// how many --put-back takes back, the torn one with them.
TEST_F(ApplyCommandTest, AWriteThatFailsPartwaySaysWhatWasWrittenAndHowToTakeItBack)
{
    const QString file = writeFile(QStringLiteral("data.bin"), counting(64));
    const QString fix = writeFile(QStringLiteral("fix.patch"), "10 10 11 12 13 -> A0 A1 A2 A3\n"
                                                               "20 20 21 22 23 -> B0 B1 B2 B3\n"
                                                               "30 30 31 32 33 -> C0 C1 C2 C3\n");
    {
        InjectedFaults faults;
        faults.failWriteAfter(6); // the first write whole, two bytes of the second
        const Ran ran = runApply({"--apply", fix, file});
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(ran.out, "00000010  10 11 12 13  ->  A0 A1 A2 A3\n");
        const QStringList err = QString::fromUtf8(ran.err).split(u'\n');
        ASSERT_EQ(err.size(), 3) << ran.err.toStdString();
        EXPECT_TRUE(err[0].contains(QStringLiteral("Seuls 2 octets sur 4"))) << err[0].toStdString();
        EXPECT_EQ(err[1], QStringLiteral("tolvex: 1 write of the patch was made before it stopped, and the next one in "
                                         "part: --put-back --count 0x2 takes them back."));
    }
    QByteArray torn = counting(64);
    torn.replace(0x10, 4, "\xA0\xA1\xA2\xA3").replace(0x20, 2, "\xB0\xB1");
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), torn);
    const Ran back = RunCommand<PutBackOptions>({"--put-back", "--count", "2", file});
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), counting(64));
}

// A history that fails after the first batch went in: those writes stay,
// nothing after them is written, and --put-back takes back just those.
TEST_F(ApplyCommandTest, AHistoryThatFailsBetweenBatchesKeepsTheWritesBeforeIt)
{
    QByteArray text, spread = counting(1200), firstBatch = spread;
    for (int i = 0; i < 300; ++i) {
        text += writeLine(4 * i, spread.mid(4 * i, 1), "\xAA");
        if (i < 256) firstBatch[4 * i] = '\xAA';
    }
    const QString file = writeFile(QStringLiteral("data.bin"), spread);
    const QString fix = writeFile(QStringLiteral("fix.patch"), text);
    {
        const FailHistorySync full(2);
        const Ran ran = runApply({"--apply", fix, file});
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(ran.out.count('\n'), 256);
        EXPECT_TRUE(ran.out.startsWith(writeLine(0, QByteArray(1, '\0'), "\xAA"))) << ran.out.left(100).toStdString();
        EXPECT_TRUE(ran.err.endsWith("tolvex: Nothing more was written: without a window nobody can say to write "
                                     "without the history; --no-history writes without one.\n"
                                     "tolvex: 256 writes of the patch were made before it stopped: --put-back --count "
                                     "0x100 takes them back.\n"))
            << ran.err.toStdString();
    }
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), firstBatch);
    const Ran back = RunCommand<PutBackOptions>({"--put-back", "--count", "0x100", file});
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), spread);
}

// The door for a batch: the writes recorded ahead under one sync, then made
// by writeAt without a record of their own; a write that is not the next of
// them is recorded itself, and the rest are dropped. A write longer than a
// record is recorded in pieces, a thousand of them a sync.
TEST_F(ApplyCommandTest, TheDoorRecordsABatchAheadUnderOneSync)
{
    const QString name = writeFile(QStringLiteral("door.bin"), counting(64));
    OpenFile file;
    KeepHistories(file, [](const QString&) { return false; });
    file.open(name);
    InjectedHistoryFaults history;
    EXPECT_FALSE(file.recordAhead({{0x10, "AB"}, {0x20, "CD"}, {0x30, "EF"}}, QStringLiteral("Apply")));
    EXPECT_EQ(history.syncs, 1);
    EXPECT_EQ(historyOf(name).size(), 3u);
    EXPECT_EQ(readFile(QStringLiteral("door.bin")), counting(64)) << "recorded, not written";

    EXPECT_FALSE(file.writeAt(0x10, "AB", 2, QStringLiteral("Apply")));
    EXPECT_EQ(historyOf(name).size(), 3u) << "the next one recorded ahead: no record of its own";
    EXPECT_FALSE(file.writeAt(0x30, "EF", 2, QStringLiteral("Apply"))); // not the next one
    EXPECT_FALSE(file.writeAt(0x20, "CD", 2, QStringLiteral("Apply"))); // dropped with the rest
    std::vector<HistoryEntry> entries = untimed(historyOf(name));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3], entry(0x30, "\x30\x31", "EF", "Apply"));
    EXPECT_EQ(entries[4], entry(0x20, "\x20\x21", "CD", "Apply"));
    EXPECT_EQ(history.syncs, 3);

    const auto refused = file.recordAhead({{0x3F, "XY"}}, QStringLiteral("Apply"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, WriteRefused::Reason::OutsideTheFile);
    EXPECT_EQ(historyOf(name).size(), 5u);

    const QString large = writeFile(QStringLiteral("large.bin"), QByteArray(1500 * 1024, '\0'));
    file.open(large);
    const QByteArray ones(1500 * 1024, '\x01');
    const int before = history.syncs;
    EXPECT_FALSE(file.writeAt(0, ones.constData(), std::int32_t(ones.size()), QStringLiteral("Edit")));
    EXPECT_EQ(history.syncs - before, 2);
    EXPECT_EQ(historyOf(large).size(), 1500u);
    EXPECT_EQ(readFile(QStringLiteral("large.bin")), ones);
}
