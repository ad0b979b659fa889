#include "Output.h"

#include "Link.h"
#include "System.h"
#include "Text.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace sim {

namespace {

void show(const std::string& text) {
    if (!(std::cout << text << std::flush))
        throw OutputLost();
}

int percentOf(std::uint64_t part, std::uint64_t whole) {
    return static_cast<int>(part * 100 / whole);
}

} // namespace

void say(const std::string& line) {
    show(line + '\n');
}

namespace {

// Erasing works on whole sectors.
constexpr std::uint64_t kSectorSize = 0x1000;
// Release 5 draws its progress as a bar of this many characters.
constexpr std::uint64_t kBarWidth = 30;

const char* const kNotAnImageWarning =
    "Warning: Image file at 0x0 doesn't look like an image file, so not changing any flash settings.";
const char* const kConfiguringFlashSize = "Configuring flash size...";

// What each release says when the chip stops answering at a rate the link does not carry. Releases 4 and 5 check
// the flash chip first thing after the switch, and wrap the reason in that check's words.
const char* const kRelease2Timeout = "Timed out waiting for packet header";
const char* const kRelease4NoData = "No serial data received.";
const char* const kRelease5NoData =
    "No more data to read from the serial port. This can have many causes, for troubleshooting steps visit: "
    "https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html";

std::string inFlashChipCheck(const std::string& reason, LinkLoss where) {
    return where == LinkLoss::AfterRateChange ? "Unable to verify flash chip connection (" + reason + ")." : reason;
}

// Releases 2 and 3 set the flash's parameters before a write, and lose the chip there.
void sayConfiguringBeforeAWrite(const Options& options, LinkLoss where) {
    if (where == LinkLoss::AfterRateChange && options.command == Command::WriteFlash)
        say(kConfiguringFlashSize);
}

void sayEraseRanges(const std::vector<ImageReport>& images) {
    for (const ImageReport& image : images) {
        if (image.size == 0)
            continue;
        const std::uint64_t sectors = (image.size + kSectorSize - 1) / kSectorSize;
        say("Flash will be erased from " + address8(image.address) + " to " +
            address8(image.address + sectors * kSectorSize - 1) + "...");
    }
}

// Releases 2 and 5 tell of an image written alike.
std::string wroteReport(const ImageReport& image, const Pace& pace) {
    return "Wrote " + std::to_string(image.size) + " bytes at " + address8(image.address) + " " +
           pace.transferReport(image.size) + ".";
}

// The real tools write the flash settings into the header of an image at 0x0 and say so, or warn that a file
// without that header keeps them as they are. The simulator never changes an image: only the warning is true.
bool warnsOfAnImageWithoutHeader(const ImageReport& image, const Options& options) {
    const bool keepsAll =
        options.flashMode == "keep" && options.flashSize == "keep" && options.flashFrequency == "keep";
    return image.address == 0 && !keepsAll && !image.startsWithImageHeader;
}

void sayFlashDevice(std::uint8_t manufacturer, std::uint32_t deviceId, int megabytes) {
    say("Manufacturer: " + hex(manufacturer, 2));
    say("Device: " + hex(deviceId, 4));
    say("Detected flash size: " + std::to_string(megabytes) + "MB");
}

// The lines that esptool.py, releases 2 to 4, prints alike.
class EsptoolPyOutput : public SimulatedOutput {
public:
    using SimulatedOutput::SimulatedOutput;

    void uploadingStub() const override { say("Uploading stub..."); }
    void stubRunning() const override {
        say("Running stub...");
        say("Stub running...");
        rateChange("");
    }

    void mac(const std::string& mac) const override { say("MAC: " + mac); }
    void flashId(std::uint8_t manufacturer, std::uint32_t deviceId, int megabytes) const override {
        sayFlashDevice(manufacturer, deviceId, megabytes);
    }

    void erasing() const override { say("Erasing flash (this may take a while)..."); }

    void blockWritten(const ImageReport&, std::uint64_t) const override {}

