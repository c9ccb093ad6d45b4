// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/map/CellReader.h"

#include "rtl/UntypedFile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::int64_t ReadBlock = 1 << 20;
constexpr std::int64_t SamplePiece = 4096;

struct Extent {
    std::int64_t from;
    std::int64_t to;
};

// The data of the cell, as the file system tells it apart from the holes.
std::vector<Extent> dataExtents(rtl::FileReader& file, std::int64_t start, std::int64_t end)
{
    std::vector<Extent> extents;
    for (std::int64_t at = start; at < end;) {
        const std::int64_t data = file.dataFrom(at);
        if (data < 0 || data >= end) break;
        const std::int64_t dataEnd = std::min(file.dataEnd(data), end);
        extents.push_back({data, dataEnd});
        at = dataEnd;
    }
    return extents;
}

} // namespace

CellFigure ReadCell(rtl::FileReader& file, std::int64_t start, std::int64_t end, std::int64_t sampleBytes,
                    const std::atomic<bool>& stop, std::atomic<std::int64_t>& bytesRead,
                    std::vector<std::uint8_t>& buffer)
{
    const std::vector<Extent> extents = dataExtents(file, start, end);
    if (extents.empty()) return {CellClass::Hole, 0, true};
    std::int64_t dataBytes = 0;
    for (const Extent& e : extents) dataBytes += e.to - e.from;
    const std::int64_t holeBytes = (end - start) - dataBytes;

    ByteCounts counts;
    const bool sampled = sampleBytes > 0 && sampleBytes < dataBytes;
    const auto needed = std::size_t(std::min(sampled ? SamplePiece : ReadBlock, dataBytes));
    if (buffer.size() < needed) buffer.resize(needed);
    const auto readCounted = [&](std::int64_t at, std::int64_t size) {
        file.readAt(at, buffer.data(), std::int32_t(size));
        counts.add(buffer.data(), std::size_t(size));
        bytesRead += size;
    };

    if (sampled) {
        // Pieces spread evenly over the data, the first at its start and the last at its end.
        const std::int64_t pieces = std::max<std::int64_t>(1, sampleBytes / SamplePiece);
        const std::int64_t piece = std::min(SamplePiece, sampleBytes);
        for (std::int64_t k = 0; k < pieces && !stop; ++k) {
            std::int64_t offset = pieces == 1 ? 0 : k * (dataBytes - piece) / (pieces - 1);
            for (const Extent& e : extents) {
                if (offset < e.to - e.from) {
                    readCounted(e.from + offset, std::min(piece, e.to - e.from - offset));
                    break;
                }
                offset -= e.to - e.from;
            }
        }
        // The holes weigh in the sample as much as in the cell.
        counts.addZeros(std::uint64_t(double(holeBytes) * double(counts.total) / double(dataBytes)));
    } else {
        for (const Extent& e : extents)
            for (std::int64_t at = e.from; at < e.to && !stop; at += ReadBlock) readCounted(at, std::min(ReadBlock, e.to - at));
        counts.addZeros(std::uint64_t(holeBytes));
    }
    if (stop) return {};
    return {ClassOf(counts), float(EntropyBits(counts)), !sampled};
}
