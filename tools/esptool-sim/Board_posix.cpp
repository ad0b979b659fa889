#include "Board.h"

#include "BoardLink.h"
#include "ChipStore.h"
#include "DeviceRate.h"
#include "Output.h"
#include "Plugging.h"
#include "PortLock.h"
#include "SerialLine.h"
#include "System.h"
#include "Text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// The board's round: it looks for a reset, for a program on its device, and for what it has to print.
constexpr auto kRound = std::chrono::milliseconds(20);
constexpr auto kFirmwareLinePeriod = std::chrono::seconds(1);
// A crash loop goes round faster than a reader's quiet after a start, as a real one does.
constexpr auto kCrashPeriod = std::chrono::milliseconds(300);
// How long a start printed with no program on the device waits for one.
constexpr auto kStartKeptFor = std::chrono::seconds(5);
// A program sets its rate right after it opens the device, as Qt's serial port does: far sooner than this.
constexpr auto kSettling = std::chrono::milliseconds(100);

constexpr std::array<int, 3> kStoppingSignals = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

// The stopping signals end the board's rounds, so that it unplugs its port; those the board was told to ignore
// stay ignored.
void stopOnSignals() {
    struct sigaction handler{};
    handler.sa_handler = requestStop;
    sigemptyset(&handler.sa_mask);
    for (const int signal : kStoppingSignals) {
        struct sigaction previous{};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            sigaction(signal, &handler, nullptr);
    }
}

