// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The search over a block and over a file, and the search-text reader,
// without windows.
#include "rtl/ByteSearch.h"
#include "rtl/SearchText.h"
#include "rtl/UntypedFile.h"
#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t foldAscii(std::uint8_t b)
{
    return b >= 'A' && b <= 'Z' ? std::uint8_t(b + 32) : b;
}

// The plain definition: the first position where every byte agrees.
std::ptrdiff_t naiveFind(const Bytes& data, const Bytes& pattern, bool ignoreCase)
{
    if (data.size() < pattern.size()) return -1;
    for (std::size_t i = 0; i + pattern.size() <= data.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size()
               && (ignoreCase ? foldAscii(data[i + k]) == foldAscii(pattern[k]) : data[i + k] == pattern[k]))
            ++k;
        if (k == pattern.size()) return std::ptrdiff_t(i);
    }
    return -1;
}

QByteArray asQBytes(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

} // namespace

// Data and patterns drawn from small alphabets, so that the two bytes the
// search compares first agree often and the full check decides; the
// alphabets hold both cases of letters and their neighbours 40h and 60h,
// which differ from a letter by the case bit alone.
TEST(ByteSearch, AgreesWithThePlainDefinitionOnRandomData)
{
    const std::vector<Bytes> alphabets = {
        {'a', 'b'},
        {'a', 'A', 'b', 'B', '@', '`', 0xC1, 0xE1},
        {0x00, 0xFF},
        {'x'},
    };
    std::mt19937 rng(1415);
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        const Bytes& alphabet = alphabets[std::size_t(round) % alphabets.size()];
        std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
        const auto dataLength = std::uniform_int_distribution<std::size_t>(0, 300)(rng);
        const auto patternLength = std::uniform_int_distribution<std::size_t>(1, round % 10 == 0 ? 256 : 12)(rng);
        Bytes data(dataLength), pattern(patternLength);
        for (auto& b : data) b = alphabet[letter(rng)];
        for (auto& b : pattern) b = alphabet[letter(rng)];
        if (round % 3 == 0 && dataLength >= patternLength) {
            // Plant the pattern, its case changed, somewhere (often past 32).
            const auto at = std::uniform_int_distribution<std::size_t>(0, dataLength - patternLength)(rng);
            for (std::size_t k = 0; k < patternLength; ++k)
                data[at + k] = (rng() & 1) && pattern[k] >= 'a' && pattern[k] <= 'z' ? pattern[k] - 32 : pattern[k];
        }
        for (bool ignoreCase : {false, true}) {
            const rtl::ByteSearcher searcher(asQBytes(pattern), ignoreCase);
            const std::ptrdiff_t expected = naiveFind(data, pattern, ignoreCase);
            ASSERT_EQ(searcher.find(data.data(), data.size()), expected)
                << "round " << round << ", ignore case " << ignoreCase << ", data " << dataLength << " bytes, pattern "
                << patternLength << " bytes";
            found += expected >= 0;
        }
    }
    EXPECT_GT(found, 1000); // the rounds did find, not only miss
}

// Never a byte past the end: a match that would end one byte later is none.
// Each buffer is a heap block of exactly the data's size, so that under
// AddressSanitizer a read of the byte after it stops the test even when the
// result comes out right. Sizes up to 80 take the 32-position rounds and the
// tail after them; the patterns put the second byte compared at the end, or
// fold its case.
TEST(ByteSearch, LooksAtNoByteBeyondTheData)
{
    struct Case {
        QByteArray pattern;
        bool ignoreCase;
    };
    const Case cases[] = {{"zq", false}, {"zzzzzq", false}, {"ZQ", true}};
    for (const Case& c : cases) {
        const rtl::ByteSearcher searcher(c.pattern, c.ignoreCase);
        const auto m = std::size_t(c.pattern.size());
        for (std::size_t size = 1; size <= 80; ++size) {
            SCOPED_TRACE(c.pattern.toStdString() + ", " + std::to_string(size) + " bytes");
            // All 'z': the pattern's last byte would have to be the one after.
            const auto none = std::make_unique<std::uint8_t[]>(size);
            std::fill_n(none.get(), size, std::uint8_t('z'));
            EXPECT_EQ(searcher.find(none.get(), size), -1);
            // The same with that byte inside, as the data's last.
            const auto ends = std::make_unique<std::uint8_t[]>(size + 1);
            std::fill_n(ends.get(), size, std::uint8_t('z'));
            ends[size] = 'q';
            EXPECT_EQ(searcher.find(ends.get(), size + 1), size + 1 >= m ? std::ptrdiff_t(size + 1 - m) : -1);
        }
    }
}

