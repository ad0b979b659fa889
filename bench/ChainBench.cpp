// What the detection chain costs between its runs: Detect through the window, its three steps each a run of a
// tool that prints its arguments and ends, against three runs of the same tool one after the other, read to their
// end directly. The difference, per step, is what the window and the console add to each run.
#include "app/Unit1.h"
#include "platform/CommandLine.h"
#include "platform/Process.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/ScriptedPorts.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include "bench/WindowBenchmarks.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <string>
#include <thread>
#include <vector>

namespace {
constexpr int kSteps = 3;
const std::string kTool = std::string(FLASHDOCK_HELPER_DIR) + "/record_args";

// One run of the tool read to its end on this thread, as plainly as it can be done.
void runDirectly(const QString& folder) {
    TProcess process;
    process.CurrentDirectory = folder.toStdString(); // the tool writes down its runs there
    process.CommandLine = joinCommandLine(kTool, {"--port", "SIM0", "--after", "no_reset", "read_mac"});
    process.Execute();
    char buffer[4096];
    while (process.Read(buffer, sizeof buffer) > 0) {
    }
    while (process.Running())
        std::this_thread::yield();
}

using Clock = std::chrono::steady_clock;

double directMilliseconds = 0; // the three direct runs, on average

double averageMilliseconds(Clock::duration elapsed, const benchmark::State& state) {
    return std::chrono::duration<double, std::milli>(elapsed).count() / static_cast<double>(state.iterations());
}

void ThreeDirectRuns(benchmark::State& state) {
    const QTemporaryDir folder;
    const auto start = Clock::now();
    for (auto _ : state)
        for (int step = 0; step < kSteps; ++step)
            runDirectly(folder.path());
    directMilliseconds = averageMilliseconds(Clock::now() - start, state);
}
BENCHMARK(ThreeDirectRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Detect pressed in the window, to the console idle again.
void DetectChainThroughTheWindow(benchmark::State& state) {
    QTemporaryDir folder;
    if (!QFile::copy(QString::fromStdString(kTool), folder.filePath(QStringLiteral("esptool.exe"))))
        state.SkipWithError("cannot place the tool");
    QFile::copy(QString::fromStdString(kTool), folder.filePath(QStringLiteral("image.bin"))); // no start-up message
    ScriptedPlatform scripted;
    const PlatformOverride quietDialogs(scripted);
    ScriptedPorts ports;
    ports.presentPorts({"SIM0"});
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    TForm1 form;
    form.show();
    form.cbbPort->setCurrentIndex(0);

    const auto start = Clock::now();
    for (auto _ : state) {
        QEventLoop untilIdle;
        QObject::connect(&form.console(), &FlashingConsole::activityChanged, &untilIdle,
                         [&untilIdle](ConsoleActivity now) {
                             if (now == ConsoleActivity::Idle)
                                 untilIdle.quit();
                         });
        form.bntDetectClick();
        untilIdle.exec();
    }
    if (directMilliseconds > 0)
        state.counters["ms_per_step_over_direct"] =
            (averageMilliseconds(Clock::now() - start, state) - directMilliseconds) / kSteps;
    QDir::setCurrent(before);
    if (form.console().detectStep() != kSteps)
        state.SkipWithError(
            ("the chain did not run its three steps: " + form.memLog->toPlainText() + scripted.informations.join(' '))
                .toStdString()
                .c_str());
}
BENCHMARK(DetectChainThroughTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
