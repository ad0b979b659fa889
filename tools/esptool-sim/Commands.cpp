#include "Commands.h"

#include "ChipStore.h"
#include "Output.h"

#include <algorithm>
#include <chrono>

namespace fs = std::filesystem;

namespace sim {

namespace {

constexpr std::size_t kWriteBlockSize = 0x4000;
constexpr std::size_t kReadBlockSize = 0x1000;
constexpr auto kConnectTime = std::chrono::milliseconds(400);
constexpr auto kFailedConnectTime = std::chrono::milliseconds(2000);
constexpr auto kStubUploadTime = std::chrono::milliseconds(300);
constexpr auto kEraseTimePerMegabyte = std::chrono::milliseconds(500);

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

void copyFlashToFile(SimulatedChip& chip, const Options& options, const Pace& pace, std::ofstream& out) {
    std::vector<char> block(kReadBlockSize);
    for (std::uint64_t done = 0; done < options.readLength;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlockSize, options.readLength - done));
        pace.transfer(count);
        chip.read(options.readAddress + done, block.data(), count);
        if (!out.write(block.data(), static_cast<std::streamsize>(count)))
            throw FatalError("cannot write " + options.readFile.string());
        done += count;
        showReadProgress(done, options.readLength);
    }
    if (options.readLength > 0)
        show("\n");
}

// The file is replaced only by a complete read: the bytes go to a file beside it, renamed at the end.
void readFlash(SimulatedChip& chip, const Options& options, const Pace& pace) {
    if (std::uint64_t{options.readAddress} + options.readLength > chip.flashBytes())
        throw FatalError(std::to_string(options.readLength) + " bytes at " + address8(options.readAddress) +
                         " go past the end of the " + sizeText(chip.flashBytes()) + " flash");
    const fs::path partial = fs::path(options.readFile).concat(".partial");
    try {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            throw FatalError("cannot write " + options.readFile.string());
        copyFlashToFile(chip, options, pace, out);
        out.close();
        if (!out)
            throw FatalError("cannot write " + options.readFile.string());
        fs::rename(partial, options.readFile);
    } catch (...) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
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
    say("Connecting to " + printable(port) + " at " + std::to_string(options.baud) + " baud....");
    if (isAbsent(port)) {
        pace.pause(kFailedConnectTime);
        throw FatalError("failed to connect to ESP8266 on " + printable(port) + ": no chip answers");
    }
    pace.pause(kConnectTime);
    SimulatedChip chip = SimulatedChip::open(stateDirectory(), port);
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
