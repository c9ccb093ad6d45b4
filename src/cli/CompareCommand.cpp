// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --compare`: two files byte for byte, their differences as a patch, with no window.
#include "cli/CompareCommand.h"

#include "cli/CommandFile.h"
#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"
#include "cli/OptionValues.h"
#include "cli/RangeOptions.h"

#include "core/Texts.h"
#include "core/compare/Comparison.h"
#include "core/compare/PatchWriter.h"
#include "core/file/Address.h"
#include "core/work/Progress.h"
#include "rtl/Errors.h"
#include "rtl/TextConv.h"
#include "rtl/UntypedFile.h"

#include <QCommandLineParser>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Big writes: a patch of many small differences costs little more than its
// line building, into a file or a pipe.
constexpr std::size_t OutputBufferSize = 1 << 20;

// Gathers the patch's many small pieces and hands them to `out_` in blocks, in the order written.
// Nothing is written on destruction: what is still in the buffer reaches `out_` only through
// flush(), so run() calls it after the last line and again when a read fails midway.
class BufferedOutput final : public PatchOutput {
public:
    explicit BufferedOutput(std::FILE* out) : out_(out), buffer_(OutputBufferSize) {}

    void write(const char* text, std::size_t size) override
    {
        // Flushing first keeps each piece whole: with 1,048,570 of the 1,048,576 bytes used, a
        // piece of 10 empties the buffer and then lands at its start.
        if (buffer_.size() - used_ < size) flush();
        // A piece larger than the whole buffer has always passed the flush above, so the buffer is
        // empty here and writing directly keeps the order.
        if (size > buffer_.size()) return put(text, size);
        std::memcpy(buffer_.data() + used_, text, size);
        used_ += size;
    }

    void flush()
    {
        // The count goes to zero before the write, so that when put() throws, a later flush cannot
        // send the same bytes twice.
        const std::size_t size = std::exchange(used_, 0);
        put(buffer_.data(), size);
    }

private:
    void put(const char* text, std::size_t size)
    {
        // The fflush makes a full disk or a closed pipe show here rather than at exit. It is
        // skipped after a short fwrite, so ThrowOutputError reads the errno of the call that
        // failed.
        if (std::fwrite(text, 1, size, out_) != size || std::fflush(out_) != 0) ThrowOutputError();
    }

    std::FILE* out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

// --quiet: the first differing byte tells it all.
class FirstDifference final : public DifferenceSink {
public:
    void differing(std::int64_t, const std::uint8_t*, const std::uint8_t*, std::size_t) override { found = true; }
    void rangeEnds(const Difference&) override {}
    // Turns false once a difference is reported, which lets the comparison end without reading the
    // rest.
    bool wantsMore() const override { return !found; }
    bool found = false;
};

// How many bytes --length or --to ask for from `from`, before the files'
// ends clip them; -1 for the rest. A number past every address the file can
// have is the rest, as ReadRange reads it.
std::int64_t askedCount(const CompareOptions& options, std::int64_t size, std::int64_t from)
{
    // Gives nothing only for digits that are no address at all. A number that is one but lies past
    // the end is still returned, as the count is clipped later.
    const auto number = [size](const QString& digits) -> std::optional<std::int64_t> {
        const CheckedAddress checked = CheckAddress(digits, size, EndIncluded::Yes);
        if (checked.verdict == CheckedAddress::Verdict::NotAnAddress) return std::nullopt;
        return checked.address;
    };
    if (!options.length.isEmpty()) return number(options.length).value_or(-1);
    // `to` is inclusive, hence the 1: from 0x10 to 0x1F is 0x1F - 0x10 + 1 = 16 bytes.
    if (!options.to.isEmpty())
        if (const auto last = number(options.to)) return *last - from + 1;
    return -1;
}

int exitCodeOf(const CompareRequest& request, const CompareTotals& totals)
{
    // Sizes count even when every compared byte matches: a file of 100 bytes against the same 100
    // with 20 more gives 1.
    return request.sizesDiffer() || totals.ranges > 0 ? 1 : 0;
}

} // namespace

