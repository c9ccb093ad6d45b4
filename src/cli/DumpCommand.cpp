// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --dump`: the log's lines for a range, to standard output, with no window.
#include "cli/DumpCommand.h"

#include "cli/CommandFile.h"
#include "cli/CommandOutput.h"
#include "cli/RangeOptions.h"
#include "cli/OptionValues.h"
#include "cli/CommandLine.h"

#include "core/dump/DumpFormat.h"
#include "core/dump/DumpLine.h"
#include "core/dump/Dumper.h"
#include "core/file/OpenFile.h"
#include "core/work/Progress.h"
#include "rtl/Errors.h"
#include "rtl/UntypedFile.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Big writes: a dump to a file or a pipe costs little more than its line building.
constexpr std::size_t OutputBufferSize = 1 << 20;
// The most bytes one line takes in UTF-8 (three per character at worst), with its "\n".
constexpr std::size_t MaxLineBytes = 3 * MaxDumpLineLength + 1;

// The lines, turned into UTF-8 in a big buffer and written a buffer at a time.
class Utf8Output {
public:
    explicit Utf8Output(std::FILE* out) : out_(out), buffer_(OutputBufferSize) {}

    // `text` of `length` characters, the first `ascii` of them below 128
    // (a line's address, hexadecimal and blanks): those are copied in one
    // plain loop the compiler turns into vector moves.
    void put(const char16_t* text, int length, int ascii)
    {
        if (buffer_.size() - used_ < MaxLineBytes) flush();
        char* p = buffer_.data() + used_;
        copyAscii(text, p, ascii);
        p += ascii;
        for (int i = ascii; i < length; ++i) {
            const char16_t c = text[i];
            if (c < 0x80) [[likely]] {
                *p++ = char(c);
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            }
        }
        *p++ = '\n';
        used_ = std::size_t(p - buffer_.data());
    }

    void flush()
    {
        const bool written = std::fwrite(buffer_.data(), 1, used_, out_) == used_ && std::fflush(out_) == 0;
        used_ = 0;
        if (written) return;
        ThrowOutputError();
    }

private:
    // Characters below 128 to bytes, eight at a time where the processor
    // packs them: the compiler's own loop goes one byte at a time.
    static void copyAscii(const char16_t* from, char* to, int count)
    {
        int i = 0;
#ifdef __SSE2__
        for (; i + 8 <= count; i += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(chars, chars));
        }
#endif
        for (; i < count; ++i) to[i] = char(from[i]);
    }

    std::FILE* out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

// Lines of 16 bytes (the last one maybe fewer) as the log writes them, and
// when squeezing, every line equal to the one before it left out: the first
// one left out shows as "*", and a run that reaches the end shows its last
// line too, so that the reader sees where the dump ends.
class SqueezableText final : public DumpLines {
public:
    SqueezableText(Utf8Output& out, LineWriter writer, int digits, bool squeeze)
        : out_(out), writer_(writer), digits_(digits), squeeze_(squeeze)
    {
    }

    void line(std::int64_t address, const std::uint8_t* bytes, int count) override
    {
        if (squeeze_ && count == 16 && havePrevious_ && std::memcmp(previous_, bytes, 16) == 0) {
            ++hidden_;
            lastHidden_ = address;
            return;
        }
        endRun();
        write(address, bytes, count);
        havePrevious_ = count == 16;
        if (havePrevious_) std::memcpy(previous_, bytes, 16);
    }

    void zeroLines(std::int64_t address, std::int64_t lines) override
    {
        static constexpr std::uint8_t zeros[16] = {};
        line(address, zeros, 16);
        if (lines == 1) return;
        hidden_ += lines - 1;
        lastHidden_ = address + 16 * (lines - 1);
    }