    // Told before the block is sent, so the first report already has a percentage above 0.
    static std::string writeReport(const ImageReport& image, std::uint64_t offset, std::uint64_t index,
                                   std::uint64_t blocks) {
        return "Writing at " + address8(image.address + offset) + "... (" +
               std::to_string(percentOf(index + 1, blocks)) + " %)";
    }

    // The bytes and percentage read so far, then as many backspaces; the last report ends the line instead,
    // and comes twice.
    void blockRead(std::uint64_t done) const override {
        const std::uint64_t total = options_.readLength;
        const std::string text = std::to_string(done) + " (" + std::to_string(percentOf(done, total)) + " %)";
        show(done < total ? text + std::string(text.size(), '\b') : text + "\n" + text + "\n");
    }

    void closing() const override { say(options_.closingLine); }

protected:
    // The read's report up to its ending, which the releases write differently, as they do the address.
    std::string readReport(const std::string& address, const Pace& pace) const {
        return "Read " + std::to_string(options_.readLength) + " bytes at " + address + " " +
               pace.transferReport(options_.readLength);
    }
};

// The simulator's own shape, as release 2 lays it out: results at the same line numbers.
class Release2Output : public EsptoolPyOutput {
public:
    using EsptoolPyOutput::EsptoolPyOutput;

    void opening() const override { say("esptool-sim v1.0 - simulated ESP8266 flashing tool, no board attached"); }
    void connecting() const override {
        say("Connecting to " + printable(*options_.port) + " at " + std::to_string(options_.baud) + " baud....");
    }
    void chipDetected(const std::string&) const override {
        say("Detecting chip type... ESP8266");
        say("Chip is ESP8266EX (simulated), features: WiFi, crystal 26MHz");
    }

    void erased(double seconds) const override {
        say("Chip erase completed successfully in " + oneDecimal(seconds) + "s");
    }

    void writeStarting(const std::vector<ImageReport>&) const override {
        say("Flash params: mode " + options_.flashMode + ", size " + options_.flashSize + ", frequency " +
            options_.flashFrequency);
    }
    void imageStarting(const ImageReport&) const override {}
    // Each report goes back to the start of the line, so a terminal shows one line that changes.
    void writingBlock(const ImageReport& image, std::uint64_t offset, std::uint64_t index,
                      std::uint64_t blocks) const override {
        show("\r" + writeReport(image, offset, index, blocks));
    }
    void imageWritten(const ImageReport& image, const Pace& pace) const override {
        show(image.size > 0 ? "\r" : "");
        say(wroteReport(image, pace));
        say("Hash of data verified.");
    }
    void writeFinished() const override {}

    void readStarting() const override {}
    void readFinished(const Pace& pace) const override {
        show(options_.readLength > 0 ? "\r" : "");
        say(readReport(address8(options_.readAddress), pace) + ".");
    }

    // The fatal error comes after a line break of its own, which also ends a progress line.
    std::exception_ptr sayLinkLost(LinkLoss where) const override {
        sayConfiguringBeforeAWrite(options_, where);
        say("");
        return std::make_exception_ptr(FatalError(kRelease2Timeout));
    }
};

// esptool.py 3.x and 4.x, which differ in a few lines only.
class Release3Or4Output : public EsptoolPyOutput {
public:
    Release3Or4Output(const Options& options, Style style)
        : EsptoolPyOutput(options), release3_(style == Style::Release3) {}

    void opening() const override {
        say(release3_ ? "esptool.py v3.3.3" : "esptool.py v4.12.0");
        say("Serial port " + printable(*options_.port));
    }
    void chipDetected(const std::string& mac) const override {
        // Release 3 tries the newer chips' way of detection first, which an ESP8266 does not answer.
        if (release3_) {
            say("Detecting chip type... Unsupported detection protocol, switching and trying again...");
            connecting();
        }
        say("Detecting chip type... ESP8266");
        say("Chip is ESP8266EX");
        say("Features: WiFi");
        say("Crystal is 26MHz");
        say("MAC: " + mac);
    }

    void erased(double seconds) const override {
        say("Chip erase completed successfully in " + oneDecimal(seconds) + (release3_ ? "s" : " seconds."));
    }

