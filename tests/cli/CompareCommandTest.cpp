// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --compare`: the patch of two files' differences, its notes and its
// exit codes as cmp's, sparse files, a start in the other file, a disk
// against its image, and the real binary into a pipe whose reader goes away.
#include "support/CliRun.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "support/Fixture.h"
#include "support/LoopDevice.h"
#include "support/RandomBytes.h"

#include "cli/CompareCommand.h"

#include <QFile>

#include <cerrno>

namespace {

constexpr std::int64_t MiB = std::int64_t(1) << 20;

Ran runCompare(const QStringList& arguments)
{
    return RunCommand<CompareOptions>(arguments);
}

// `bytes` with `value` over `count` bytes from `at`.
QByteArray with(QByteArray bytes, qsizetype at, char value, qsizetype count = 1)
{
    bytes.replace(at, count, QByteArray(count, value));
    return bytes;
}

// `bytes` with `count` bytes from `at` turned over, so that they differ.
QByteArray flipped(QByteArray bytes, qsizetype at, qsizetype count = 1)
{
    for (qsizetype i = at; i < at + count; ++i) bytes[i] = char(~bytes.at(i));
    return bytes;
}

// "AA AA AA": `count` bytes of one value as a patch line shows them.
QByteArray shown(const char* pair, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + QByteArray(pair);
    return text;
}

class CompareCommandTest : public TolvexTest {};

} // namespace

