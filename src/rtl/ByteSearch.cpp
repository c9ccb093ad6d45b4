// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/ByteSearch.h"

#include "rtl/UntypedFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtl {

namespace {

bool isAsciiLetter(std::uint8_t b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

} // namespace

ByteSearcher::ByteSearcher(const QByteArray& pattern, bool ignoreCase)
    : length_(int(std::clamp<qsizetype>(pattern.size(), 1, MaxSearchBytes))), ignoreCase_(ignoreCase)
{
    Q_ASSERT(pattern.size() >= 1 && pattern.size() <= MaxSearchBytes);
    for (int k = 0; k < length_ && k < pattern.size(); ++k) {
        const auto b = std::uint8_t(pattern[k]);
        const bool folds = ignoreCase && isAsciiLetter(b);
        masks_[std::size_t(k)] = folds ? 0x20 : 0x00;
        folded_[std::size_t(k)] = folds ? std::uint8_t(b | 0x20) : b;
    }
    second_ = length_ - 1;
    for (int k = length_ - 1; k > 0; --k) {
        if (folded_[std::size_t(k)] != folded_[0] || masks_[std::size_t(k)] != masks_[0]) {
            second_ = k;
            break;
        }
    }
}

bool ByteSearcher::allZero() const
{
    for (int k = 0; k < length_; ++k)
        if (folded_[std::size_t(k)] != 0 || masks_[std::size_t(k)] != 0) return false;
    return true;
}

bool ByteSearcher::matchesAt(const std::uint8_t* at) const
{
    if (!ignoreCase_) return std::memcmp(at, folded_.data(), std::size_t(length_)) == 0;
    for (int k = 0; k < length_; ++k)
        if (std::uint8_t(at[k] | masks_[std::size_t(k)]) != folded_[std::size_t(k)]) return false;
    return true;
}

std::ptrdiff_t ByteSearcher::find(const std::uint8_t* data, std::size_t size) const
{
    const auto m = std::size_t(length_);
    if (size < m) return -1;
    const std::size_t candidates = size - m + 1; // positions where a match fits
    const std::uint8_t target0 = folded_[0];
    const std::uint8_t mask0 = masks_[0];
    const std::uint8_t target1 = folded_[std::size_t(second_)];
    const std::uint8_t mask1 = masks_[std::size_t(second_)];
    const std::uint8_t* const data1 = data + second_;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i want0 = _mm_set1_epi8(char(target0));
    const __m128i fold0 = _mm_set1_epi8(char(mask0));
    const __m128i want1 = _mm_set1_epi8(char(target1));
    const __m128i fold1 = _mm_set1_epi8(char(mask1));
    const auto agree = [&](std::size_t at) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), fold0);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data1 + at)), fold1);
        return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, want0), _mm_cmpeq_epi8(b, want1))));
    };
    // 32 positions a round; every load stays inside the data, since the
    // second byte of the last candidate is at most the data's last byte.
    for (; i + 32 <= candidates; i += 32) {
        std::uint32_t bits = agree(i) | agree(i + 16) << 16;
        while (bits != 0) {
            const std::size_t at = i + std::size_t(__builtin_ctz(bits));
            if (matchesAt(data + at)) return std::ptrdiff_t(at);
            bits &= bits - 1;
        }
    }
#endif
    for (; i < candidates; ++i) {
        if (std::uint8_t(data[i] | mask0) == target0 && std::uint8_t(data1[i] | mask1) == target1
            && matchesAt(data + i))
            return std::ptrdiff_t(i);
    }
    return -1;
}

FileSearchResult SearchFile(FileReader& file, std::int64_t from, std::int64_t end, const ByteSearcher& searcher,
                            const std::function<bool(std::int64_t bytesSearched)>& carryOn,
                            std::int32_t blockBytes)
{
    using Outcome = FileSearchResult::Outcome;
    Q_ASSERT(blockBytes > 0);
    blockBytes = std::max<std::int32_t>(blockBytes, 1); // a block of none would never move on
    const int overlap = searcher.length() - 1; // a match may start in one block and end in the next
    if (from < 0 || end - from < searcher.length()) return {Outcome::NotFound, 0};
    // The holes of a sparse file hold only zero bytes: a pattern with any
    // other byte needs at least one byte of data, so only the bytes within
    // `overlap` of some data are read.
    const bool skipHoles = !searcher.allZero();

    std::vector<std::uint8_t> buffer(std::size_t(blockBytes) + std::size_t(overlap));
    std::int64_t next = from; // the first byte not read yet
    std::size_t kept = 0;     // bytes before `next` still at the buffer's start
    while (next < end) {
        std::int64_t readEnd = end;
        if (skipHoles) {
            const std::int64_t data = file.dataFrom(std::max<std::int64_t>(next - overlap, 0));
            if (data < 0 || data - overlap >= end) {
                // Only zeros are left. Their last byte is read all the same,
                // so that a file cut or replaced meanwhile fails as a dump does.
                std::uint8_t last = 0;
                file.readAt(end - 1, &last, 1);
                break;
            }
            if (data - overlap > next) {
                // No match can hold a byte of the hole before it.
                next = data - overlap;
                kept = 0;
                if (!carryOn(next - from)) return {Outcome::Stopped, 0};
            }
            readEnd = std::min(end, file.dataEnd(std::max(data, next)) + overlap);
            // Each read moves on, whatever the file system said: a file cut
            // meanwhile then fails as a dump does, rather than stalls.
            if (readEnd <= next) readEnd = end;
        }
        const auto count = std::int32_t(std::min<std::int64_t>(blockBytes, readEnd - next));
        file.readAt(next, buffer.data() + kept, count);
        const std::size_t held = kept + std::size_t(count);
        const std::int64_t heldFrom = next - std::int64_t(kept);
        next += count;
        const std::ptrdiff_t at = searcher.find(buffer.data(), held);
        if (at >= 0) return {Outcome::Found, heldFrom + at};
        kept = std::min(std::size_t(overlap), held);
        std::memmove(buffer.data(), buffer.data() + held - kept, kept);
        if (next < end && !carryOn(next - from)) return {Outcome::Stopped, 0};
    }
    return {Outcome::NotFound, 0};
}

} // namespace rtl
