/*
 * Carries one parsed command through a simulated chip, from opening the port to the closing line.
 * run() settles output style, pace and link, takes the port's lock, opens the chip and hands over
 * to runCommand, which picks the helper. Write, read and erase report their steps through the same
 * output object and move the flash contents through the same chip. Failures leave as exceptions,
 * so whatever follows a failed step is skipped.
 */
#include "Commands.h"

#include "BoardLink.h"
#include "ChipStore.h"
#include "Link.h"
#include "Output.h"
#include "ReplacementFile.h"
#include "System.h"
#include "Text.h"

#include <algorithm>
#include <chrono>

namespace fs = std::filesystem;

namespace sim {

namespace {

// Progress, pacing and the half-way check all go block by block, so this size also decides where a
// broken write stops.
constexpr std::size_t kWriteBlockSize = 0x4000;
constexpr std::size_t kReadBlockSize = 0x1000;
constexpr auto kConnectTime = std::chrono::milliseconds(400);
constexpr auto kFailedConnectTime = std::chrono::milliseconds(2000);
constexpr auto kStubUploadTime = std::chrono::milliseconds(300);
constexpr auto kEraseTimePerMegabyte = std::chrono::milliseconds(500);
// How long the real tool waits for the chip's answer before it gives up on it.
constexpr auto kAnswerTimeout = std::chrono::seconds(3);

bool isAbsent(const std::string& port) {
    const std::vector<std::string> absent = splitAt(environmentValue("ESPTOOL_SIM_ABSENT").value_or(""), ';');
    return std::find(absent.begin(), absent.end(), port) != absent.end();
}

// 4194304 gives "4MB"; 524288 is no whole megabyte and gives "512KB".
std::string sizeText(std::uint64_t bytes) {
    return bytes % kMegabyte == 0 ? std::to_string(bytes / kMegabyte) + "MB" : std::to_string(bytes / 1024) + "KB";
}

// The flash a write may use: the chip's, or less when the flash size given says so.
std::uint64_t writableBytes(const SimulatedChip& chip, const std::string& flashSize) {
    if (flashSize == "keep" || flashSize == "detect")
        return chip.flashBytes();
    // stoull reads the leading digits and stops at the unit, so "512KB" gives 512 and then 524288
    // bytes. Text without a leading number throws a standard exception, not a FatalError.
    const std::uint64_t number = std::stoull(flashSize);
    const std::uint64_t declared = flashSize.find("KB") != std::string::npos ? number * 1024 : number * kMegabyte;
    return std::min(declared, chip.flashBytes());
}

// An image may end exactly at the limit: 65536 bytes at 0x3f0000 end at 0x400000 and fit in 4MB,
// one byte more does not.
void requireImagesFit(const std::vector<ImageReport>& images, std::uint64_t limit) {
    for (const ImageReport& image : images)
        if (image.address + image.size > limit)
            throw FatalError(quoted(image.file) + " (" + std::to_string(image.size) + " bytes) at " +
                             address8(image.address) + " does not fit in " + sizeText(limit) + " of flash");
}

// Never returns, because linkLost rethrows the exception that the chosen style builds. The pause
// comes first, so the loss is told only after the timeout.
[[noreturn]] void loseTheChip(const Pace& pace, const SimulatedOutput& out, LinkLoss where) {
    pace.pause(kAnswerTimeout);
    out.linkLost(where);
}

// A link that carries the run's rate only mostly gives way once half the bytes have gone over it.
void keepLinkOrLoseItHalfWay(bool breaksHalfWay, std::uint64_t done, std::uint64_t total, const Pace& pace,
                             const SimulatedOutput& out) {
    // Asked before each block, with the bytes already moved. A write of 40000 bytes asks at 0,
    // 16384 and 32768: twice 16384 is still below 40000, twice 32768 is not, so two blocks arrive
    // and the third does not.
    if (breaksHalfWay && done > 0 && 2 * done >= total)
        loseTheChip(pace, out, LinkLoss::HalfWay);
}

// An ESP8266 boot image begins with this byte.
constexpr char kImageMagic = static_cast<char>(0xe9);

ImageReport reportOf(const ImageToWrite& image) {
    std::ifstream in(image.file, std::ios::binary);
    char first = 0;
    in.get(first);
    // An empty file leaves the stream failed after get(), so it counts as having no image header.
    return {image.address, fs::file_size(image.file), textOfPath(image.file), in && first == kImageMagic};
}

void writeImage(SimulatedChip& chip, const ImageReport& image, const Pace& pace, const SimulatedOutput& out,
                bool linkBreaksHalfWay) {
    std::ifstream in(image.file, std::ios::binary);
    // Rounds up: 40000 bytes take 3 blocks, the last of 7232 bytes. An empty image takes none and
    // skips the loop.
    const std::uint64_t blocks = (image.size + kWriteBlockSize - 1) / kWriteBlockSize;
    std::vector<char> block(kWriteBlockSize);
    out.imageStarting(image);
    for (std::uint64_t index = 0; index < blocks; ++index) {
        const std::uint64_t offset = index * kWriteBlockSize;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kWriteBlockSize, image.size - offset));
        // The size was taken earlier, in reportOf. A file that has become shorter since then fails
        // here, with the blocks before this one already in the flash.
        if (!in.read(block.data(), static_cast<std::streamsize>(count)))
            throw FatalError("cannot read " + image.file);
        // Comes before the block is announced, so a block lost with the link is neither reported
        // nor written.
        keepLinkOrLoseItHalfWay(linkBreaksHalfWay, offset, image.size, pace, out);
        out.writingBlock(image, offset, index, blocks);
        pace.transfer(count);
        chip.write(image.address + offset, block.data(), count);
        out.blockWritten(image, offset + count);
    }
    out.imageWritten(image, pace);
}