// A match at every offset around two joins of small blocks, for patterns of
// one and two bytes and of a block less one, a block and a block more one
// bytes: each is found where it is, in the read that holds its last byte,
// and not at all when cut by either end of the range.
TEST(ByteSearch, SearchFileFindsAMatchAcrossEveryBlockJoin)
{
    struct Case {
        std::int32_t block;
        int length;
    };
    const Case cases[] = {{16, 1}, {16, 2}, {16, 15}, {16, 16}, {16, 17}, {1, 1}, {1, 3}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("search.bin");
    for (const Case& c : cases) {
        // Distinct bytes that the filler never holds: no match but the one placed.
        QByteArray pattern(c.length, '\0');
        for (int k = 0; k < c.length; ++k) pattern[k] = char('A' + k);
        const rtl::ByteSearcher searcher(pattern, false);
        const int fileSize = 3 * c.block + c.length + 5;
        for (std::int64_t from : {0, 7}) {
            // -1: the pattern nowhere in the file.
            for (std::int64_t at = -1; at + c.length <= fileSize; ++at) {
                if (at >= 0 && at < from) continue;
                SCOPED_TRACE("block " + std::to_string(c.block) + ", pattern " + std::to_string(c.length)
                             + " bytes, from " + std::to_string(from) + ", at " + std::to_string(at));
                QByteArray bytes(fileSize, '.');
                if (at >= 0) bytes.replace(qsizetype(at), c.length, pattern);
                ASSERT_TRUE(WriteFile(path, bytes));
                rtl::UntypedFile file;
                file.open(path);
                std::vector<std::int64_t> progress;
                const auto search = [&](std::int64_t start, std::int64_t end) {
                    progress.clear();
                    return rtl::SearchFile(file, start, end, searcher,
                                           [&](std::int64_t searched) {
                                               progress.push_back(searched);
                                               return true;
                                           },
                                           c.block);
                };
                using Outcome = rtl::FileSearchResult::Outcome;
                const rtl::FileSearchResult whole = search(from, fileSize);
                if (at < 0) {
                    EXPECT_EQ(whole.outcome, Outcome::NotFound);
                    EXPECT_EQ(progress.size(), std::size_t((fileSize - from - 1) / c.block));
                    continue;
                }
                EXPECT_EQ(whole.outcome, Outcome::Found);
                EXPECT_EQ(whole.position, at);
                // Every block before the one holding the match's last byte, no more.
                std::vector<std::int64_t> expected;
                for (std::int64_t done = c.block; done <= at + c.length - 1 - from; done += c.block)
                    expected.push_back(done);
                EXPECT_EQ(progress, expected);
                EXPECT_EQ(search(from, at + c.length - 1).outcome, Outcome::NotFound);
                EXPECT_EQ(search(at + 1, fileSize).outcome, Outcome::NotFound);
            }
        }
    }
}

TEST(SearchText, ReadsCharactersAndHexadecimalAsTheEditDialogDoes)
{
    using R = rtl::SearchText::Result;
    struct Case {
        QString text;
        bool hex;
        R result;
        QByteArray bytes;
        qsizetype refusedAt;
    };
    const QString twoFiftySixPairs = QString("Ab ").repeated(256);
    const Case cases[] = {
        {"Hello", false, R::Ok, "Hello", -1},
        {" a b ", false, R::Ok, " a b ", -1},                // blanks are characters too
        {QString::fromUtf8("€é\u0081"), false, R::Ok, "\x80\xE9\x81", -1},
        {QString(256, u'x'), false, R::Ok, QByteArray(256, 'x'), -1},
        {QString(257, u'x'), false, R::TooManyBytes, {}, -1},
        {QString(300, QChar(0x4E2D)), false, R::TooManyBytes, {}, -1}, // length before characters
        {QString::fromUtf8("ab中c"), false, R::NoByteForCharacter, {}, 2},
        {"", false, R::Empty, {}, -1},
        {"48656C6C6F", true, R::Ok, "Hello", -1},
        {" 48 65 6c  6C 6f ", true, R::Ok, "Hello", -1},
        {"4 8", true, R::Ok, "H", -1},                         // blanks anywhere, as in the Edit dialog
        {twoFiftySixPairs, true, R::Ok, QByteArray(256, '\xAB'), -1},
        {twoFiftySixPairs + "AB", true, R::TooManyBytes, {}, -1},
        {twoFiftySixPairs + "A", true, R::OddLength, {}, -1},  // even length is looked at first
        {"ABC", true, R::OddLength, {}, -1},
        {"4G", true, R::InvalidDigit, {}, -1},
        {"41\t2", true, R::InvalidDigit, {}, -1},
        {QString(QChar(0xFB00)) + "0", true, R::InvalidDigit, {}, -1}, // the ligature "ff" is no digit
        {"", true, R::Empty, {}, -1},
        {"    ", true, R::Empty, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString() + (c.hex ? " (hex)" : " (characters)"));
        const rtl::SearchText read = rtl::ReadSearchText(c.text, c.hex);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.refusedAt, c.refusedAt);
    }
}
