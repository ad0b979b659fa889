#include "Pace.h"

#include "Text.h"

#include <optional>
#include <thread>

namespace sim {

namespace {
// A serial byte is a start bit, eight data bits and a stop bit.
constexpr int kBitsPerSerialByte = 10;
} // namespace

void Pace::pause(std::chrono::duration<double> duration) const {
    if (speedUp_ > 0)
        std::this_thread::sleep_for(duration / speedUp_);
}

double Pace::kilobitsPerSecond() const {
    return static_cast<double>(baud_) * 8 / kBitsPerSerialByte / 1000;
}

double Pace::transferSeconds(std::uint64_t bytes) const {
    return static_cast<double>(bytes) * kBitsPerSerialByte / static_cast<double>(baud_);
}

void Pace::transfer(std::uint64_t bytes) const {
    pause(std::chrono::duration<double>(transferSeconds(bytes)));
}

std::string Pace::transferReport(std::uint64_t bytes, const std::string& rateLabel) const {
    return "in " + oneDecimal(transferSeconds(bytes)) + " seconds (" + rateLabel + oneDecimal(kilobitsPerSecond()) +
           " kbit/s)";
}

Pace paceFromEnvironment(std::uint32_t baud) {
    const std::optional<std::string> speed = environmentValue("ESPTOOL_SIM_SPEED");
    if (!speed)
        return Pace(1, baud);
    if (*speed == "instant")
        return Pace(0, baud);
    const std::optional<std::uint32_t> speedUp = parseNumber(*speed);
    if (!speedUp || *speedUp == 0)
        throw FatalError("ESPTOOL_SIM_SPEED must be 'instant', a whole number of times a real board's speed, or "
                         "unset, not " +
                         quoted(*speed));
    return Pace(*speedUp, baud);
}

} // namespace sim