    void finish()
    {
        // A run of one line at the end: that line itself says as much as a "*".
        if (hidden_ > 1) putStar();
        if (hidden_ > 0) write(lastHidden_, previous_, 16);
        hidden_ = 0;
    }

private:
    void endRun()
    {
        if (hidden_ > 0) putStar();
        hidden_ = 0;
    }
    void putStar() { out_.put(u"*", 1, 1); }
    void write(std::int64_t address, const std::uint8_t* bytes, int count)
    {
        char16_t text[MaxDumpLineLength];
        const int length = writer_(text, address, digits_, bytes, count, TheDisplayTable());
        out_.put(text, length, length - count); // only the characters' column may pass ASCII
    }

    Utf8Output& out_;
    LineWriter writer_;
    int digits_;
    bool squeeze_;
    std::uint8_t previous_[16] = {};
    bool havePrevious_ = false;
    std::int64_t hidden_ = 0;     // lines left out since the last one written
    std::int64_t lastHidden_ = 0; // the address of the last of them
};

} // namespace

int DumpOptions::run(std::FILE* out, std::FILE* err) const
{
    const DumpOptions& options = *this;
    rtl::UntypedFile file;
    if (!OpenForReading(file, options.file, err)) return 1;
    const std::int64_t size = file.size();
    const auto range = ReadRange(options.from, options.length, options.to, options.file, size, err);
    if (!range) return 2;
    const std::int64_t from = range->from, end = range->end;

    const DumpFormat format = options.words ? DumpFormat::Bits16 : DumpFormat::Bits8;
    const std::int64_t total = DumpedByteCount(format, from, end - from, size);
    Utf8Output output(out);
    SqueezableText lines(output, Describe(format).writer, AddressDigits(size), options.squeeze);
    try {
        try {
            if (total > 0) {
                NoProgress unwatched;
                // Squeezed, the whole lines inside a hole are zeros: they need no read.
                DumpRange(file, from, total, lines, unwatched, options.squeeze ? Holes::Skip : Holes::Read);
                lines.finish();
            }
            output.flush();
        } catch (const rtl::IoError& error) {
            output.flush(); // the lines before the failure, then why it stopped
            PrintError(err, error.message());
            return 1;
        }
    } catch (const OutputClosed&) {
        return 0;
    } catch (const OutputFailed& failure) {
        PrintError(err, QStringLiteral("the dump cannot be written: %1.").arg(QString::fromLocal8Bit(std::strerror(failure.error))));
        return 1;
    }
    return 0;
}

namespace {

const QCommandLineOption WordsOption{QStringLiteral("words"),
                                     QStringLiteral("With --dump: the 16-bit format, little-endian words.")};
const QCommandLineOption SqueezeOption{QStringLiteral("squeeze"),
                                       QStringLiteral("With --dump: a run of identical lines shows as its first line, "
                                                      "then \"*\"; the holes of a sparse file are not read. A run that "
                                                      "reaches the end shows its last line too.")};

std::optional<QString> readDump(const CommandInput& input, CommandLine& line)
{
    const QCommandLineParser& parser = input.parser;
    auto dump = std::make_shared<DumpOptions>();
    if (parser.isSet(StartOption()))
        if (auto refused = ReadHexValue(parser, StartOption(), dump->from)) return refused;
    if (input.file.isEmpty()) return QStringLiteral("--dump needs the FILE whose bytes it prints.");
    dump->file = input.file;
    if (auto refused = ReadRangeValues(parser, dump->length, dump->to)) return refused;
    dump->words = parser.isSet(WordsOption);
    dump->squeeze = parser.isSet(SqueezeOption);
    line.command = std::move(dump);
    return std::nullopt;
}

} // namespace

Command DumpCommand()
{
    return {QCommandLineOption{QStringLiteral("dump"),
                               QStringLiteral("Prints FILE's bytes as the dump shows them, one line of 16 bytes "
                                              "each, and exits. Without a range, the whole file.")},
            {StartOption(), LengthOption(), ToOption(), WordsOption, SqueezeOption},
            QStringLiteral("--dump [--from ADDR] [--length N | --to ADDR] [--words] [--squeeze]\n         FILE"),
            0,
            QString(), // checked once --from is read
            readDump};
}
