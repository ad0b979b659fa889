#include "console/TerminalText.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {
constexpr std::size_t kChunkSize = 4096; // what the runner reads at a time

// A read_flash backup as esptool 2.x prints it, one update every 4 KiB read, each erased by backspaces,
// with no line break, until the text is the size asked.
std::string backupProgressFlood(std::size_t size) {
    std::string flood;
    for (long long bytesRead = 4096; flood.size() < size; bytesRead += 4096) {
        const std::size_t percent = 100 * flood.size() / size;
        const std::string update = std::to_string(bytesRead) + " (" + std::to_string(percent) + " %)";
        flood += update + std::string(update.size(), '\b');
    }
    return flood;
}

// A tool that prints dots without a line break: the longest line there can be.
std::string lineWithoutBreakFlood(std::size_t size) {
    return std::string(size, '.');
}

// Feeds the whole text in runner-sized chunks. Time per chunk that stays flat as the text grows shows that a
// feed costs in proportion to its chunk, not to what came before.
void feedInChunks(benchmark::State& state, const std::string& text) {
    const std::string_view bytes = text;
    for (auto _ : state) {
        TerminalText terminal;
        for (std::size_t start = 0; start < bytes.size(); start += kChunkSize)
            benchmark::DoNotOptimize(terminal.feed(bytes.substr(start, kChunkSize)));
        benchmark::DoNotOptimize(terminal.finish());
    }
    const auto chunks = static_cast<double>((bytes.size() + kChunkSize - 1) / kChunkSize);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["per_chunk"] =
        benchmark::Counter(chunks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BackupProgressFlood(benchmark::State& state) {
    feedInChunks(state, backupProgressFlood(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_BackupProgressFlood)->RangeMultiplier(4)->Range(1 << 20, 1 << 24)->Unit(benchmark::kMillisecond);

void BM_LineWithoutBreakFlood(benchmark::State& state) {
    feedInChunks(state, lineWithoutBreakFlood(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LineWithoutBreakFlood)->RangeMultiplier(4)->Range(1 << 20, 1 << 24)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
