// The command runner's figures: how fast output crosses from a child to the UI thread, how late it arrives
// from an idle child, and what an idle child costs while the runner waits for it.
#include "platform/CommandLine.h"
#include "platform/Process.h"
#include "platform/Thread.h"
#include "runner/ShellCommandRunner.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int32_t kBufferSize = TShellCommandRunner::kDefaultBufferSize;
const std::string kThroughputBytes = std::to_string(64 << 20);

std::string program(const char* directory, const char* name) {
    return std::string(directory) + '/' + name;
}

std::string writeBytesLine() {
    return joinCommandLine(program(FLASHDOCK_HELPER_DIR, "write_bytes"), {kThroughputBytes});
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// One run as the application makes it: a worker thread whose calls the Qt event loop serves on this thread.
template <class Handler> void runThroughWorker(const std::string& commandLine, Handler onChunk) {
    QEventLoop loop;
    auto* worker = new TShellCommandRunnerThread; // frees itself once its run is over
    worker->SetCommandLine(commandLine);
    worker->OnOutputChunk = [&](const char* chunk, int32_t count) {
        onChunk(chunk, count);
        if (count == 0)
            loop.quit();
    };
    worker->Start();
    loop.exec();
}

double directMegabytesPerSecond = 0;

void setThroughput(benchmark::State& state, double bytes, double elapsed) {
    state.counters["MB/s"] = bytes / 1e6 / elapsed;
}

void PipeReadDirectly(benchmark::State& state) {
    std::vector<char> buffer(kBufferSize);
    double bytes = 0;
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        TProcess process;
        process.CommandLine = writeBytesLine();
        process.Execute();
        for (int32_t n = process.Read(buffer.data(), kBufferSize); n > 0; n = process.Read(buffer.data(), kBufferSize))
            bytes += n;
        while (process.Running())
            std::this_thread::yield();
        elapsed += Clock::now() - start;
    }
    setThroughput(state, bytes, seconds(elapsed));
    directMegabytesPerSecond = state.counters["MB/s"];
}
BENCHMARK(PipeReadDirectly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void HandOverThroughWorker(benchmark::State& state) {
    double bytes = 0;
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        runThroughWorker(writeBytesLine(), [&bytes](const char*, int32_t count) { bytes += count; });
        elapsed += Clock::now() - start;
    }
    setThroughput(state, bytes, seconds(elapsed));
    if (directMegabytesPerSecond > 0)
        state.counters["of_direct"] = state.counters["MB/s"] / directMegabytesPerSecond;
}
BENCHMARK(HandOverThroughWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// 100 lines from a child idle between them; the interval is no multiple of the runner's 50 ms poll, so the
// lines fall at every point of its cycle.
void LatencyFromIdleChild(benchmark::State& state) {
    const std::string line = joinCommandLine(program(FLASHDOCK_BENCH_HELPER_DIR, "write_timestamps"), {"100", "73"});
    std::vector<double> latencies;
    for (auto _ : state) {
        std::string pending;
        runThroughWorker(line, [&](const char* chunk, int32_t count) {
            const auto arrived = Clock::now().time_since_epoch();
            pending.append(chunk, static_cast<size_t>(count));
            for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const Clock::duration written = std::chrono::nanoseconds(std::atoll(pending.substr(0, end).c_str()));
                latencies.push_back(seconds(arrived - written) * 1e3);
                pending.erase(0, end + 1);
            }
        });
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100 - 1];
}
BENCHMARK(LatencyFromIdleChild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void CpuOfSilentChild(benchmark::State& state) {
    const std::string line = joinCommandLine(program(FLASHDOCK_HELPER_DIR, "sleep_then_write"), {"10000"});
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const auto start = Clock::now();
        runThroughWorker(line, [](const char*, int32_t) {});
        state.counters["cpu_percent_of_core"] = (processCpuSeconds() - cpuBefore) / seconds(Clock::now() - start) * 100;
    }
}
BENCHMARK(CpuOfSilentChild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    installUiHandOver();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
