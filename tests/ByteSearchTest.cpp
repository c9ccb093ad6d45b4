// The search over a block and the search-text reader, without windows.
#include "rtl/ByteSearch.h"
#include "rtl/SearchText.h"

#include <gtest/gtest.h>

#include <random>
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
TEST(ByteSearch, LooksAtNoByteBeyondTheData)
{
    for (std::size_t size = 1; size <= 80; ++size) {
        Bytes buffer(size + 1, 'z');
        buffer[size] = 'q'; // just past the data
        const rtl::ByteSearcher searcher(QByteArray("zq"), false);
        EXPECT_EQ(searcher.find(buffer.data(), size), -1) << size;
        EXPECT_EQ(searcher.find(buffer.data(), size + 1), std::ptrdiff_t(size - 1)) << size;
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