int CompareOptions::run(std::FILE* out, std::FILE* err) const
{
    rtl::UntypedFile mine, theirs;
    if (!OpenForReading(mine, file, err) || !OpenForReading(theirs, other, err)) return 2;
    // Tested before the range and --other-from are looked at, so naming one file twice gives 0
    // whatever they say.
    if (SameFile(mine, theirs)) {
        PrintError(err, QStringLiteral("\"%1\" and \"%2\" are one file: there is nothing to compare.").arg(file, other));
        return 0;
    }
    CompareRequest request{mine.size(), theirs.size(), 0, 0, -1};
    const auto range = ReadRange(from, length, to, file, request.size, err);
    if (!range) return 2;
    // Only the start is taken from `range`; its end is left aside, since the request carries the
    // count as asked, from askedCount.
    request.from = range->from;
    request.count = askedCount(*this, request.size, request.from);
    if (!otherFrom.isEmpty()) {
        const CheckedAddress start = CheckAddress(otherFrom, request.otherSize, EndIncluded::Yes);
        // Stricter than askedCount: a start must lie inside OTHER, while a count may run past the
        // end.
        if (start.verdict != CheckedAddress::Verdict::Inside) {
            PrintError(err, QStringLiteral("--other-from %1 lies past the end of \"%2\" (%3).")
                                .arg(BothBasesText(otherFrom, rtl::HexToUInt64(otherFrom)), other,
                                     CountText(request.otherSize, QStringLiteral("byte"), QStringLiteral("bytes"))));
            return 2;
        }
        request.otherFrom = start.address;
    }

    NoProgress unwatched;
    if (output == Output::Quiet) {
        // Placed after the range checks, so a range that is refused still gives 2 even when the
        // sizes differ.
        if (request.sizesDiffer()) return 1; // known without a read
        FirstDifference first;
        try {
            Compare(mine, theirs, request.span(), first, unwatched);
        } catch (const rtl::IoError& error) {
            PrintError(err, error.message());
            return 2;
        }
        return first.found ? 1 : 0;
    }

    BufferedOutput patch(out);
    // Declared outside the try blocks so that the handlers can tell a finished comparison, where
    // only the last flush failed, from one cut short.
    std::optional<CompareTotals> totals;
    // Two levels, because the inner handler flushes and that flush can throw too: a handler beside
    // it in the same try would not catch it.
    try {
        try {
            totals = WritePatch(mine, theirs, request, patch, unwatched, output == Output::Patch);
            patch.flush();
        } catch (const rtl::IoError& error) {
            patch.flush(); // the lines before the failure, then why it stopped
            PrintError(err, error.message());
            return 2;
        }
    } catch (const OutputClosed&) {
        // Before the end only a full buffer goes out: by then they differed.
        return totals ? exitCodeOf(request, *totals) : 1;
    } catch (const OutputFailed& failure) {
        PrintError(err, QStringLiteral("the comparison cannot be written: %1.")
                            .arg(QString::fromLocal8Bit(std::strerror(failure.error))));
        return 2;
    }
    // Every path that leaves `totals` empty has returned by now, so it can be read without a test.
    return exitCodeOf(request, *totals);
}

namespace {

const QCommandLineOption OtherStartOption{QStringLiteral("other-from"),
                                          QStringLiteral("With --compare: the first byte of OTHER compared, against "
                                                         "FILE's first (hexadecimal); 0 when not given."),
                                          QStringLiteral("ADDR")};
const QCommandLineOption QuietOption{QStringLiteral("quiet"),
                                     QStringLiteral("With --compare: prints nothing and stops at the first "
                                                    "difference: the exit status alone tells.")};
const QCommandLineOption SummaryOption{QStringLiteral("summary"),
                                       QStringLiteral("With --compare: prints only the notes (the lines after "
                                                      "\"#\"): the sizes, where OTHER starts, how much differs.")};

// Returns the refusal's text, or nothing when all is well. `line.command` is set last, so a
// refusal leaves `line` as it was.
std::optional<QString> readCompare(const CommandInput& input, CommandLine& line)
{
    const QCommandLineParser& parser = input.parser;
    auto compare = std::make_shared<CompareOptions>();
    if (parser.isSet(StartOption()))
        if (auto refused = ReadHexValue(parser, StartOption(), compare->from)) return refused;
    if (auto refused = ReadRangeValues(parser, compare->length, compare->to)) return refused;
    if (parser.isSet(OtherStartOption))
        if (auto refused = ReadHexValue(parser, OtherStartOption, compare->otherFrom)) return refused;
    // Both options set the one `output` field, so without this refusal the later assignment would
    // silently win.
    if (parser.isSet(QuietOption) && parser.isSet(SummaryOption))
        return QStringLiteral("--quiet and --summary cannot be given together.");
    if (parser.isSet(QuietOption)) compare->output = CompareOptions::Output::Quiet;
    if (parser.isSet(SummaryOption)) compare->output = CompareOptions::Output::Summary;
    if (input.files.size() < 2) return QStringLiteral("--compare needs the FILE and the OTHER file to compare it with.");
    if (input.files.size() > 2)
        return QStringLiteral("--compare compares two files, FILE and OTHER; %1 were given.").arg(input.files.size());
    // The two count checks above leave exactly two names, and their order matters: the patch turns
    // the first into the second.
    compare->file = input.files[0];
    compare->other = input.files[1];
    line.command = std::move(compare);
    return std::nullopt;
}

} // namespace

Command CompareCommand()
{
    Command command{QCommandLineOption{QStringLiteral("compare"),
                                       QStringLiteral("Compares FILE with OTHER byte for byte and prints each range "
                                                      "that differs as a patch that --apply reads, lines of at most "
                                                      "16 bytes, \"ADDR  OLD  ->  NEW\", and notes after \"#\"; "
                                                      "exits 0 when they are the same, 1 when they differ, 2 on "
                                                      "trouble.")},
                    {StartOption(), LengthOption(), ToOption(), OtherStartOption, QuietOption, SummaryOption},
                    QStringLiteral("--compare [--from ADDR] [--length N | --to ADDR] [--other-from ADDR]\n"
                                   "         [--quiet | --summary] FILE OTHER"),
                    0,
                    QString(),
                    readCompare};
    // Goes with readCompare, which takes its names from `input.files` and checks their number
    // itself.
    command.manyFiles = true;
    return command;
}
