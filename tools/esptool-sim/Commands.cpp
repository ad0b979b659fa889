#include "Commands.h"

#include "ChipStore.h"
#include "Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <utility>

namespace fs = std::filesystem;

namespace sim {

namespace {

constexpr std::size_t kWriteBlockSize = 0x4000;
constexpr std::size_t kReadBlockSize = 0x1000;
constexpr auto kConnectTime = std::chrono::milliseconds(400);
constexpr auto kFailedConnectTime = std::chrono::milliseconds(2000);
constexpr auto kStubUploadTime = std::chrono::milliseconds(300);
constexpr auto kEraseTimePerMegabyte = std::chrono::milliseconds(500);

// The name of the file that a signal's handler removes, kept where a handler may read it.
char unfinishedFileName[PATH_MAX];
volatile std::sig_atomic_t unfinishedFileArmed = 0;

// The signals that stop a run on the way: the user's interrupt and hang-up, a request to end, and a
// reader that has gone away.
constexpr std::array<int, 4> kStoppingSignals = {SIGHUP, SIGINT, SIGTERM, SIGPIPE};

extern "C" void removeUnfinishedFileAndStop(int signal) {
    if (unfinishedFileArmed != 0)
        ::unlink(unfinishedFileName);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Holds the stopping signals back while a file and the record of its name change together.
class StoppingSignalsHeld {
public:
    StoppingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kStoppingSignals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~StoppingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    StoppingSignalsHeld(const StoppingSignalsHeld&) = delete;
    StoppingSignalsHeld& operator=(const StoppingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// A file that takes the place of `target` only when committed. Until then the bytes go to a fresh file of
// its own beside the target, created so that it never replaces one that is there, and removed on every
// failure the run sees: an error, or a signal that stops the run.
class ReplacementFile {
public:
    explicit ReplacementFile(fs::path target) : target_(std::move(target)) {
        const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
        std::string name = (folder / ".esptool-sim-XXXXXX").string();
        if (name.size() >= sizeof unfinishedFileName)
            throw failure(ENAMETOOLONG);
        const StoppingSignalsHeld held;
        descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ < 0)
            throw failure(errno);
        // Made like any new file, not private as a temporary file is.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(descriptor_, 0666 & ~mask);
        temporary_ = name;
        std::copy(name.c_str(), name.c_str() + name.size() + 1, unfinishedFileName);
        unfinishedFileArmed = 1;
        removeOnStoppingSignals();
    }

    ~ReplacementFile() {
        const StoppingSignalsHeld held;
        if (descriptor_ >= 0)
            ::close(descriptor_);
        if (!committed_)
            ::unlink(temporary_.c_str());
        unfinishedFileArmed = 0;
        restoreSignalHandlers();
    }

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void write(const char* bytes, std::size_t count) {
        while (count > 0) {
            const ssize_t written = ::write(descriptor_, bytes, count);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw failure(errno);
            bytes += written;
            count -= static_cast<std::size_t>(written);
        }
    }

    void commit() {
        const StoppingSignalsHeld held;
        const int closed = ::close(std::exchange(descriptor_, -1));
        if (closed != 0)
            throw failure(errno);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            throw failure(errno);
        committed_ = true;
    }

private:
    FatalError failure(int error) const {
        return FatalError("cannot write " + target_.string() + ": " + systemError(error));
    }

    // A signal that the run was told to ignore stays ignored.
    void removeOnStoppingSignals() {
        struct sigaction handler {};
        handler.sa_handler = removeUnfinishedFileAndStop;
        sigemptyset(&handler.sa_mask);
        for (std::size_t i = 0; i < kStoppingSignals.size(); ++i) {
            sigaction(kStoppingSignals[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler != SIG_IGN)
                sigaction(kStoppingSignals[i], &handler, nullptr);
        }
    }

    void restoreSignalHandlers() {
        for (std::size_t i = 0; i < kStoppingSignals.size(); ++i)
            sigaction(kStoppingSignals[i], &previous_[i], nullptr);
    }

    fs::path target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
    std::array<struct sigaction, kStoppingSignals.size()> previous_{};
};

bool isAbsent(const std::string& port) {
    const std::vector<std::string> absent = splitAt(environmentValue("ESPTOOL_SIM_ABSENT").value_or(""), ';');
    return std::find(absent.begin(), absent.end(), port) != absent.end();
}

std::string sizeText(std::uint64_t bytes) {
    return bytes % kMegabyte == 0 ? std::to_string(bytes / kMegabyte) + "MB" : std::to_string(bytes / 1024) + "KB";
}

// The flash a write may use: the chip's, or less when the flash size given says so.
std::uint64_t writableBytes(const SimulatedChip& chip, const std::string& flashSize) {
    if (flashSize == "keep" || flashSize == "detect")
        return chip.flashBytes();
    const std::uint64_t number = std::stoull(flashSize);
    const std::uint64_t declared = flashSize.find("KB") != std::string::npos ? number * 1024 : number * kMegabyte;
    return std::min(declared, chip.flashBytes());
}

void requireImagesFit(const std::vector<ImageToWrite>& images, std::uint64_t limit) {
    for (const ImageToWrite& image : images) {
        const std::uint64_t size = fs::file_size(image.file);
        if (image.address + size > limit)
            throw FatalError("'" + image.file.string() + "' (" + std::to_string(size) + " bytes) at " +
                             address8(image.address) + " does not fit in " + sizeText(limit) + " of flash");
    }
}

void writeImage(SimulatedChip& chip, const ImageToWrite& image, const Pace& pace) {
    std::ifstream in(image.file, std::ios::binary);
    const std::uint64_t size = fs::file_size(image.file);
    const std::uint64_t blocks = (size + kWriteBlockSize - 1) / kWriteBlockSize;
    std::vector<char> block(kWriteBlockSize);
    for (std::uint64_t index = 0; index < blocks; ++index) {
        const std::uint64_t offset = index * kWriteBlockSize;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteBlockSize, size - offset));
        if (!in.read(block.data(), static_cast<std::streamsize>(count)))
            throw FatalError("cannot read " + image.file.string());
        show("\rWriting at " + address8(image.address + offset) + "... (" +
             std::to_string(percentOf(index + 1, blocks)) + " %)");
        pace.transfer(count);
        chip.write(image.address + offset, block.data(), count);
    }
    if (blocks > 0)
        show("\n");
    say("Wrote " + std::to_string(size) + " bytes at " + address8(image.address) + " " + pace.transferReport(size) +
        ".");
    say("Hash of data verified.");
}

void writeFlash(SimulatedChip& chip, const Options& options, const Pace& pace) {
    say("Flash params: mode " + options.flashMode + ", size " + options.flashSize + ", frequency " +
        options.flashFrequency);
    // Nothing is written unless every image fits.
    requireImagesFit(options.images, writableBytes(chip, options.flashSize));
    for (const ImageToWrite& image : options.images)
        writeImage(chip, image, pace);
}

void showReadProgress(std::uint64_t done, std::uint64_t total) {
    const std::string text = std::to_string(done) + " (" + std::to_string(percentOf(done, total)) + " %)";
    show(text + std::string(text.size(), '\b'));
}

void copyFlashToFile(SimulatedChip& chip, const Options& options, const Pace& pace, ReplacementFile& out) {
    std::vector<char> block(kReadBlockSize);
    for (std::uint64_t done = 0; done < options.readLength;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlockSize, options.readLength - done));
        pace.transfer(count);
        chip.read(options.readAddress + done, block.data(), count);
        out.write(block.data(), count);
        done += count;
        showReadProgress(done, options.readLength);
    }
    if (options.readLength > 0)
        show("\n");
}

void readFlash(SimulatedChip& chip, const Options& options, const Pace& pace) {
    if (std::uint64_t{options.readAddress} + options.readLength > chip.flashBytes())
        throw FatalError(std::to_string(options.readLength) + " bytes at " + address8(options.readAddress) +
                         " go past the end of the " + sizeText(chip.flashBytes()) + " flash");
    ReplacementFile out(options.readFile);
    copyFlashToFile(chip, options, pace, out);
    out.commit();
    say("Read " + std::to_string(options.readLength) + " bytes at " + address8(options.readAddress) + " " +
        pace.transferReport(options.readLength) + ".");
}

void eraseFlash(SimulatedChip& chip, const Pace& pace) {
    say("Erasing flash (this may take a while)...");
    const auto duration = kEraseTimePerMegabyte * chip.flashMegabytes();
    pace.pause(duration);
    chip.erase();
    say("Chip erase completed successfully in " + oneDecimal(std::chrono::duration<double>(duration).count()) + "s");
}

void runCommand(SimulatedChip& chip, const Options& options, const Pace& pace) {
    switch (options.command) {
    case Command::ReadMac:
        say("MAC: " + macText(chip.mac()));
        break;
    case Command::FlashId:
        say("Manufacturer: " + hex(kFlashManufacturer, 2));
        say("Device: " + hex(chip.flashDeviceId(), 4));
        say("Detected flash size: " + std::to_string(chip.flashMegabytes()) + "MB");
        break;
    case Command::ChipId:
        say("Chip ID: 0x" + hex(chip.chipId(), 8));
        break;
    case Command::EraseFlash:
        eraseFlash(chip, pace);
        break;
    case Command::WriteFlash:
        writeFlash(chip, options, pace);
        break;
    case Command::ReadFlash:
        readFlash(chip, options, pace);
        break;
    }
}

} // namespace

// Lines 0 to 6 come before every result, so results sit at fixed line numbers.
void run(const Options& options) {
    const Pace pace = paceFromEnvironment(options.baud);
    const std::string& port = *options.port;
    say("esptool-sim v1.0 - simulated ESP8266 flashing tool, no board attached");
    const PortLock portLock = PortLock::acquire(stateDirectory(), port);
    say("Connecting to " + printable(port) + " at " + std::to_string(options.baud) + " baud....");
    if (isAbsent(port)) {
        pace.pause(kFailedConnectTime);
        throw FatalError("failed to connect to ESP8266 on " + printable(port) + ": no chip answers");
    }
    pace.pause(kConnectTime);
    SimulatedChip chip = SimulatedChip::open(portLock);
    say("Detecting chip type... ESP8266");
    say("Chip is ESP8266EX (simulated), features: WiFi, crystal 26MHz");
    say("Uploading stub...");
    pace.pause(kStubUploadTime);
    say("Running stub...");
    say("Stub running...");
    runCommand(chip, options, pace);
    say(options.closingLine);
}

} // namespace sim
