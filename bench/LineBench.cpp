// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/dump/DumpFormat.h"
#include "core/dump/DumpLine.h"

#include <benchmark/benchmark.h>

namespace {

// A full line: 16 bytes spread over the byte range (00, 11, ... FF).
struct LineInput {
    LineInput()
    {
        // The last byte is 15 * 17 = 255, so no value wraps.
        for (int i = 0; i < 16; ++i) bytes[i] = std::uint8_t(i * 17);
    }

    const DisplayTable table = MakeDisplayTable();
    std::uint8_t bytes[16];
};

} // namespace

static void BM_BuildLine(benchmark::State& state, DumpFormat format)
{
    const LineWriter writer = Describe(format).writer;
    const LineInput input;
    std::int32_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildLine(writer, address, input.bytes, 16, input.table));
        address += 16;
    }
    // Counts input bytes, 16 a line, not the characters produced.
    state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK_CAPTURE(BM_BuildLine, Bits8, DumpFormat::Bits8);
BENCHMARK_CAPTURE(BM_BuildLine, Bits16, DumpFormat::Bits16);

static void BM_WriteLine8(benchmark::State& state)
{
    const LineInput input;
    char16_t line[MaxDumpLineLength];
    std::int32_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteLine8(line, address, 8, input.bytes, 16, input.table));
        // DoNotOptimize above covers just the returned value; this barrier is for the characters
        // stored in the buffer.
        benchmark::ClobberMemory();
        address += 16;
    }
    state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK(BM_WriteLine8);

BENCHMARK_MAIN();