    void writeStarting(const std::vector<ImageReport>& images) const override {
        say(kConfiguringFlashSize);
        sayEraseRanges(images);
    }
    // The simulator sends the bytes as they are: "compressed" to their own size.
    void imageStarting(const ImageReport& image) const override {
        if (warnsOfAnImageWithoutHeader(image, options_))
            say(kNotAnImageWarning);
        say("Compressed " + std::to_string(image.size) + " bytes to " + std::to_string(image.size) + "...");
    }
    void writingBlock(const ImageReport& image, std::uint64_t offset, std::uint64_t index,
                      std::uint64_t blocks) const override {
        say(writeReport(image, offset, index, blocks));
    }
    void imageWritten(const ImageReport& image, const Pace& pace) const override {
        say("Wrote " + std::to_string(image.size) + " bytes (" + std::to_string(image.size) + " compressed) at " +
            address8(image.address) + " " + pace.transferReport(image.size, "effective ") + "...");
        say("Hash of data verified.");
    }
    void writeFinished() const override {
        say("");
        say("Leaving...");
    }

    void readStarting() const override {
        if (!release3_)
            say(kConfiguringFlashSize);
    }
    void readFinished(const Pace& pace) const override {
        const std::string address = release3_ ? "0x" + hex(options_.readAddress, 1) : address8(options_.readAddress);
        say(readReport(address, pace) + "...");
    }

