// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/OtherLines.h"

#include "core/dump/LineSink.h"

#include <algorithm>

namespace {

// The other file's bytes read at a time: a dump's own block.
constexpr std::int64_t BlockBytes = DumpReadBlockSize;

} // namespace

void OtherLines::follow(std::int64_t address, const std::uint8_t* bytes, int count, DumpFormat format, int digits,
                        LineSink& sink)
{
    const CompareSpan& span = comparison_.span;
    const std::int64_t from = std::max(address, span.from);
    const std::int64_t to = std::min(address + count, span.end());
    if (from >= to) return;
    const int first = int(from - address), end = int(to - address);
    std::uint8_t line[16];
    std::copy_n(theirs(span.theirs(from), end - first), end - first, line + first);
    if (std::equal(bytes + first, bytes + end, line + first)) return;
    sink.keep(Describe(format).otherWriter(sink.room(), digits, bytes, line, count, first, end, TheDisplayTable()));
}

const std::uint8_t* OtherLines::theirs(std::int64_t at, int count)
{
    const auto held = std::int64_t(block_.size());
    if (at < blockStart_ || at + count > blockStart_ + held) {
        // The block from here to as far as the span reaches in the other file.
        const std::int64_t spanEnd = comparison_.span.theirs(comparison_.span.end());
        const std::int64_t n = std::max<std::int64_t>(count, std::min(BlockBytes, spanEnd - at));
        rtl::FileReader& file = comparison_.files->theirs();
        blockStart_ = at;
        block_.resize(std::size_t(n));
        try {
            for (std::int64_t done = 0; done < n;)
                done += file.readSomeAt(at + done, block_.data() + done, std::int32_t(n - done));
        } catch (...) {
            block_.clear(); // never taken for the bytes it failed to hold
            throw;
        }
    }
    return block_.data() + (at - blockStart_);
}
