// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace rtl {

class FileReader;

// The longest byte sequence Find looks for.
inline constexpr int MaxSearchBytes = 256;

// A byte sequence of 1 to MaxSearchBytes bytes to look for, compiled once.
// With `ignoreCase`, the letters A-Z and a-z match either case; every other
// byte, accented letters included, matches only itself.
class ByteSearcher {
public:
    ByteSearcher(const QByteArray& pattern, bool ignoreCase);

    int length() const { return length_; }
    // Whether every byte of the pattern is zero (case cannot matter then).
    bool allZero() const;

    // The offset of the first match that lies wholly in [data, data + size),
    // or -1.
    //
    // Two bytes of the pattern are compared with 16 positions at a time, and
    // only the positions where both agree are checked in full: on most data
    // that is as fast as memory can be read. The second byte is one that
    // differs from the first, so that a run of one byte in the data does not
    // turn every position into a candidate; a pattern and data built to agree
    // on both bytes everywhere cost up to length() comparisons a position.
    std::ptrdiff_t find(const std::uint8_t* data, std::size_t size) const;

private:
    bool matchesAt(const std::uint8_t* at) const;

    int length_ = 0;
    bool ignoreCase_ = false;
    int second_ = 0; // index of the second byte compared
    // Each byte of the data, OR-ed with its mask, must equal the target: a
    // letter's mask is 20h when case is ignored, which makes both cases the
    // lower one.
    std::array<std::uint8_t, MaxSearchBytes> folded_{};
    std::array<std::uint8_t, MaxSearchBytes> masks_{};
};

// The bytes each read of SearchFile takes: large enough that a read costs
// little next to searching it, small enough to stay in the processor's cache.
inline constexpr std::int32_t SearchBlockBytes = 1 << 20;

// Looks for the pattern in the file from `from` up to `end`, not included,
// reading large blocks at explicit positions: the file's position and its
// read-ahead stay as they are. A read is checked as every read of the file
// is (the file still the one opened, no byte missing), so a file shortened,
// replaced or deleted meanwhile throws the same errors as a dump.
//
// The holes of a sparse file hold only zero bytes, so a pattern with any
// other byte skips them (SEEK_DATA, SEEK_HOLE) and reads only the data and
// the bytes within its length of it: a match may straddle a hole's edge. A
// file system that answers SEEK_DATA and SEEK_HOLE against itself costs
// more reads, but never hides a match nor keeps the search from ending.
//
// After each block, `carryOn(bytesSearched)` runs; when it returns false the
// search stops there. The memory taken is one block, whatever the range.
// `blockBytes`, 1 or more, is the size of a block; a pattern longer than a
// block is found too, as the bytes kept from one read to the next are the
// pattern's length less one, not a block.
struct FileSearchResult {
    enum class Outcome { Found, NotFound, Stopped };
    Outcome outcome = Outcome::NotFound;
    std::int64_t position = 0; // of the match, when found
};

FileSearchResult SearchFile(FileReader& file, std::int64_t from, std::int64_t end, const ByteSearcher& searcher,
                            const std::function<bool(std::int64_t bytesSearched)>& carryOn,
                            std::int32_t blockBytes = SearchBlockBytes);

} // namespace rtl