void writeFlash(SimulatedChip& chip, const Options& options, const Pace& pace, const SimulatedOutput& out,
                bool linkBreaksHalfWay) {
    std::vector<ImageReport> images;
    for (const ImageToWrite& image : options.images)
        images.push_back(reportOf(image));
    // Told before the fit check, so these lines appear even when an image is then refused.
    out.writeStarting(images);
    // Nothing is written unless every image fits.
    requireImagesFit(images, writableBytes(chip, options.flashSize));
    // Half-way is judged for each image by itself, not over the whole run: a one-block image
    // passes, and a longer one after it still breaks.
    for (const ImageReport& image : images)
        writeImage(chip, image, pace, out, linkBreaksHalfWay);
    out.writeFinished();
}

void readFlash(SimulatedChip& chip, const Options& options, const Pace& pace, const SimulatedOutput& out,
               bool linkBreaksHalfWay) {
    out.readStarting();
    // Widening the address makes the sum 64 bits wide, so a 32-bit address near its top cannot
    // wrap round to a small number and pass.
    if (std::uint64_t{options.readAddress} + options.readLength > chip.flashBytes())
        throw FatalError(std::to_string(options.readLength) + " bytes at " + address8(options.readAddress) +
                         " go past the end of the " + sizeText(chip.flashBytes()) + " flash");
    ReplacementFile file(options.readFile);
    std::vector<char> block(kReadBlockSize);
    // A length of 0 skips the loop, so blockRead never has to work out a percentage of a total of
    // 0.
    for (std::uint64_t done = 0; done < options.readLength;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlockSize, options.readLength - done));
        // A loss here throws past commit() below.
        keepLinkOrLoseItHalfWay(linkBreaksHalfWay, done, options.readLength, pace, out);
        pace.transfer(count);
        chip.read(options.readAddress + done, block.data(), count);
        file.write(block.data(), count);
        done += count;
        out.blockRead(done);
    }
    out.readFinished(pace);
    // The real tool writes the file only now, after its report of the read.
    file.commit();
}

void eraseFlash(SimulatedChip& chip, const Pace& pace, const SimulatedOutput& out) {
    out.erasing();
    // 4 MB take 2000 ms, reported as 2.0 seconds: the nominal time, not a measured one.
    const auto duration = kEraseTimePerMegabyte * chip.flashMegabytes();
    pace.pause(duration);
    chip.erase();
    out.erased(std::chrono::duration<double>(duration).count());
}

void runCommand(SimulatedChip& chip, const Options& options, const Pace& pace, const SimulatedOutput& out,
                bool linkBreaksHalfWay) {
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
        writeFlash(chip, options, pace, out, linkBreaksHalfWay);
        break;
    case Command::ReadFlash:
        readFlash(chip, options, pace, out, linkBreaksHalfWay);
        break;
    }
}

} // namespace

// The port is opened first, as a real tool opens it: a busy port ends the run before anything else. A link that
// does not carry the run's rate loses the chip once the stub has switched to it.
void run(const Options& options) {
    const std::unique_ptr<SimulatedOutput> out =
        SimulatedOutput::inStyle(chosenStyle(options, environmentValue("ESPTOOL_SIM_STYLE")), options);
    const Pace pace = paceFromEnvironment(options.baud);
    const std::string& port = *options.port;
    // Looked up before the port is locked, so a malformed link ends the run ahead of the opening
    // lines.
    const Link link = linkOf(port, stateDirectory());
    out->opening();
    // Declared before the chip and so destroyed after it: the flash file is closed while the lock
    // object still exists.
    const PortLock portLock = PortLock::acquire(stateDirectory(), port);
    out->connecting();
    // Checked under the lock, so a busy port is reported as busy even when its chip is absent, and
    // before open(), which would create the chip.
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
    const bool linkHolds = link.carries(options.baud);
    // With a top rate of 230400 and a --baud of 460800, a plain link ends any command here. A
    // half-way link goes on, and only a write or a read can still lose the chip.
    if (!linkHolds && !link.breaksHalfWay)
        loseTheChip(pace, *out, LinkLoss::AfterRateChange);
    runCommand(chip, options, pace, *out, !linkHolds);
    out->closing();
    // Reached only when the command has finished without throwing.
    tellBoardAfterRun(portLock, options);
}

} // namespace sim