// The pseudo-terminal's controlling side, which the board writes to; the device is the other side, which
// programs open as a serial port.
class PseudoTerminal {
public:
    PseudoTerminal() : controller_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (controller_ < 0)
            throw FatalError("cannot open a pseudo-terminal: " + systemError(errno));
        if (::grantpt(controller_) != 0 || ::unlockpt(controller_) != 0 || ::ptsname(controller_) == nullptr) {
            const int error = errno;
            ::close(controller_);
            throw FatalError("cannot make the pseudo-terminal's device: " + systemError(error));
        }
        device_ = ::ptsname(controller_);
        ::fcntl(controller_, F_SETFD, FD_CLOEXEC);
        ::fcntl(controller_, F_SETFL, O_NONBLOCK);
        settleDevice();
    }
    ~PseudoTerminal() { ::close(controller_); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& device() const { return device_; }

    // The rate the program on the device has set, or the one that the last left; the device's settings show on
    // the controlling side too.
    std::optional<std::uint32_t> readersRate() const { return deviceRate(controller_); }

    // The controlling side hangs up while no program has the device open, once one has had it open.
    bool hasListener() const {
        pollfd polled{controller_, 0, 0};
        return ::poll(&polled, 1, 0) >= 0 && (polled.revents & POLLHUP) == 0;
    }

    // What does not fit is lost, as on a line that nobody reads.
    void write(const std::string& text) const {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t written = ::write(controller_, text.data() + done, text.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            done += static_cast<std::size_t>(written);
        }
    }

    // What the board printed and no program has read yet. It waits on the device's side, where the controlling
    // side's flush does not reach once the device's line discipline holds it.
    void discardUnread() const {
        const int device = openDevice();
        ::tcflush(device, TCIFLUSH);
        ::close(device);
    }

    // The board answers nothing a program sends it; read, so that the program's writes never fill the device.
    void drainInput() const {
        std::array<char, 256> ignored;
        while (::read(controller_, ignored.data(), ignored.size()) > 0) {
        }
    }

private:
    // Raw, so that the device hands over the bytes as printed, as a serial port does; opened and closed once, so
    // that the controlling side hangs up until a program opens it.
    void settleDevice() const {
        const int device = openDevice();
        termios settings{};
        if (::tcgetattr(device, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(device, TCSANOW, &settings);
        }
        ::close(device);
    }

    // Closing it hangs the controlling side up again, unless a program has it open too.
    int openDevice() const {
        const int device = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (device < 0)
            throw FatalError("cannot open " + device_ + ": " + systemError(errno));
        return device;
    }

    int controller_;
    std::string device_;
};

// The port, plugged in as a link to the board's device for the object's lifetime. The link replaces whatever
// the port's entry was in one step, so that a port plugged in before never leaves the list meanwhile.
class PluggedDevice {
public:
    PluggedDevice(fs::path entry, const std::string& device) : entry_(std::move(entry)), device_(device) {
        fs::create_directories(entry_.parent_path());
        // A name that begins with '.', which Flashdock does not list.
        const fs::path link = entry_.parent_path() / ("." + entry_.filename().string() + ".board");
        fs::remove(link);
        fs::create_symlink(device_, link);
        fs::rename(link, entry_);
    }
    // Unless the port was plugged in again meanwhile.
    ~PluggedDevice() {
        std::error_code error;
        if (fs::read_symlink(entry_, error) == device_)
            fs::remove(entry_, error);
    }
    PluggedDevice(const PluggedDevice&) = delete;
    PluggedDevice& operator=(const PluggedDevice&) = delete;

private:
    fs::path entry_;
    fs::path device_;
};

// The chip's board.txt, there while the board runs.
class BoardCard {
public:
    BoardCard(fs::path file, const std::string& device, const BoardWiring& wiring) : file_(std::move(file)) {
        std::ofstream out(file_, std::ios::trunc);
        out << "# A simulated board, running while this file is here (esptool-sim board).\n"
            << "device=" << device << "\n"
            << "rom_baud=" << kRomBaud << "\n"
            << "firmware_baud=" << kFirmwareBaud << "\n"
            << "hold_boot=" << yesOrNo(wiring.bootButtonHeld) << "\n"
            << "dio_only=" << yesOrNo(wiring.dioOnly) << "\n"
            << "crash=" << yesOrNo(wiring.crashes) << "\n";
        if (!out.flush())
            throw FatalError("cannot write " + textOfPath(file_));
    }
    ~BoardCard() {
        std::error_code ignored;
        fs::remove(file_, ignored);
    }
    BoardCard(const BoardCard&) = delete;
    BoardCard& operator=(const BoardCard&) = delete;

private:
    static const char* yesOrNo(bool setting) { return setting ? "yes" : "no"; }

    fs::path file_;
};

// The board around one chip, printing on one device.
class SimulatedBoard {
public:
    SimulatedBoard(fs::path chipFolder, const BoardRequest& request, const PseudoTerminal& terminal)
        : chipFolder_(std::move(chipFolder)), wiring_(request.wiring), recordedStart_(request.recordedStart),
          terminal_(terminal) {}

    // A program that listens reads on; with none, what waits from before is stale and goes, and the start waits
    // for the next program instead.
    void start(ResetCause cause, Clock::time_point now) {
        const BoardStart started = startOf(cause);
        then_ = started.then;
        nextAt_ = now + periodOf(then_);
        roundsRunning_ = 0;
        if (!listeningSince_) {
            waiting_.clear();
            startKeptSince_ = now;
        }
        print({started.output, kRomBaud}, now);
    }

    // One round.
    void lookAround(Clock::time_point now) {
        terminal_.drainInput();
        noteListener(now);
        if (resetRequested(chipFolder_)) {
            start(ResetCause::ResetPin, now);
            confirmReset(chipFolder_);
            return;
        }
        passOnWhatWaits(now);
        if (then_ != AfterStart::Nothing && now >= nextAt_)
            goOn(now);
    }

private:
    // Text and the rate it goes out at.
    struct Printed {
        std::string text;
        std::uint32_t rate;
    };

    static Clock::duration periodOf(AfterStart then) {
        return then == AfterStart::CrashAgain ? Clock::duration(kCrashPeriod) : Clock::duration(kFirmwareLinePeriod);
    }

    BoardStart startOf(ResetCause cause) const {
        if (recordedStart_)
            return {*recordedStart_, AfterStart::Nothing};
        return boardStart(wiring_, flashStartOf(chipFolder_, kImageHeaderBytes), writtenFlashMode(chipFolder_), cause);
    }

    void noteListener(Clock::time_point now) {
        if (terminal_.hasListener()) {
            if (!listeningSince_)
                listeningSince_ = now;
            return;
        }
        // What a program left unread when it closed the device is lost with the line.
        if (listeningSince_) {
            terminal_.discardUnread();
            waiting_.clear();
        }
        listeningSince_.reset();
    }

    // A program hears the board once it has had the device open for kSettling, by when it has set its rate.
    bool heard(Clock::time_point now) const { return listeningSince_ && now - *listeningSince_ >= kSettling; }

    void print(Printed printed, Clock::time_point now) {
        waiting_.push_back(std::move(printed));
        passOnWhatWaits(now);
    }

    // To a program that hears the board, each piece at the rate that program reads at as the piece goes out; a
    // start kept for the next program waits kStartKeptFor at most.
    void passOnWhatWaits(Clock::time_point now) {
        if (heard(now)) {
            for (const Printed& printed : waiting_)
                terminal_.write(asReceived(printed));
            waiting_.clear();
        } else if (!listeningSince_ && now - startKeptSince_ >= kStartKeptFor) {
            waiting_.clear();
        }
    }

    // As a UART at the program's rate receives it; as printed where the rate cannot be read.
    std::string asReceived(const Printed& printed) const {
        const std::optional<std::uint32_t> readersRate = terminal_.readersRate();
        return readersRate ? receivedAt(printed.text, printed.rate, *readersRate) : printed.text;
    }

    // The firmware runs, or crashes and starts again, whether or not a program listens; only a listener hears it.
    void goOn(Clock::time_point now) {
        nextAt_ = now + periodOf(then_);
        ++roundsRunning_;
        if (!listeningSince_)
            return;
        if (then_ == AfterStart::FirmwareLines)
            print({firmwareLine(roundsRunning_), kFirmwareBaud}, now);
        else
            print({startOf(ResetCause::Watchdog).output, kRomBaud}, now);
    }

    fs::path chipFolder_;
    BoardWiring wiring_;
    std::optional<std::string> recordedStart_;
    const PseudoTerminal& terminal_;
    AfterStart then_ = AfterStart::Nothing;
    Clock::time_point nextAt_;
    int roundsRunning_ = 0;                           // of the firmware's lines, one a second, or of its crash
    std::optional<Clock::time_point> listeningSince_; // when the board first saw the program on the device
    std::vector<Printed> waiting_;                    // for a program to hear it
    Clock::time_point startKeptSince_;                // the latest start printed with no program on the device
};

// The chip behind the port, created as a run creates it, under the port's lock for that moment only.
fs::path chipOf(const std::string& port, const fs::path& stateDirectory) {
    const PortLock lock = PortLock::acquire(stateDirectory, port);
    SimulatedChip::open(lock);
    return chipFolderOf(stateDirectory, port);
}

// What the board prints, and at which rates.
std::string whatItPrints(const BoardRequest& request) {
    const std::string romRate = std::to_string(kRomBaud) + " baud";
    if (request.recordedStart)
        return "which prints its start file at each start, at " + romRate;
    return "whose boot ROM prints at " + romRate + " and its firmware at " + std::to_string(kFirmwareBaud);
}

std::string announcement(const BoardRequest& request, const std::string& device) {
    return request.port + " plugged in: a simulated board on " + device + ", " + whatItPrints(request) +
           ". Stop it (Ctrl-C) to unplug it.";
}

} // namespace

void runBoard(const BoardRequest& request, const fs::path& stateDirectory) {
    const fs::path chipFolder = chipOf(request.port, stateDirectory);
    const BoardPresence presence(chipFolder);
    // A reset asked of a board that was stopped before it took it.
    confirmReset(chipFolder);
    stopOnSignals();
    const PseudoTerminal terminal;
    const BoardCard card(boardCardOf(chipFolder), terminal.device(), request.wiring);
    const PluggedDevice plugged(pluggedPortsFolder(stateDirectory) / pathFromText(request.port), terminal.device());
    SimulatedBoard board(chipFolder, request, terminal);
    board.start(ResetCause::PowerOn, Clock::now());
    say(announcement(request, terminal.device()));
    while (stopRequested == 0) {
        std::this_thread::sleep_for(kRound);
        board.lookAround(Clock::now());
    }
}

} // namespace sim
