// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The checksums of a range: each algorithm's standard test values, ranges
// across the read's blocks, holes, the stop and a failed read.
#include "core/checksum/Checksums.h"

#include "core/work/Progress.h"
#include "rtl/Errors.h"
#include "rtl/UntypedFile.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "support/RandomBytes.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const std::vector<ChecksumAlgorithm> All(std::begin(AllChecksumAlgorithms), std::end(AllChecksumAlgorithms));

// CRC-32 bit by bit, as the polynomial defines it, to check zlib's table by.
std::uint32_t slowCrc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// Each algorithm's value for `bytes`, from other code than the program's:
// Qt's own hashes and the CRC above.
std::vector<ChecksumResult> expectedFor(const QByteArray& bytes)
{
    const auto qt = [&](QCryptographicHash::Algorithm a) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, a).toHex());
    };
    return {{ChecksumAlgorithm::Crc32, QStringLiteral("%1").arg(slowCrc32(bytes), 8, 16, QLatin1Char('0'))},
            {ChecksumAlgorithm::Md5, qt(QCryptographicHash::Md5)},
            {ChecksumAlgorithm::Sha1, qt(QCryptographicHash::Sha1)},
            {ChecksumAlgorithm::Sha256, qt(QCryptographicHash::Sha256)},
            {ChecksumAlgorithm::Sha512, qt(QCryptographicHash::Sha512)}};
}

class ChecksumsTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    std::optional<std::vector<ChecksumResult>> compute(const QString& path, std::int64_t from, std::int64_t count,
                                                       const std::vector<ChecksumAlgorithm>& algorithms = All)
    {
        rtl::UntypedFile file;
        file.open(path, rtl::FileAccess::ReadOnly);
        NoProgress unwatched;
        return ComputeChecksums(file, from, count, algorithms, unwatched);
    }
    QTemporaryDir dir;
};

// The values every implementation of them is checked against.
TEST_F(ChecksumsTest, EachAlgorithmGivesItsStandardTestValues)
{
    struct Case {
        const char* input;
        const char* crc32;
        const char* md5;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    };
    const Case cases[] = {
        {"", "00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"abc", "352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"123456789", "cbf43926", "25f9e794323b453885f5181f1b624d0b", "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
         "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225",
         "d9e6762dd1c8eaf6d61b3c6192fc408d4d6d5f1176d0c29169bc24e71c3f274ad27fcd5811b313d681f7e55ec02d73d499c95455b6b5bb503acf574fba8ffe85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const QString path = write(QStringLiteral("vector"), c.input);
        const auto results = compute(path, 0, qstrlen(c.input));
        ASSERT_TRUE(results);
        EXPECT_EQ(*results, (std::vector<ChecksumResult>{{ChecksumAlgorithm::Crc32, QString::fromLatin1(c.crc32)},
                                                         {ChecksumAlgorithm::Md5, QString::fromLatin1(c.md5)},
                                                         {ChecksumAlgorithm::Sha1, QString::fromLatin1(c.sha1)},
                                                         {ChecksumAlgorithm::Sha256, QString::fromLatin1(c.sha256)},
                                                         {ChecksumAlgorithm::Sha512, QString::fromLatin1(c.sha512)}}));
    }
}

// Ranges that start and end inside the read's blocks and across them, and
// reads the system cuts short: the same values as over the bytes in memory.
TEST_F(ChecksumsTest, ARangeGivesTheValuesOfItsBytesWhereverItFalls)
{
    const QByteArray bytes = RandomBytes(qsizetype(3 * ChecksumBlockSize + 5));
    const QString path = write(QStringLiteral("random.bin"), bytes);
    const auto block = std::int64_t(ChecksumBlockSize);
    struct Case {
        std::int64_t from, count;
        int shortReads; // each read from the disk gives at most this many bytes; 0: no limit
    };
    const Case cases[] = {
        {0, bytes.size(), 0}, {1000, 2 * block + 77, 0}, {block - 1, 2, 0},
        {block, block, 0},    {bytes.size() - 1, 1, 0},  {5, 0, 0},
        {3, block + 9, 4093},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " +" << c.count << " short " << c.shortReads);
        InjectedFaults faults;
        if (c.shortReads) faults.shortenReads(std::size_t(c.shortReads));
        const auto results = compute(path, c.from, c.count);
        ASSERT_TRUE(results);
        const std::vector<ChecksumResult> expected = expectedFor(bytes.mid(c.from, c.count));
        EXPECT_EQ(*results, expected);
        // Alone, CRC-32 is computed in parts that zlib joins.
        const auto crc = compute(path, c.from, c.count, {ChecksumAlgorithm::Crc32});
        ASSERT_TRUE(crc);
        EXPECT_EQ(*crc, std::vector{expected[0]});
    }
    // One algorithm alone, and the order asked kept.
    const std::vector order{ChecksumAlgorithm::Sha512, ChecksumAlgorithm::Crc32};
    const auto two = compute(path, 7, 100, order);
    ASSERT_TRUE(two);
    const std::vector<ChecksumResult> expected = expectedFor(bytes.mid(7, 100));
    EXPECT_EQ(*two, (std::vector{expected[4], expected[0]}));
}

// A sparse file: its holes count as the zeros they hold, data after a hole
// and past 4 GiB included.
TEST_F(ChecksumsTest, AHoleCountsAsItsZeros)
{
    const QByteArray data = RandomBytes(70000, 7);
    const QString small = dir.filePath(QStringLiteral("sparse.bin"));
    ASSERT_TRUE(MakeSparse(small, 8 * std::int64_t(ChecksumBlockSize), {{5 * std::int64_t(ChecksumBlockSize) + 3, data}}));
    QByteArray whole(8 * qsizetype(ChecksumBlockSize), '\0');
    whole.replace(5 * qsizetype(ChecksumBlockSize) + 3, data.size(), data);
    const auto results = compute(small, 0, whole.size());
    ASSERT_TRUE(results);
    EXPECT_EQ(*results, expectedFor(whole));

    const QString big = dir.filePath(QStringLiteral("big.bin"));
    const std::int64_t at = (std::int64_t(1) << 32) + 17;
    if (!MakeSparse(big, at + 1000, {{at, data.left(100)}})) GTEST_SKIP() << "no file past 4 GiB here";
    const auto past = compute(big, at - 50, 150);
    ASSERT_TRUE(past);
    EXPECT_EQ(*past, expectedFor(QByteArray(50, '\0') + data.left(100)));
}

// Asked to stop, it gives nothing; a failed read throws the file's error.
TEST_F(ChecksumsTest, AStopGivesNothingAndAFailedReadThrows)
{
    const QString path = write(QStringLiteral("four.bin"), RandomBytes(qsizetype(4 * ChecksumBlockSize)));
    struct StopAfterFirst final : Progress {
        bool reportDue() const override { return true; }
        void report(std::int64_t done) override { reported = done; }
        bool stopRequested() const override { return reported > 0; }
        std::int64_t reported = 0;
    } stopping;
    rtl::UntypedFile file;
    file.open(path, rtl::FileAccess::ReadOnly);
    EXPECT_FALSE(ComputeChecksums(file, 0, file.size(), All, stopping));
    EXPECT_EQ(stopping.reported, std::int64_t(ChecksumBlockSize));

    InjectedFaults faults;
    faults.failRead(EIO);
    NoProgress unwatched;
    EXPECT_THROW(ComputeChecksums(file, 0, file.size(), All, unwatched), rtl::IoError);
}

} // namespace
