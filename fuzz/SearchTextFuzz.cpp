// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The Find text reader and the search over a block. The typed text must read
// as an oracle written from the rules says (bytes, or exactly the refusal
// due), and round trips must hold: bytes written as hexadecimal pairs, in
// any case and with blanks between, read back as those bytes; bytes written
// as their Windows-1252 characters read back as themselves. Each pattern so
// read is then looked for in the rest of the input, and the search must
// find the first match the plain definition finds.

#include "FuzzSupport.h"
#include "rtl/ByteSearch.h"
#include "rtl/SearchText.h"

namespace {

using Result = rtl::SearchText::Result;

QString name(Result r)
{
    switch (r) {
    case Result::Ok: return QStringLiteral("Ok");
    case Result::Empty: return QStringLiteral("Empty");
    case Result::OddLength: return QStringLiteral("OddLength");
    case Result::TooManyBytes: return QStringLiteral("TooManyBytes");
    case Result::InvalidDigit: return QStringLiteral("InvalidDigit");
    case Result::NoByteForCharacter: return QStringLiteral("NoByteForCharacter");
    }
    return QStringLiteral("?");
}

rtl::SearchText expected(const QString& text, bool hexadecimal)
{
    rtl::SearchText out;
    if (hexadecimal) {
        const QString digits = AsciiUpper(text).remove(u' ');
        if (digits.size() % 2 != 0) return {Result::OddLength, {}, -1};
        if (digits.size() / 2 > rtl::MaxSearchBytes) return {Result::TooManyBytes, {}, -1};
        for (qsizetype k = 0; k < digits.size(); k += 2) {
            const auto pair = ExpectedHex(digits.mid(k, 2));
            if (!pair) return {Result::InvalidDigit, {}, -1};
            out.bytes.append(char(*pair));
        }
    } else {
        if (text.size() > rtl::MaxSearchBytes) return {Result::TooManyBytes, {}, -1};
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto code = ExpectedCp1252Byte(text[i]);
            if (!code) return {Result::NoByteForCharacter, {}, i};
            out.bytes.append(char(*code));
        }
    }
    out.result = out.bytes.isEmpty() ? Result::Empty : Result::Ok;
    return out;
}

void checkRead(const QString& text, bool hexadecimal, const rtl::SearchText& want, const char* what)
{
    const rtl::SearchText got = rtl::ReadSearchText(text, hexadecimal);
    FUZZ_CHECK(got.result == want.result && got.bytes == want.bytes && got.refusedAt == want.refusedAt,
               QStringLiteral("%1: \"%2\" (%3) read as %4 [%5] at %6, expected %7 [%8] at %9")
                   .arg(QString::fromLatin1(what), text, hexadecimal ? QStringLiteral("hex") : QStringLiteral("chars"),
                        name(got.result), QString::fromLatin1(got.bytes.toHex(' ')))
                   .arg(got.refusedAt)
                   .arg(name(want.result), QString::fromLatin1(want.bytes.toHex(' ')))
                   .arg(want.refusedAt));
}

std::ptrdiff_t plainFind(const QByteArray& data, const QByteArray& pattern, bool ignoreCase)
{
    const auto fold = [ignoreCase](char c) {
        const auto b = std::uint8_t(c);
        return ignoreCase && b >= 'A' && b <= 'Z' ? std::uint8_t(b + 32) : b;
    };
    for (qsizetype at = 0; at + pattern.size() <= data.size(); ++at) {
        qsizetype k = 0;
        while (k < pattern.size() && fold(data[at + k]) == fold(pattern[k])) ++k;
        if (k == pattern.size()) return at;
    }
    return -1;
}

void checkSearch(const QByteArray& pattern, const QByteArray& data)
{
    if (pattern.isEmpty() || pattern.size() > rtl::MaxSearchBytes) return;
    for (bool ignoreCase : {false, true}) {
        const rtl::ByteSearcher searcher(pattern, ignoreCase);
        const std::ptrdiff_t got = searcher.find(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
        const std::ptrdiff_t want = plainFind(data, pattern, ignoreCase);
        FUZZ_CHECK(got == want, QStringLiteral("[%1] in %2 bytes, ignore case %3: at %4, expected %5")
                                    .arg(QString::fromLatin1(pattern.toHex(' ')))
                                    .arg(data.size())
                                    .arg(ignoreCase)
                                    .arg(got)
                                    .arg(want));
    }
}

} // namespace

FUZZ_INITIALIZE(FuzzInitQt())

// Input: one byte of choices (bit 0: hexadecimal; the other bits shape the
// round trips), the typed text up to a 00 byte, then the bytes for the round
// trips and the data searched.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t choices = input.byte();
    const bool hexadecimal = choices & 1;
    const QString typed = input.textField();
    const QByteArray rest = input.rest();

    const rtl::SearchText want = expected(typed, hexadecimal);
    checkRead(typed, hexadecimal, want, "typed");
    if (want.result == Result::Ok) checkSearch(want.bytes, rest);

    // Round trips of the first bytes of the rest.
    const QByteArray bytes = rest.left(1 + (choices >> 1) % rtl::MaxSearchBytes);
    if (bytes.isEmpty()) return 0;
    QString hex;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool blank = (std::uint8_t(bytes[i]) ^ choices) & 0x40;
        if (i > 0 && blank) hex += u' ';
        const QString pair = QStringLiteral("%1").arg(std::uint8_t(bytes[i]), 2, 16, QLatin1Char('0'));
        hex += (std::uint8_t(bytes[i]) ^ choices) & 0x80 ? pair.toUpper() : pair;
    }
    checkRead(hex, true, {Result::Ok, bytes, -1}, "hexadecimal round trip");
    QString characters;
    for (char b : bytes) characters += ExpectedCp1252Char(std::uint8_t(b));
    checkRead(characters, false, {Result::Ok, bytes, -1}, "characters round trip");
    checkSearch(bytes, rest.mid(bytes.size()));
    return 0;
}
