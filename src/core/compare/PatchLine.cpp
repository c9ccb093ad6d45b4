// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/PatchLine.h"

#include "core/Texts.h"
#include "core/file/WriteRecorder.h"

#include <algorithm>
#include <limits>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

char* putBytes(char* out, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) *out++ = ' ';
        *out++ = HexDigits[bytes[i] >> 4];
        *out++ = HexDigits[bytes[i] & 0xF];
    }
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of `text` between blanks, one at a time.
class Words {
public:
    explicit Words(QByteArrayView text) : text_(text) {}
    bool next(QByteArrayView& word)
    {
        while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
        if (at_ == text_.size()) return false;
        const qsizetype start = at_;
        while (at_ < text_.size() && !isBlank(text_[at_])) ++at_;
        word = text_.sliced(start, at_ - start);
        return true;
    }

private:
    QByteArrayView text_;
    qsizetype at_ = 0;
};

// A word of the patch as a message quotes it: printable, and short, since
// the line may be anything but a patch.
QString quoted(QByteArrayView word)
{
    QString shown;
    for (qsizetype i = 0; i < word.size() && i < 32; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7F)
            shown += QChar(c);
        else
            shown += QStringLiteral("\\x") + QString::number(c, 16).rightJustified(2, u'0').toUpper();
    }
    if (word.size() > 32) shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

// The hexadecimal pairs of the words left in `words` into `bytes`; false,
// with why, when a word is not pairs or they are more than a write holds.
bool readPairs(Words& words, QByteArray& bytes, QString& why)
{
    QByteArrayView word;
    while (words.next(word)) {
        bool pairs = word.size() % 2 == 0;
        for (qsizetype i = 0; pairs && i < word.size(); ++i) pairs = hexValue(word[i]) >= 0;
        if (!pairs) {
            why = QStringLiteral("%1 is not pairs of hexadecimal digits").arg(quoted(word));
            return false;
        }
        if (bytes.size() + word.size() / 2 > WriteRecord::MaxBytes) {
            why = QStringLiteral("it holds more than %1 bytes on one side, more than one write holds")
                      .arg(WriteRecord::MaxBytes);
            return false;
        }
        for (qsizetype i = 0; i < word.size(); i += 2)
            bytes += char(hexValue(word[i]) << 4 | hexValue(word[i + 1]));
    }
    return true;
}

std::optional<std::int64_t> readAddress(QByteArrayView word)
{
    if (word.isEmpty() || word.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : word) {
        const int digit = hexValue(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | std::uint64_t(digit);
    }
    if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::int64_t(value);
}

} // namespace

std::size_t WritePatchLine(char* out, std::int64_t address, int digits, const std::uint8_t* before,
                           const std::uint8_t* after, std::size_t count)
{
    char* const start = out;
    int width = 1;
    while (width < 16 && (std::uint64_t(address) >> (4 * width)) != 0) ++width;
    width = std::max(width, digits);
    for (int i = width - 1; i >= 0; --i) *out++ = HexDigits[(std::uint64_t(address) >> (4 * i)) & 0xF];
    *out++ = ' ';
    *out++ = ' ';
    out = putBytes(out, before, count);
    for (char c : {' ', ' ', '-', '>', ' ', ' '}) *out++ = c;
    out = putBytes(out, after, count);
    *out++ = '\n';
    return std::size_t(out - start);
}

QByteArray PatchLineText(const PatchLine& line, int digits)
{
    const auto count = std::size_t(std::min(line.before.size(), line.after.size()));
    QByteArray text(qsizetype(PatchLineRoom(count)), Qt::Uninitialized);
    text.truncate(qsizetype(WritePatchLine(text.data(), line.address, digits,
                                           reinterpret_cast<const std::uint8_t*>(line.before.constData()),
                                           reinterpret_cast<const std::uint8_t*>(line.after.constData()), count)));
    return text;
}

PatchLineKind ParsePatchLine(QByteArrayView text, PatchLine& line, QString& why)
{
    qsizetype first = 0;
    while (first < text.size() && isBlank(text[first])) ++first;
    if (first == text.size() || text[first] == '#') return PatchLineKind::Skipped;

    const qsizetype arrow = text.indexOf(QByteArrayView("->"));
    if (arrow < 0) {
        why = QStringLiteral("it is neither a note (\"#\") nor a line of bytes (\"ADDR  OLD  ->  NEW\")");
        return PatchLineKind::Bad;
    }
    Words before(text.first(arrow));
    Words after(text.sliced(arrow + 2));
    QByteArrayView word;
    if (!before.next(word)) {
        why = QStringLiteral("it has no address before \"->\"");
        return PatchLineKind::Bad;
    }
    const auto address = readAddress(word);
    if (!address) {
        why = QStringLiteral("%1 is not a hexadecimal address").arg(quoted(word));
        return PatchLineKind::Bad;
    }
    line = PatchLine{*address, {}, {}};
    if (!readPairs(before, line.before, why) || !readPairs(after, line.after, why)) return PatchLineKind::Bad;
    if (line.before.isEmpty() || line.after.isEmpty()) {
        why = QStringLiteral("it has no byte %1 \"->\"").arg(line.before.isEmpty() ? QStringLiteral("before") : QStringLiteral("after"));
        return PatchLineKind::Bad;
    }
    if (line.before.size() != line.after.size()) {
        why = QStringLiteral("it has %1 before \"->\" and %2 after: a patch replaces bytes with as many")
                  .arg(CountText(line.before.size(), QStringLiteral("byte"), QStringLiteral("bytes")))
                  .arg(line.after.size());
        return PatchLineKind::Bad;
    }
    if (*address > std::numeric_limits<std::int64_t>::max() - line.before.size()) {
        why = QStringLiteral("its bytes run past the largest address a file can have");
        return PatchLineKind::Bad;
    }
    return PatchLineKind::Bytes;
}
