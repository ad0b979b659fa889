#pragma once

// What the simulated tool prints: its output stream and the lines of each release's style.

#include "Arguments.h"
#include "Pace.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// The output can no longer be written, as when its reader has gone away: the run ends there, as a real tool
// ends when its output breaks.
struct OutputLost : std::runtime_error {
    OutputLost() : std::runtime_error("the output cannot be written") {}
};

// Every piece of output is flushed at once, so a reader sees it while the run goes on. Throws OutputLost.
void say(const std::string& line);

// Where the link lost the chip: right after the switch to the run's rate, or half-way through its transfer.
enum class LinkLoss { AfterRateChange, HalfWay };

// One image of a write, as the output tells of it.
struct ImageReport {
    std::uint32_t address = 0;
    std::uint64_t size = 0;
    std::string file;
    bool startsWithImageHeader = false;
};

// The lines of a run in one release's style, part by part, in the order the run reaches them. Every line
// is printed as it happens; the progress of a transfer comes in that release's form.
class SimulatedOutput {
public:
    static std::unique_ptr<SimulatedOutput> inStyle(Style style, const Options& options);
    explicit SimulatedOutput(const Options& options) : options_(options) {}
    virtual ~SimulatedOutput() = default;

    // Printed before the port is opened.
    virtual void opening() const = 0;
    // The connection, the chip found and the stub loaded into it. Releases 3 to 5 say "Connecting..." alone.
    virtual void connecting() const;
    virtual void chipDetected(const std::string& mac) const = 0;
    virtual void uploadingStub() const = 0;
    // With the switch to a --baud above the rate of the connection, which the stub makes.
    virtual void stubRunning() const = 0;

    // The commands' own lines.
    virtual void mac(const std::string& mac) const = 0;
    virtual void flashId(std::uint8_t manufacturer, std::uint32_t deviceId, int megabytes) const = 0;
    // Every release prints the chip ID alike.
    void chipId(std::uint32_t chipId) const;

    virtual void erasing() const = 0;
    virtual void erased(double seconds) const = 0;

    virtual void writeStarting(const std::vector<ImageReport>& images) const = 0;
    virtual void imageStarting(const ImageReport& image) const = 0;
    // Before the block at `offset`, the `index`th of `blocks`, is sent, and after it has been written.
    virtual void writingBlock(const ImageReport& image, std::uint64_t offset, std::uint64_t index,
                              std::uint64_t blocks) const = 0;
    virtual void blockWritten(const ImageReport& image, std::uint64_t done) const = 0;
    virtual void imageWritten(const ImageReport& image, const Pace& pace) const = 0;
    virtual void writeFinished() const = 0;

    virtual void readStarting() const = 0;
    virtual void blockRead(std::uint64_t done) const = 0;
    virtual void readFinished(const Pace& pace) const = 0;

    virtual void closing() const = 0;

    // The chip no longer answers over the link: what the release prints then, and the run ends as the release
    // ends it, with a FatalError or an UncaughtException.
    [[noreturn]] void linkLost(LinkLoss where) const;

protected:
    // Prints the release's lines for a chip lost over the link; returns the failure that ends the run.
    virtual std::exception_ptr sayLinkLost(LinkLoss where) const = 0;

    // "Changing baud rate to RATE" with the release's ending, and "Changed.", when the run asks for a rate above
    // the connection's.
    void rateChange(const std::string& ending) const;

    const Options& options_;
};

} // namespace sim