    // Release 3 reads on past the end of the link's data and dies of the reader's end; release 4 says so.
    std::exception_ptr sayLinkLost(LinkLoss where) const override {
        if (release3_) {
            sayConfiguringBeforeAWrite(options_, where);
            return std::make_exception_ptr(UncaughtException(
                {"  File \"esptool.py\", in read", "    return next(self._slip_reader)"}, "StopIteration"));
        }
        say("");
        return std::make_exception_ptr(FatalError(inFlashChipCheck(kRelease4NoData, where)));
    }

private:
    bool release3_;
};

// Release 5 aligns the values of its chip description in one column.
std::string aligned(const std::string& label, const std::string& value) {
    constexpr std::size_t kValueColumn = 20;
    return label + std::string(kValueColumn - label.size(), ' ') + value;
}

std::string hyphenated(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::string deprecationWarning(const UnderscoreName& name) {
    const std::string instead = " is deprecated. Use " + quoted(hyphenated(name.name)) + " instead.";
    switch (name.kind) {
    case UnderscoreName::Kind::Choice:
        return "Warning: Deprecated: Choice " + quoted(name.name) + " for option " + quoted(name.option) + instead;
    case UnderscoreName::Kind::Option:
        return "Warning: Deprecated: Option " + quoted(name.name) + instead;
    case UnderscoreName::Kind::Command:
        break;
    }
    return "Warning: Deprecated: Command " + quoted(name.name) + instead;
}

// "\rWriting at 0x00010000 [=====>                        ]  21.3% 65536/307200 bytes... \n"
std::string progressBar(const std::string& action, std::uint64_t address, std::uint64_t done, std::uint64_t total) {
    const std::uint64_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
    std::string bar(kBarWidth, ' ');
    std::fill_n(bar.begin(), filled, '=');
    if (filled > 0 && filled < kBarWidth)
        bar[filled - 1] = '>';
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5.1f", total == 0 ? 100.0 : 100.0 * done / total);
    return "\r" + action + " " + address8(address) + " [" + bar + "] " + percent + "% " + std::to_string(done) + "/" +
           std::to_string(total) + " bytes... \n";
}

class Release5Output : public SimulatedOutput {
public:
    using SimulatedOutput::SimulatedOutput;

    void opening() const override {
        for (const UnderscoreName& name : options_.underscoreNames)
            say(deprecationWarning(name));
        say("esptool v5.3.1");
        say("Serial port " + printable(*options_.port) + ":");
    }
    void chipDetected(const std::string& mac) const override {
        say("Detecting chip type... ESP8266");
        say("Connected to ESP8266 on " + printable(*options_.port) + ":");
        say(aligned("Chip type:", "ESP8266EX"));
        say(aligned("Features:", "Wi-Fi, 160MHz"));
        say(aligned("Crystal frequency:", "26MHz"));
        say(aligned("MAC:", mac));
        say("");
    }
    void uploadingStub() const override { say("Uploading stub flasher..."); }
    void stubRunning() const override {
        say("Running stub flasher...");
        say("Stub flasher running.");
        rateChange("...");
        say("");
    }

    void mac(const std::string& mac) const override { say(aligned("MAC:", mac)); }
    void flashId(std::uint8_t manufacturer, std::uint32_t deviceId, int megabytes) const override {
        say("Flash Memory Information:");
        say("=========================");
        sayFlashDevice(manufacturer, deviceId, megabytes);
    }

    void erasing() const override { say("Erasing flash memory (this may take a while)..."); }
    void erased(double seconds) const override {
        say("Flash memory erased successfully in " + oneDecimal(seconds) + " seconds.");
    }

    void writeStarting(const std::vector<ImageReport>& images) const override {
        say(kConfiguringFlashSize);
        for (const ImageReport& image : images)
            if (warnsOfAnImageWithoutHeader(image, options_))
                say(kNotAnImageWarning);
        sayEraseRanges(images);
    }
    // Bytes that do not get smaller are sent as they are; the simulator's never do.
    void imageStarting(const ImageReport& image) const override {
        say("Note: Cannot compress file " + quoted(image.file) +
            " more than the original size, will flash uncompressed. Compressed size " + std::to_string(image.size) +
            " bytes >= uncompressed " + std::to_string(image.size) + " bytes.");
        show(progressBar("Writing at", image.address, 0, image.size));
    }
    void writingBlock(const ImageReport&, std::uint64_t, std::uint64_t, std::uint64_t) const override {}
    void blockWritten(const ImageReport& image, std::uint64_t done) const override {
        show(progressBar("Writing at", image.address + done, done, image.size));
    }
    void imageWritten(const ImageReport& image, const Pace& pace) const override {
        say(wroteReport(image, pace));
        say("Verifying written data...");
        say("Hash of data verified.");
    }
    void writeFinished() const override {}

    void readStarting() const override { say(kConfiguringFlashSize); }
    void blockRead(std::uint64_t done) const override {
        show(progressBar("Reading from", options_.readAddress + done, done, options_.readLength));
    }
    void readFinished(const Pace& pace) const override {
        say("Read " + std::to_string(options_.readLength) + " bytes from " + address8(options_.readAddress) + " " +
            pace.transferReport(options_.readLength) + " to " + quoted(textOfPath(options_.readFile)) + ".");
    }

    void closing() const override {
        say("");
        say(options_.closingLine);
    }

    // Release 5 resets the chip as it leaves, even after a failure.
    std::exception_ptr sayLinkLost(LinkLoss where) const override {
        closing();
        say("");
        return std::make_exception_ptr(FatalError(inFlashChipCheck(kRelease5NoData, where)));
    }
};

} // namespace

void SimulatedOutput::linkLost(LinkLoss where) const {
    std::rethrow_exception(sayLinkLost(where));
}

void SimulatedOutput::rateChange(const std::string& ending) const {
    if (options_.baud <= kConnectBaud)
        return;
    say("Changing baud rate to " + std::to_string(options_.baud) + ending);
    say("Changed.");
}

void SimulatedOutput::connecting() const {
    say("Connecting...");
}

void SimulatedOutput::chipId(std::uint32_t chipId) const {
    say("Chip ID: 0x" + hex(chipId, 8));
}

std::unique_ptr<SimulatedOutput> SimulatedOutput::inStyle(Style style, const Options& options) {
    switch (style) {
    case Style::Release3:
    case Style::Release4:
        return std::make_unique<Release3Or4Output>(options, style);
    case Style::Release5:
        return std::make_unique<Release5Output>(options);
    case Style::Release2:
        break;
    }
    return std::make_unique<Release2Output>(options);
}

} // namespace sim
