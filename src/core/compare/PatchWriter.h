// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/Comparison.h"
#include "core/compare/PatchNotes.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class Progress;
namespace rtl {
class FileReader;
}

// Where a patch's text goes as it is made: standard output, a file chosen
// in the window. The text is ASCII.
class PatchOutput {
public:
    virtual ~PatchOutput() = default;
    // The next `size` characters; a failure is whatever the output throws.
    virtual void write(const char* text, std::size_t size) = 0;
};

// A comparison's differences as the lines of a patch (PatchLine.h): each
// range in lines of at most LineBytes bytes from its first address, the old
// (open) file's bytes, then the new (other) one's. It holds one line at a
// time, so that any number of differences takes the same room.
class PatchWriter final : public DifferenceSink {
public:
    static constexpr int LineBytes = 16;

    // Addresses with `addressDigits` digits: the old file's (AddressDigits
    // of its size). Without `lines`, only the notes are written.
    PatchWriter(PatchOutput& out, int addressDigits, bool lines = true);

    // A note: "# " and `text` on a line of its own.
    void note(const QString& text);

    void differing(std::int64_t address, const std::uint8_t* mine, const std::uint8_t* theirs,
                   std::size_t count) override;
    void rangeEnds(const Difference& range) override;

private:
    void endLine();

    PatchOutput& out_;
    int digits_;
    bool lines_;
    std::int64_t lineAddress_ = 0;
    int held_ = 0; // the bytes of the line not yet written
    std::uint8_t mine_[LineBytes] = {};
    std::uint8_t theirs_[LineBytes] = {};
};

// The patch that makes the old file `mine` into the new one `theirs` over
// what `request` asks (its sizes those of the two files), to `out`: the
// notes on the sizes and on where the new one starts, the lines of bytes
// (without `lines`, none), then the summary. Returns the comparison's
// totals; a stop asked through `progress` ends it with a summary that says
// so. A failed read throws the file's error; a failed output, what `out`
// throws.
CompareTotals WritePatch(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareRequest& request,
                         PatchOutput& out, Progress& progress, bool lines = true);