// Each kind of difference as the patch shows it, and the exit code cmp
// would give: 0 the same, 1 they differ in bytes or in size.
TEST_F(CompareCommandTest, PrintsEachDifferenceAsAPatchAndExitsAsCmpDoes)
{
    const QByteArray base = counting(64);
    const QByteArray large = counting(0x1100);
    struct Case {
        const char* what;
        QByteArray old, now;
        QStringList options;
        int exitCode;
        QByteArray out;
    };
    const Case cases[] = {
        {"equal", base, base, {}, 0, "# No byte differs in the 64 bytes compared.\n"},
        {"empty", {}, {}, {}, 0, "# No byte differs in the 0 bytes compared.\n"},
        {"the first and the last byte", base, with(with(base, 0, '\xFF'), 63, '\xEE'), {}, 1,
         "00000000  00  ->  FF\n"
         "0000003F  3F  ->  EE\n"
         "# 2 ranges differ, 2 bytes of the 64 compared.\n"},
        {"40 bytes: three lines from the range's first address", large, with(large, 0x1000, '\xAA', 40), {}, 1,
         "00001000  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ->  " + shown("AA", 16) + "\n"
         "00001010  10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F  ->  " + shown("AA", 16) + "\n"
         "00001020  20 21 22 23 24 25 26 27  ->  " + shown("AA", 8) + "\n"
         "# 1 range differs, 40 bytes of the 4352 compared.\n"},
        {"a longer new file", base, counting(70), {}, 1,
         "# Sizes differ: the old file has 64 bytes, the new one 70 bytes: 6 bytes of the new one lie past the old "
         "one's end, not compared.\n"
         "# No byte differs in the 64 bytes compared.\n"},
        {"a shorter new file that differs too", base, with(counting(63), 1, 'x'), {}, 1,
         "# Sizes differ: the old file has 64 bytes, the new one 63 bytes: 1 byte of the old one lies past the new "
         "one's end, not compared.\n"
         "00000001  01  ->  78\n"
         "# 1 range differs, 1 byte of the 63 compared.\n"},
        {"a start in the new file", base.mid(16), base, {"--other-from", "0x10"}, 0,
         "# The new file is compared from 00000010, the old one from 00000000.\n"
         "# No byte differs in the 48 bytes compared.\n"},
        {"the new file from its end", base, base, {"--other-from", "40"}, 1,
         "# The files have 64 bytes each, but from where each is compared 64 bytes of the old one lie past the new "
         "one's end, not compared.\n"
         "# The new file is compared from 00000040, the old one from 00000000.\n"
         "# No byte differs in the 0 bytes compared.\n"},
        {"a range of both, the bytes past it not looked at", base, with(with(base, 0xB, 'x'), 0xC, 'y'),
         {"--from", "8", "--other-from", "8", "--length", "4"}, 1,
         "# The new file is compared from 00000008, the old one from 00000008.\n"
         "0000000B  0B  ->  78\n"
         "# 1 range differs, 1 byte of the 4 compared.\n"},
        {"--to is the last byte compared", base, with(base, 0xB, 'x'), {"--to", "B"}, 1,
         "0000000B  0B  ->  78\n"
         "# 1 range differs, 1 byte of the 12 compared.\n"},
        {"--to before the difference", base, with(base, 0xB, 'x'), {"--to", "A"}, 0,
         "# No byte differs in the 11 bytes compared.\n"},
        // Asked for less than either holds, the sizes are no matter, as for cmp -n.
        {"a length inside both files", base, counting(70), {"--length", "20"}, 0,
         "# No byte differs in the 32 bytes compared.\n"},
        {"a length past the old file's end", base, counting(70), {"--length", "44"}, 1,
         "# Sizes differ: the old file has 64 bytes, the new one 70 bytes: 4 bytes of the new one lie past the old "
         "one's end, not compared.\n"
         "# No byte differs in the 64 bytes compared.\n"},
        {"a length past both", base, base, {"--length", "1000"}, 0, "# No byte differs in the 64 bytes compared.\n"},
        {"--summary: the notes alone", base, with(with(base, 0, '\xFF'), 63, '\xEE'), {"--summary"}, 1,
         "# 2 ranges differ, 2 bytes of the 64 compared.\n"},
        {"--summary of files of other sizes", base, counting(70), {"--summary"}, 1,
         "# Sizes differ: the old file has 64 bytes, the new one 70 bytes: 6 bytes of the new one lie past the old "
         "one's end, not compared.\n"
         "# No byte differs in the 64 bytes compared.\n"},
        {"--quiet, different", base, with(base, 5, 'x'), {"--quiet"}, 1, ""},
        {"--quiet, the same", base, base, {"--quiet"}, 0, ""},
        {"--quiet, sizes", base, counting(70), {"--quiet"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString old = writeFile(QStringLiteral("old.bin"), c.old);
        const QString now = writeFile(QStringLiteral("new.bin"), c.now);
        const Ran ran = runCompare(QStringList{"--compare"} + c.options + QStringList{old, now});
        EXPECT_EQ(ran.exitCode, c.exitCode) << ran.err.toStdString();
        EXPECT_EQ(ran.out, c.out);
        EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
    }
}

// A hole reads as the zeros it holds, against data or against another
// hole: only the bytes that differ show.
TEST_F(CompareCommandTest, AHoleIsComparedAsTheZerosItHolds)
{
    const std::int64_t size = 3 * MiB;
    const QByteArray data = RandomBytes(4096, 9);
    struct Case {
        const char* what;
        FilePieces old, now;
        bool nowDense; // the new one written whole, zeros and all
        int exitCode;
        QByteArray out;
    };
    const Case cases[] = {
        {"a hole against the zeros of a whole file", {{2 * MiB, data}}, {{2 * MiB, data}}, true, 0,
         "# No byte differs in the 3145728 bytes compared.\n"},
        {"a hole against data", {{2 * MiB, data}}, {{2 * MiB, data}, {0x10, "\x42"}}, true, 1,
         "00000010  00  ->  42\n# 1 range differs, 1 byte of the 3145728 compared.\n"},
        {"holes on both sides and data that differs", {{MiB, data}}, {{MiB, with(data, 7, '\0')}}, false, 1,
         "00100007  " + data.mid(7, 1).toHex().toUpper() + "  ->  00\n# 1 range differs, 1 byte of the 3145728 compared.\n"},
        {"holes on both sides where the other holds data", {{MiB, data}}, {{MiB, data}, {3 * MiB - 1, "\x01"}}, false, 1,
         "002FFFFF  00  ->  01\n# 1 range differs, 1 byte of the 3145728 compared.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString old = path(QStringLiteral("old.img")), now = path(QStringLiteral("new.img"));
        ASSERT_TRUE(MakeSparse(old, size, c.old));
        if (c.nowDense) {
            QByteArray whole(qsizetype(size), '\0');
            for (const auto& [at, piece] : c.now) whole.replace(qsizetype(at), piece.size(), piece);
            ASSERT_TRUE(WriteFile(now, whole));
        } else {
            ASSERT_TRUE(MakeSparse(now, size, c.now));
        }
        const Ran ran = runCompare({"--compare", old, now});
        EXPECT_EQ(ran.exitCode, c.exitCode) << ran.err.toStdString();
        EXPECT_EQ(ran.out, c.out);
    }
}

// One file under two names is one file: said at once, nothing read, and
// nothing differs.
TEST_F(CompareCommandTest, AFileComparedWithItselfIsSaidToBeOneAndNotRead)
{
    const QString file = writeFile(QStringLiteral("a.bin"), counting(100));
    const QString link = path(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(file, link));
    InjectedFaults faults;
    faults.failRead(); // a read would end it with 2
    for (const QStringList& arguments : {QStringList{"--compare", file, file}, QStringList{"--compare", file, link},
                                         QStringList{"--compare", "--quiet", link, file}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Ran ran = runCompare(arguments);
        EXPECT_EQ(ran.exitCode, 0);
        EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
        EXPECT_EQ(ran.err, QStringLiteral("tolvex: \"%1\" and \"%2\" are one file: there is nothing to compare.\n")
                               .arg(arguments[arguments.size() - 2], arguments.last())
                               .toUtf8());
    }
    EXPECT_EQ(faults.reads, 0);
}

// Trouble is 2, with one line saying why; a command line refused says where
// to read more.
TEST_F(CompareCommandTest, TroubleIsTwoWithOneLineSayingWhy)
{
    const QString a = writeFile(QStringLiteral("a.bin"), counting(64));
    const QString b = writeFile(QStringLiteral("b.bin"), counting(64));
    const QString missing = path(QStringLiteral("missing.bin"));
    struct Case {
        QStringList arguments;
        QString firstLine; // how it begins
        bool usage;
    };
    const Case cases[] = {
        {{"--compare", a}, "tolvex: --compare needs the FILE and the OTHER file to compare it with.", true},
        {{"--compare", a, b, a}, "tolvex: --compare compares two files, FILE and OTHER; 3 were given.", true},
        {{"--compare", "--quiet", "--summary", a, b}, "tolvex: --quiet and --summary cannot be given together.", true},
        {{"--compare", "--other-from", "xyz", a, b}, "tolvex: --other-from \"xyz\" is not a hexadecimal number.", true},
        {{"--compare", "--length", "1", "--to", "2", a, b}, "tolvex: --length and --to cannot be given together.", true},
        {{"--other-from", "10", a}, "tolvex: --other-from goes with --compare.", true},
        {{"--quiet", a}, "tolvex: --quiet goes with --compare.", true},
        {{"--summary", a}, "tolvex: --summary goes with --compare.", true},
        {{"--compare", "--other-from", "41", a, b},
         "tolvex: --other-from 41 (0x41 = 65) lies past the end of \"" + b + "\" (64 bytes).", false},
        {{"--compare", "--from", "40", a, b}, "tolvex: --from 40 (0x40 = 64) lies past the end of \"" + a + "\"", false},
        {{"--compare", "--from", "10", "--to", "5", a, b}, "tolvex: --to 5 comes before --from 10.", false},
        {{"--compare", a, missing}, "tolvex: ", false},
        {{"--compare", missing, b}, "tolvex: ", false},
        {{"--compare", a, path(QString())}, "tolvex: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        ExpectRefusal(runCompare(c.arguments), 2, c.firstLine, c.usage);
    }
}

namespace {

// Reads of the new file that fail from `from` on, as a disk with a bad sector there.
class FailReadsOfFrom : public rtl::FileSystemCalls {
public:
    FailReadsOfFrom(const QString& name, off_t from) : name_(QFile::encodeName(name)), from_(from), previous_(rtl::InstallFileSystemCalls(this)) {}
    ~FailReadsOfFrom() override { rtl::InstallFileSystemCalls(previous_); }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override
    {
        char link[64], target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target);
        if (n > 0 && QByteArray(target, n) == name_ && offset + off_t(count) > from_) {
            errno = EIO;
            return -1;
        }
        return FileSystemCalls::pread(fd, buffer, count, offset);
    }

private:
    QByteArray name_;
    off_t from_;
    rtl::FileSystemCalls* previous_;
};

} // namespace

// A read that fails halfway: the lines before it are printed, then why it
// stopped, and it is trouble, not a difference.
TEST_F(CompareCommandTest, AFailedReadComesAfterTheLinesAlreadyPrinted)
{
    const QByteArray old = RandomBytes(qsizetype(3 * MiB), 4);
    const QString a = writeFile(QStringLiteral("a.bin"), old);
    const QString b = writeFile(QStringLiteral("b.bin"), flipped(flipped(old, 0x100, 2), qsizetype(2 * MiB + 5)));
    const FailReadsOfFrom faults(b, 2 * MiB);
    const Ran ran = runCompare({"--compare", a, b});
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_EQ(ran.out, "00000100  " + old.mid(0x100, 2).toHex(' ').toUpper() + "  ->  "
                           + flipped(old, 0x100, 2).mid(0x100, 2).toHex(' ').toUpper() + "\n")
        << "the line before the failure, and no summary: the comparison did not end";
    EXPECT_TRUE(ran.err.startsWith("tolvex: ")) << ran.err.toStdString();
    EXPECT_EQ(ran.err.count('\n'), 1) << ran.err.toStdString();
}

// A disk against its own image: the same bytes, though not the same file;
// and against a copy with a byte changed, that byte.
TEST_F(CompareCommandTest, ADiskIsComparedWithItsImage)
{
    const QByteArray bytes = RandomBytes(64 * 1024, 21);
    const QString image = writeFile(QStringLiteral("disk.img"), bytes);
    const QString copy = writeFile(QStringLiteral("copy.img"), flipped(bytes, 0x1FE));
    loopdev::LoopDevice loop;
    if (const QString why = loop.attach(image, true); !why.isEmpty()) GTEST_SKIP() << why.toStdString();

    Ran ran = runCompare({"--compare", loop.name(), image});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "# No byte differs in the 65536 bytes compared.\n");
    EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
    ran = runCompare({"--compare", loop.name(), copy});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.out, "000001FE  " + bytes.mid(0x1FE, 1).toHex().toUpper() + "  ->  "
                           + flipped(bytes, 0x1FE).mid(0x1FE, 1).toHex().toUpper()
                           + "\n# 1 range differs, 1 byte of the 65536 compared.\n");
    EXPECT_TRUE(loop.detach()) << "still attached to " << image.toStdString();
}

// The real program, as a script runs it: its exit codes, and a reader that
// goes away halfway (`| head`) ends it quietly, with the status it had.
TEST_F(CompareCommandTest, TheProgramComparesWithoutADisplayAndStopsQuietlyForAClosedPipe)
{
    const QByteArray old = RandomBytes(qsizetype(4 * MiB), 12);
    QByteArray now = old;
    for (char& c : now) c = char(~c); // every byte: far more than a buffer of lines
    const QString a = writeFile(QStringLiteral("a.bin"), old);
    const QString b = writeFile(QStringLiteral("b.bin"), now);
    const QString same = writeFile(QStringLiteral("same.bin"), old);

    Ran ran = RunProgram({QStringLiteral("--compare"), a, same});
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.out, "# No byte differs in the 4194304 bytes compared.\n");
    ran = RunProgram({QStringLiteral("--compare"), QStringLiteral("--quiet"), a, b});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.out.isEmpty());
    ran = RunProgram({QStringLiteral("--compare"), a});
    EXPECT_EQ(ran.exitCode, 2);

    const QByteArray errors = QFile::encodeName(path(QStringLiteral("errors.txt")));
    const PipeClosedRun run = RunIntoClosingPipe({"--compare", QFile::encodeName(a), QFile::encodeName(b)}, 10, errors);
    EXPECT_EQ(run.first, "00000000  ");
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(readFile(QStringLiteral("errors.txt")).isEmpty());
}

// The help names both commands, their options and their lines of usage.
TEST_F(CompareCommandTest, TheHelpNamesCompareAndApplyAndTheirOptions)
{
    const QString help = ParseCommandLine({QStringLiteral("tolvex"), QStringLiteral("--help")}, QStringLiteral("/")).standardOutput;
    for (const char* shown : {"--compare", "--other-from <ADDR>", "--quiet", "--summary", "--apply",
                              "tolvex --compare [--from ADDR] [--length N | --to ADDR] [--other-from ADDR]",
                              "[--quiet | --summary] FILE OTHER",
                              "tolvex [--read-only] [--no-history] --apply [--reverse] PATCH FILE"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(shown))) << shown << "\n" << help.toStdString();
}
