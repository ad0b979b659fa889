#include "Commands.h"

#include "ChipStore.h"
#include "Output.h"
#include "Text.h"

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

void requireImagesFit(const std::vector<ImageReport>& images, std::uint64_t limit) {
    for (const ImageReport& image : images)
        if (image.address + image.size > limit)
            throw FatalError(quoted(image.file) + " (" + std::to_string(image.size) + " bytes) at " +
                             address8(image.address) + " does not fit in " + sizeText(limit) + " of flash");
}

// An ESP8266 boot image begins with this byte.
constexpr char kImageMagic = static_cast<char>(0xe9);

ImageReport reportOf(const ImageToWrite& image) {
    std::ifstream in(image.file, std::ios::binary);
    char first = 0;
    in.get(first);
    return {image.address, fs::file_size(image.file), image.file.string(), in && first == kImageMagic};
}

void writeImage(SimulatedChip& chip, const ImageReport& image, const Pace& pace, const RunOutput& out) {
    std::ifstream in(image.file, std::ios::binary);
    const std::uint64_t blocks = (image.size + kWriteBlockSize - 1) / kWriteBlockSize;
    std::vector<char> block(kWriteBlockSize);
    out.imageStarting(image);
    for (std::uint64_t index = 0; index < blocks; ++index) {
        const std::uint64_t offset = index * kWriteBlockSize;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kWriteBlockSize, image.size - offset));
        if (!in.read(block.data(), static_cast<std::streamsize>(count)))
            throw FatalError("cannot read " + image.file);
        out.writingBlock(image, offset, index, blocks);
        pace.transfer(count);
        chip.write(image.address + offset, block.data(), count);
        out.blockWritten(image, offset + count);
    }
    out.imageWritten(image, pace);
}

void writeFlash(SimulatedChip& chip, const Options& options, const Pace& pace, const RunOutput& out) {
    std::vector<ImageReport> images;
    for (const ImageToWrite& image : options.images)
        images.push_back(reportOf(image));
    out.writeStarting(images);
    // Nothing is written unless every image fits.
    requireImagesFit(images, writableBytes(chip, options.flashSize));
    for (const ImageReport& image : images)
        writeImage(chip, image, pace, out);
    out.writeFinished();
}

void readFlash(SimulatedChip& chip, const Options& options, const Pace& pace, const RunOutput& out) {
    out.readStarting();
    if (std::uint64_t{options.readAddress} + options.readLength > chip.flashBytes())
        throw FatalError(std::to_string(options.readLength) + " bytes at " + address8(options.readAddress) +
                         " go past the end of the " + sizeText(chip.flashBytes()) + " flash");
    ReplacementFile file(options.readFile);
    std::vector<char> block(kReadBlockSize);
    for (std::uint64_t done = 0; done < options.readLength;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlockSize, options.readLength - done));
        pace.transfer(count);
        chip.read(options.readAddress + done, block.data(), count);
        file.write(block.data(), count);
        done += count;
        out.blockRead(done);
    }
    file.commit();
    out.readFinished(pace);
}

void eraseFlash(SimulatedChip& chip, const Pace& pace, const RunOutput& out) {
    out.erasing();
    const auto duration = kEraseTimePerMegabyte * chip.flashMegabytes();
    pace.pause(duration);
    chip.erase();
    out.erased(std::chrono::duration<double>(duration).count());
}

void runCommand(SimulatedChip& chip, const Options& options, const Pace& pace, const RunOutput& out) {
    switch (options.command) {
    case Command::ReadMac:
        out.mac(macText(chip.mac()));
        break;
    case Command::FlashId:
        out.flashId(kFlashManufacturer, chip.flashDeviceId(), chip.flashMegabytes());
        break;
    case Command::ChipId:
        out.chipId(chip.chipId());
        break;
    case Command::EraseFlash:
        eraseFlash(chip, pace, out);
        break;
    case Command::WriteFlash:
        writeFlash(chip, options, pace, out);
        break;
    case Command::ReadFlash:
        readFlash(chip, options, pace, out);
        break;
    }
}

} // namespace

// The port is opened first, as a real tool opens it: a busy port ends the run before anything else.
void run(const Options& options) {
    const std::unique_ptr<RunOutput> out =
        RunOutput::inStyle(chosenStyle(options, environmentValue("ESPTOOL_SIM_STYLE")), options);
    const Pace pace = paceFromEnvironment(options.baud);
    const std::string& port = *options.port;
    out->opening();
    const PortLock portLock = PortLock::acquire(stateDirectory(), port);
    out->connecting();
    if (isAbsent(port)) {
        pace.pause(kFailedConnectTime);
        throw FatalError("Failed to connect to Espressif device: Timed out waiting for packet header");
    }
    pace.pause(kConnectTime);
    SimulatedChip chip = SimulatedChip::open(portLock);
    out->chipDetected(macText(chip.mac()));
    out->uploadingStub();
    pace.pause(kStubUploadTime);
    out->stubRunning();
    runCommand(chip, options, pace, *out);
    out->closing();
}

} // namespace sim
