#include "Output.h"

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <system_error>
#include <thread>

namespace sim {

namespace {

// A serial byte is a start bit, eight data bits and a stop bit.
constexpr int kBitsPerSerialByte = 10;

} // namespace

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string hex(std::uint64_t value, int digits) {
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

std::string address8(std::uint64_t address) {
    return "0x" + hex(address, 8);
}

std::string oneDecimal(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    for (std::string piece; std::getline(stream, piece, separator);)
        pieces.push_back(piece);
    return pieces;
}

std::string systemError(int error) {
    return std::generic_category().message(error);
}

void say(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

void show(const std::string& text) {
    std::cout << text << std::flush;
}

std::string printable(const std::string& text) {
    std::string shown;
    for (const unsigned char byte : text)
        shown += byte < 0x20 || byte == 0x7f ? "\\x" + hex(byte, 2) : std::string(1, static_cast<char>(byte));
    return shown;
}

int percentOf(std::uint64_t part, std::uint64_t whole) {
    return static_cast<int>(part * 100 / whole);
}

void Pace::pause(std::chrono::duration<double> duration) const {
    if (!instant_)
        std::this_thread::sleep_for(duration);
}

double Pace::transferSeconds(std::uint64_t bytes) const {
    return static_cast<double>(bytes) * kBitsPerSerialByte / static_cast<double>(baud_);
}

void Pace::transfer(std::uint64_t bytes) const {
    pause(std::chrono::duration<double>(transferSeconds(bytes)));
}

std::string Pace::transferReport(std::uint64_t bytes) const {
    const double kilobitsPerSecond = static_cast<double>(baud_) * 8 / kBitsPerSerialByte / 1000;
    return "in " + oneDecimal(transferSeconds(bytes)) + " seconds (" + oneDecimal(kilobitsPerSecond) + " kbit/s)";
}

Pace paceFromEnvironment(std::uint32_t baud) {
    const std::optional<std::string> speed = environmentValue("ESPTOOL_SIM_SPEED");
    if (speed && *speed != "instant")
        throw FatalError("ESPTOOL_SIM_SPEED must be 'instant' or unset, not " + quoted(*speed));
    return Pace(speed.has_value(), baud);
}

} // namespace sim
