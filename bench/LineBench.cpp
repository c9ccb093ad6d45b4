#include "app/dump/DumpLine.h"

#include <benchmark/benchmark.h>

static void BM_BuildLine8(benchmark::State& state)
{
    const DisplayTable table = MakeDisplayTable();
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = std::uint8_t(i * 17);
    std::int32_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildLine(WriteLine8, address, bytes, 16, table));
        address += 16;
    }
    state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK(BM_BuildLine8);

static void BM_BuildLine16(benchmark::State& state)
{
    const DisplayTable table = MakeDisplayTable();
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = std::uint8_t(i * 17);
    std::int32_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildLine(WriteLine16, address, bytes, 16, table));
        address += 16;
    }
    state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK(BM_BuildLine16);

static void BM_WriteLine8(benchmark::State& state)
{
    const DisplayTable table = MakeDisplayTable();
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = std::uint8_t(i * 17);
    char16_t line[MaxDumpLineLength];
    std::int32_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteLine8(line, address, bytes, 16, table));
        benchmark::ClobberMemory();
        address += 16;
    }
    state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK(BM_WriteLine8);

BENCHMARK_MAIN();
