// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --dump`: the log's lines from the command line, run through the
// parser and the command itself, and through the real binary without a display.
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Fixture.h"

#include "cli/DumpCommand.h"
#include "core/dump/DumpFormat.h"
#include "core/dump/DumpLine.h"
#include "core/file/OpenFile.h"
#include "cli/CommandLine.h"
#include "rtl/UntypedFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <cstdio>

namespace {

constexpr std::int64_t FourGiB = std::int64_t(1) << 32;
constexpr std::int64_t OneTiB = std::int64_t(1) << 40;

Ran runDump(const QStringList& arguments)
{
    return RunCommand<DumpOptions>(arguments);
}

QStringList linesOf(const QByteArray& output)
{
    QStringList lines = QString::fromUtf8(output).split(u'\n');
    if (lines.last().isEmpty()) lines.removeLast();
    else ADD_FAILURE() << "the last line has no line break";
    return lines;
}

// The bytes from `from` to `from + count`, as the file holds them.
QByteArray bytesAt(const QString& path, std::int64_t from, std::int64_t count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) return {};
    return file.read(count);
}

// The log's lines for `count` bytes from `from`, one BuildLine per 16 bytes.
QStringList logLines(const QString& path, std::int64_t from, std::int64_t count, DumpFormat format)
{
    const QByteArray bytes = bytesAt(path, from, count);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const int digits = AddressDigits(QFileInfo(path).size());
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size(); at += 16)
        lines << BuildLine(Describe(format).writer, from + at, data + at, int(std::min<qsizetype>(16, bytes.size() - at)),
                           TheDisplayTable(), digits);
    return lines;
}

QByteArray repeated(char c, int n)
{
    return QByteArray(n, c);
}

class DumpCommandTest : public TolvexTest {
protected:
    // 1000 bytes (not a multiple of 16), every byte value, the accented ones among them.
    QString thousand() { return writeFile(QStringLiteral("thousand.bin"), counting(1000)); }
};

} // namespace

// What the window's log shows after Go to and To EOF, between its blank
// line and its END-OF-FILE block, the dump prints, byte for byte.
TEST_F(DumpCommandTest, PrintsTheLinesTheLogShowsFromAnAddressToTheEnd)
{
    struct Case {
        int size;
        const char* from;
        DumpFormat format;
    };
    const Case cases[] = {
        {1000, "0", DumpFormat::Bits8},  {1000, "105", DumpFormat::Bits8}, {1000, "105", DumpFormat::Bits16},
        {1001, "3E1", DumpFormat::Bits16}, {256, "F7", DumpFormat::Bits8},
    };
    for (const Case& c : cases) {
        const QString from = QString::fromLatin1(c.from);
        SCOPED_TRACE(QStringLiteral("%1 bytes from %2").arg(c.size).arg(from).toStdString());
        const QString file = writeFile(QStringLiteral("f%1.bin").arg(c.size), counting(c.size));
        open(file);
        goTo(from);
        if (mainWindow().format() != c.format)
            (c.format == DumpFormat::Bits8 ? mainWindow().format8BitsAction() : mainWindow().format16BitsAction())->trigger();
        mainWindow().clearScreenAction()->trigger();
        mainWindow().dumpToEndAction()->trigger();
        const QStringList shown = log();
        ASSERT_GE(shown.size(), 4);
        QStringList arguments{QStringLiteral("--dump"), QStringLiteral("--from"), from, file};
        if (c.format == DumpFormat::Bits16) arguments.prepend(QStringLiteral("--words"));
        const Ran ran = runDump(arguments);
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_EQ(linesOf(ran.out), shown.mid(1, shown.size() - 4));
        EXPECT_TRUE(ran.err.isEmpty());
    }
}

