// The command runner's figures: how fast output crosses from a child to the UI thread, how late it arrives
// from an idle child, what the end of every run costs, and what an idle child costs while the runner waits.
#include "platform/CommandLine.h"
#include "platform/Process.h"
#include "platform/Thread.h"
#include "runner/ShellCommandRunner.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "bench/Benchmarks.h"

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

// The lines of write_timestamps as they arrive: the moment each was written, in the steady clock.
class TimestampReader {
public:
    template <class OnLine> void read(const char* chunk, int32_t count, OnLine onLine) {
        pending_.append(chunk, static_cast<size_t>(count));
        for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            onLine(Clock::time_point(std::chrono::nanoseconds(std::atoll(pending_.substr(0, end).c_str()))));
            pending_.erase(0, end + 1);
        }
    }

private:
    std::string pending_;
};

double milliseconds(Clock::duration duration) {
    return seconds(duration) * 1e3;
}

void setPercentiles(benchmark::State& state, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    state.counters["p50_ms"] = values[values.size() / 2];
    state.counters["p99_ms"] = values[(values.size() * 99 + 99) / 100 - 1];
}

// 200 lines from a child idle for 10 ms after each, from the write to the handler call on the UI thread.
void LatencyFromIdleChild(benchmark::State& state) {
    const std::string line = joinCommandLine(program(FLASHDOCK_BENCH_HELPER_DIR, "write_timestamps"), {"200", "10"});
    std::vector<double> latencies;
    for (auto _ : state) {
        TimestampReader reader;
        runThroughWorker(line, [&](const char* chunk, int32_t count) {
            const auto arrived = Clock::now();
            reader.read(chunk, count,
                        [&](Clock::time_point written) { latencies.push_back(milliseconds(arrived - written)); });
        });
    }
    setPercentiles(state, latencies);
}
BENCHMARK(LatencyFromIdleChild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What every run pays on top of its output (Detect pays it three times): from the child's last write, just
// before it exits, to the end call handled on the UI thread.
void FixedCostPerRun(benchmark::State& state) {
    const std::string line = joinCommandLine(program(FLASHDOCK_BENCH_HELPER_DIR, "write_timestamps"), {"1", "0"});
    std::vector<double> costs;
    for (auto _ : state) {
        TimestampReader reader;
        Clock::time_point lastWrite;
        runThroughWorker(line, [&](const char* chunk, int32_t count) {
            if (count == 0)
                costs.push_back(milliseconds(Clock::now() - lastWrite));
            reader.read(chunk, count, [&lastWrite](Clock::time_point written) { lastWrite = written; });
        });
    }
    setPercentiles(state, costs);
}
BENCHMARK(FixedCostPerRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// The percentiles of the cost that `startOnce` measures and returns at each iteration, in milliseconds, with this
// process holding the state's argument in megabytes that it has written to, as the window's process holds memory: a
// start may cost more the more of it there is.
template <class StartOnce> void measureStarts(benchmark::State& state, StartOnce startOnce) {
    const std::vector<char> resident(static_cast<size_t>(state.range(0)) << 20, 1);
    std::vector<double> costs;
    for (auto _ : state)
        costs.push_back(startOnce());
    setPercentiles(state, costs);
}

// What every run pays before its output (Detect pays it three times): from the worker's start to the child's
// first write.
void StartCostPerRun(benchmark::State& state) {
    const std::string line = joinCommandLine(program(FLASHDOCK_BENCH_HELPER_DIR, "write_timestamps"), {"1", "0"});
    measureStarts(state, [&line] {
        TimestampReader reader;
        double cost = 0;
        const auto start = Clock::now();
        runThroughWorker(line, [&](const char* chunk, int32_t count) {
            reader.read(chunk, count, [&](Clock::time_point written) { cost = milliseconds(written - start); });
        });
        return cost;
    });
}
BENCHMARK(StartCostPerRun)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// What a start costs the thread that starts the child: the start call alone, without the child's own loading.
void ExecuteCost(benchmark::State& state) {
    const std::string line = joinCommandLine(program(FLASHDOCK_BENCH_HELPER_DIR, "write_timestamps"), {"0", "0"});
    measureStarts(state, [&line] {
        TProcess process;
        process.CommandLine = line;
        const auto start = Clock::now();
        process.Execute();
        const double cost = milliseconds(Clock::now() - start);
        while (process.Running())
            process.WaitForOutput(std::chrono::milliseconds(100));
        return cost;
    });
}
BENCHMARK(ExecuteCost)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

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
    return runPickedBenchmarks(argc, argv);
}
