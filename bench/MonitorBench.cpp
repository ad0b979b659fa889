// The Monitor under a board that prints without pause: an hour's worth of output at 921600 baud (about 330 MB,
// FLASHDOCK_MONITOR_BENCH_MB to change it) streamed through the window's monitor from a pseudo-terminal, as fast as
// the window takes it. Reported: the program's peak memory, and how long the window takes meanwhile to answer a
// question put to it every few milliseconds from another thread, as a click or a repaint would be.
#include "app/Unit1.h"
#include "console/BoardMonitor.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/ScriptedPorts.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/WindowBenchmarks.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRate = 921600;
constexpr std::int64_t kBytesPerHour = std::int64_t{kRate} / 10 * 3600; // 10 bits per byte on the wire
constexpr auto kQuestionInterval = std::chrono::milliseconds(5);
const QString kPort = QStringLiteral("BOARD9");

std::int64_t bytesToStream() {
    const QByteArray megabytes = qgetenv("FLASHDOCK_MONITOR_BENCH_MB");
    return megabytes.isEmpty() ? kBytesPerHour : megabytes.toLongLong() * 1000 * 1000;
}

// What a busy firmware prints: a counter and a few values on each line, as a sensor loop's log does.
std::string firmwareLines(std::size_t size) {
    std::string lines;
    for (int line = 0; lines.size() < size; ++line)
        lines += "sensor " + std::to_string(line) +
                 ": t=21.5 C, rh=48 %, heap=31232, uptime=" + std::to_string(line * 7) + " ms\r\n";
    return lines.substr(0, size);
}

// The board: the controlling side of a pseudo-terminal whose device the port folder names.
class PrintingBoard {
public:
    explicit PrintingBoard(const QString& portFolder) : controller_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        ::grantpt(controller_);
        ::unlockpt(controller_);
        linked_ = QFile::link(QString::fromLocal8Bit(::ptsname(controller_)), portFolder + "/" + kPort);
    }
    ~PrintingBoard() {
        if (printer_.joinable())
            printer_.join();
        ::close(controller_);
    }
    PrintingBoard(const PrintingBoard&) = delete;
    PrintingBoard& operator=(const PrintingBoard&) = delete;

    bool plugged() const { return controller_ >= 0 && linked_; }

    // Prints `total` bytes from a thread of its own, each write waiting while the device's buffer is full.
    void print(std::int64_t total) {
        printer_ = std::thread([this, total] {
            const std::string block = firmwareLines(64 * 1024);
            for (std::int64_t written = 0; written < total;) {
                const auto size = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), total - written));
                const ssize_t count = ::write(controller_, block.data(), size);
                if (count <= 0)
                    return;
                written += count;
            }
        });
    }

private:
    int controller_;
    bool linked_ = false;
    std::thread printer_;
};

// Times the window's answers to questions put from another thread: each is queued to the window, and answered
// when its event loop comes to it.
class QuestionAsker {
public:
    explicit QuestionAsker(QObject& window) : window_(window) {
        asker_ = std::thread([this] {
            while (!stop_) {
                const Clock::time_point asked = Clock::now();
                QMetaObject::invokeMethod(
                    &window_, [this, asked] { answers_.push_back(Clock::now() - asked); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(kQuestionInterval);
            }
        });
    }
    ~QuestionAsker() { stopAsking(); }
    QuestionAsker(const QuestionAsker&) = delete;
    QuestionAsker& operator=(const QuestionAsker&) = delete;

    void stopAsking() {
        stop_ = true;
        if (asker_.joinable())
            asker_.join();
    }

    // On the window's thread, once asking has stopped and the answers are in.
    double percentileMilliseconds(double fraction) {
        if (answers_.empty())
            return 0;
        std::sort(answers_.begin(), answers_.end());
        const auto index = static_cast<std::size_t>(fraction * static_cast<double>(answers_.size() - 1));
        return std::chrono::duration<double, std::milli>(answers_[index]).count();
    }
    std::size_t answered() const { return answers_.size(); }

private:
    QObject& window_;
    std::atomic<bool> stop_{false};
    std::thread asker_;
    std::vector<Clock::duration> answers_; // the window's thread only
};

double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void AnHourAt921600ThroughTheMonitor(benchmark::State& state) {
    const QTemporaryDir ports;
    qputenv("FLASHDOCK_PORT_FOLDER", ports.path().toLocal8Bit());
    PrintingBoard board(ports.path());
    if (!board.plugged()) {
        state.SkipWithError("cannot make a pseudo-terminal");
        return;
    }
    ScriptedPlatform scripted;
    const PlatformOverride quietDialogs(scripted);
    ScriptedPorts listed;
    listed.presentPorts({kPort.toStdString()});
    TForm1 form;
    form.show();
    form.cbbPort->setCurrentIndex(0);
    form.cbbMonitorRate->setCurrentIndex(form.cbbMonitorRate->findText(QString::number(kRate)));
    const std::int64_t total = bytesToStream();
    const double peakBefore = peakMegabytes();

    std::int64_t received = 0;
    QEventLoop untilAllArrived;
    QObject::connect(&form.console(), &FlashingConsole::logOutput, &untilAllArrived, [&](const QByteArray& chunk) {
        received += chunk.size();
        if (received >= total)
            untilAllArrived.quit();
    });
    const auto start = Clock::now();
    for (auto _ : state) {
        form.btnMonitorClick();
        board.print(total);
        QuestionAsker asker(form);
        untilAllArrived.exec();
        asker.stopAsking();
        QCoreApplication::processEvents(); // the last answers
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["MB"] = static_cast<double>(received) / 1e6;
        state.counters["MB_per_s"] = static_cast<double>(received) / 1e6 / seconds;
        state.counters["peak_MB_before"] = peakBefore;
        state.counters["peak_MB"] = peakMegabytes();
        state.counters["answers"] = static_cast<double>(asker.answered());
        state.counters["p50_answer_ms"] = asker.percentileMilliseconds(0.50);
        state.counters["p99_answer_ms"] = asker.percentileMilliseconds(0.99);
        state.counters["max_answer_ms"] = asker.percentileMilliseconds(1.0);
        state.counters["log_lines"] = form.memLog->document()->blockCount();
    }
    form.btnMonitorClick();
    qunsetenv("FLASHDOCK_PORT_FOLDER");
}
BENCHMARK(AnHourAt921600ThroughTheMonitor)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
