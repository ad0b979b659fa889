#include "Board.h"

#include "BoardLink.h"
#include "ChipStore.h"
#include "Output.h"
#include "Plugging.h"
#include "PortLock.h"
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
#include <fstream>
#include <thread>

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
    SimulatedBoard(fs::path chipFolder, const BoardWiring& wiring, const PseudoTerminal& terminal)
        : chipFolder_(std::move(chipFolder)), wiring_(wiring), terminal_(terminal) {}

    // A program that listens reads on; with none, what waits from before is stale and goes.
    void start(ResetCause cause, Clock::time_point now) {
        const bool listening = terminal_.hasListener();
        if (!listening)
            terminal_.discardUnread();
        const BoardStart started = startFromFlash(cause);
        terminal_.write(started.output);
        then_ = started.then;
        nextAt_ = now + periodOf(then_);
        roundsRunning_ = 0;
        unheardStartAt_.reset();
        if (!listening)
            unheardStartAt_ = now;
    }

    // One round.
    void lookAround(Clock::time_point now) {
        terminal_.drainInput();
        const bool listening = terminal_.hasListener();
        // What a program left unread when it closed the device is lost with the line.
        if (listened_ && !listening)
            terminal_.discardUnread();
        listened_ = listening;
        if (resetRequested(chipFolder_)) {
            start(ResetCause::ResetPin, now);
            confirmReset(chipFolder_);
            return;
        }
        forgetUnheardStart(now, listening);
        if (then_ != AfterStart::Nothing && now >= nextAt_)
            goOn(now, listening);
    }

private:
    static Clock::duration periodOf(AfterStart then) {
        return then == AfterStart::CrashAgain ? Clock::duration(kCrashPeriod) : Clock::duration(kFirmwareLinePeriod);
    }

    BoardStart startFromFlash(ResetCause cause) const {
        return boardStart(wiring_, flashStartOf(chipFolder_, kImageHeaderBytes), writtenFlashMode(chipFolder_), cause);
    }

    void forgetUnheardStart(Clock::time_point now, bool listening) {
        if (listening) {
            unheardStartAt_.reset();
        } else if (unheardStartAt_ && now - *unheardStartAt_ >= kStartKeptFor) {
            terminal_.discardUnread();
            unheardStartAt_.reset();
        }
    }

    // The firmware runs, or crashes and starts again, whether or not a program listens; only a listener sees it.
    void goOn(Clock::time_point now, bool listening) {
        nextAt_ = now + periodOf(then_);
        ++roundsRunning_;
        if (!listening)
            return;
        if (then_ == AfterStart::FirmwareLines)
            terminal_.write(firmwareLine(roundsRunning_));
        else
            terminal_.write(startFromFlash(ResetCause::Watchdog).output);
    }

    fs::path chipFolder_;
    BoardWiring wiring_;
    const PseudoTerminal& terminal_;
    AfterStart then_ = AfterStart::Nothing;
    Clock::time_point nextAt_;
    int roundsRunning_ = 0; // of the firmware's lines, one a second, or of its crash
    bool listened_ = false;
    std::optional<Clock::time_point> unheardStartAt_; // a start printed while no program had the device open
};

// The chip behind the port, created as a run creates it, under the port's lock for that moment only.
fs::path chipOf(const std::string& port, const fs::path& stateDirectory) {
    const PortLock lock = PortLock::acquire(stateDirectory, port);
    SimulatedChip::open(lock);
    return chipFolderOf(stateDirectory, port);
}

std::string announcement(const BoardRequest& request, const std::string& device) {
    return request.port + " plugged in: a simulated board on " + device + ", whose boot ROM prints at " +
           std::to_string(kRomBaud) + " baud and its firmware at " + std::to_string(kFirmwareBaud) +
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
    SimulatedBoard board(chipFolder, request.wiring, terminal);
    board.start(ResetCause::PowerOn, Clock::now());
    say(announcement(request, terminal.device()));
    while (stopRequested == 0) {
        std::this_thread::sleep_for(kRound);
        board.lookAround(Clock::now());
    }
}

} // namespace sim