// Ranges by --length or --to, clipped at the end, in both formats, and a
// sparse file above 4 GiB with its 9-digit addresses.
TEST_F(DumpCommandTest, PrintsTheRangeAskedAsBuildLineWritesIt)
{
    const QString small = thousand();
    const QString empty = writeFile(QStringLiteral("empty.bin"), {});
    const QString big = path(QStringLiteral("big.img"));
    if (!MakeSparse(big, FourGiB + 0x40, {{FourGiB - 3, "Straddle"}, {FourGiB + 0x3F, "Z"}}))
        GTEST_SKIP() << "this file system refuses a sparse file above 4 GiB";
    struct Case {
        QStringList options;
        const QString& file;
        std::int64_t from;
        std::int64_t count; // what the log shows
        DumpFormat format;
    };
    const Case cases[] = {
        {{}, small, 0, 1000, DumpFormat::Bits8},
        {{"--words"}, small, 0, 1000, DumpFormat::Bits16},
        {{"--from", "105", "--length", "40"}, small, 0x105, 0x40, DumpFormat::Bits8},
        {{"--from", "0x100", "--to", "0X1FF"}, small, 0x100, 0x100, DumpFormat::Bits8},
        {{"--from", "3", "--length", "5", "--words"}, small, 3, 6, DumpFormat::Bits16}, // raised to whole words
        {{"--from", "3E0", "--length", "1000"}, small, 0x3E0, 8, DumpFormat::Bits8},    // clipped at the end
        {{"--from", "3E1", "--to", "FFFFFFFF", "--words"}, small, 0x3E1, 7, DumpFormat::Bits16},
        {{"--length", "0"}, small, 0, 0, DumpFormat::Bits8},
        {{}, empty, 0, 0, DumpFormat::Bits8}, // no range: nothing, and no refusal
        {{"--from", "FFFFFFE0", "--length", "40"}, big, 0xFFFFFFE0, 0x40, DumpFormat::Bits8},
        {{"--from", "0FFFFFFFF", "--words"}, big, 0xFFFFFFFF, 0x41, DumpFormat::Bits16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const Ran ran = runDump(QStringList{QStringLiteral("--dump")} + c.options + QStringList{c.file});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        const QStringList expected = logLines(c.file, c.from, c.count, c.format);
        EXPECT_EQ(ran.out.isEmpty() ? QStringList() : linesOf(ran.out), expected);
        EXPECT_TRUE(ran.err.isEmpty());
    }
}

// A run of identical lines shows as its first line and "*"; a run that
// reaches the end shows its last line too, and a run of one line there is
// that line alone.
TEST_F(DumpCommandTest, SqueezeShowsARunOfIdenticalLinesAsAStar)
{
    const auto line = [](std::int64_t address, const QByteArray& bytes, int digits = 8) {
        return BuildLine(WriteLine8, address, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         int(bytes.size()), TheDisplayTable(), digits);
    };
    const QByteArray a = repeated('A', 16);
    const QByteArray b = repeated('B', 16);
    struct Case {
        QByteArray bytes;
        QStringList expected;
    };
    const Case cases[] = {
        {a + a, {line(0, a), line(16, a)}},
        {a + a + a, {line(0, a), "*", line(32, a)}},
        {a + a + a + b, {line(0, a), "*", line(48, b)}},
        {a + a + b + b + a.left(5), {line(0, a), "*", line(32, b), "*", line(64, a.left(5))}},
        {a + b + a, {line(0, a), line(16, b), line(32, a)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const Ran ran = runDump({QStringLiteral("--dump"), QStringLiteral("--squeeze"),
                                 writeFile(QStringLiteral("runs.bin"), c.bytes)});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_EQ(linesOf(ran.out), c.expected);
    }

    // A terabyte of holes with a little data: the holes are never read.
    const QString tera = path(QStringLiteral("tera.img"));
    const QByteArray middle = QByteArray("Middle") + QByteArray(10, '\0');
    if (!MakeSparse(tera, OneTiB, {{0, a + a}, {OneTiB / 2, middle.left(6)}}))
        GTEST_SKIP() << "this file system refuses a sparse file of 1 TiB";
    const QByteArray zeros(16, '\0');
    const int digits = AddressDigits(OneTiB);
    const QStringList expected{line(0, a, digits),           "*", line(0x20, zeros, digits), "*",
                               line(OneTiB / 2, middle, digits), line(OneTiB / 2 + 16, zeros, digits), "*",
                               line(OneTiB - 16, zeros, digits)};
    const Ran ran = runDump({QStringLiteral("--dump"), QStringLiteral("--squeeze"), tera});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(linesOf(ran.out), expected);
}

// Each refusal says why in one line on standard error and prints nothing
// else on standard output; a refused command line adds the usage.
TEST_F(DumpCommandTest, RefusesWhatItCannotDumpAndSaysWhy)
{
    const QString file = thousand();
    const QString missing = path(QStringLiteral("missing.bin"));
    struct Case {
        QStringList arguments;
        int exitCode;
        QString firstLine; // how it begins
        bool usage;
    };
    const Case cases[] = {
        {{"--dump", "--from", "xyz", file}, 2, "tolvex: --from \"xyz\" is not a hexadecimal number.", true},
        {{"--dump", "--length", "0x", file}, 2, "tolvex: --length \"0x\" is not a hexadecimal number.", true},
        {{"--dump", "--to", "12345678901234567", file}, 2, "tolvex: --to \"12345678901234567\" is not a", true},
        {{"--dump", "--length", "10", "--to", "20", file}, 2, "tolvex: --length and --to cannot be given together.", true},
        {{"--dump", "--from", "1", "--from", "2", file}, 2, "tolvex: --from is given more than once.", true},
        {{"--dump"}, 2, "tolvex: --dump needs the FILE whose bytes it prints.", true},
        {{"--from", "10", file}, 2, "tolvex: --from goes with --dump, --find, --checksum or --compare.", true},
        {{"--squeeze", file}, 2, "tolvex: --squeeze goes with --dump.", true},
        {{"--dump", "--history", file}, 2, "tolvex: --history and --dump cannot be given together.", true},
        {{"--dump", "--from", "3E8", file}, 2, "tolvex: --from 3E8 (0x3E8 = 1000) lies past the end of \"" + file + "\" (1000 bytes).",
         false},
        {{"--dump", "--from", "100000000", file}, 2, "tolvex: --from 100000000 (0x100000000 = 4294967296) lies past the end of", false},
        {{"--dump", "--from", "20", "--to", "1F", file}, 2, "tolvex: --to 1F comes before --from 20.", false},
        {{"--dump", missing}, 1, "tolvex: ", false},
        {{"--dump", path(QString())}, 1, "tolvex: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        ExpectRefusal(runDump(c.arguments), c.exitCode, c.firstLine, c.usage);
    }
}

namespace {

// Reads that fail from `from` on, as a disk with a bad sector there.
class FailReadsFrom : public rtl::FileSystemCalls {
public:
    explicit FailReadsFrom(off_t from) : from_(from), previous_(rtl::InstallFileSystemCalls(this)) {}
    ~FailReadsFrom() override { rtl::InstallFileSystemCalls(previous_); }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override
    {
        if (offset + off_t(count) > from_) {
            errno = EIO;
            return -1;
        }
        return FileSystemCalls::pread(fd, buffer, count, offset);
    }

private:
    off_t from_;
    rtl::FileSystemCalls* previous_;
};

} // namespace

// A read that fails: the lines before it are printed, then why it stopped.
TEST_F(DumpCommandTest, AReadErrorComesAfterTheLinesAlreadyPrinted)
{
    const QString file = path(QStringLiteral("bad.img"));
    ASSERT_TRUE(MakeSparse(file, 3 << 20, {}));
    const FailReadsFrom faults(2 << 20);
    const Ran ran = runDump({QStringLiteral("--dump"), file});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_GE(linesOf(ran.out).size(), 1 << 16);
    EXPECT_LT(linesOf(ran.out).size(), 3 << 16);
    EXPECT_TRUE(ran.err.startsWith("tolvex: ")) << ran.err.toStdString();
    EXPECT_EQ(ran.err.count('\n'), 1);
}

// The real binary, from a console with no display at all.
TEST_F(DumpCommandTest, TheProgramDumpsWithoutADisplay)
{
    const QString file = thousand();
    const Ran ran = RunProgram({QStringLiteral("--dump"), QStringLiteral("--from"), QStringLiteral("DA"),
                                QStringLiteral("--length"), QStringLiteral("20"), file});
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(linesOf(ran.out), logLines(file, 0xDA, 0x20, DumpFormat::Bits8));
    EXPECT_TRUE(ran.err.isEmpty());
}

// A reader that goes away (`| head`): the dump ends at once, quietly. The
// pipe is the test's own, so that closing it is really closing it.
TEST_F(DumpCommandTest, TheProgramEndsQuietlyWhenItsPipeIsClosed)
{
    const QString file = path(QStringLiteral("long.img"));
    ASSERT_TRUE(MakeSparse(file, std::int64_t(1) << 30, {}));
    const QByteArray errors = QFile::encodeName(path(QStringLiteral("errors.txt")));
    const PipeClosedRun run = RunIntoClosingPipe({"--dump", QFile::encodeName(file)}, 16, errors);
    EXPECT_EQ(run.first, "00000000:  00 00");
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(readFile(QStringLiteral("errors.txt")).isEmpty());
}
