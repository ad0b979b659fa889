#pragma once

// What the simulated tool prints and how long it takes: its text helpers, its output stream, and the pace of
// a transfer at a given baud rate.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// Failures of a run that has started: reported in the output, as a tool does.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string quoted(const std::string& text);
std::string joined(const std::vector<std::string>& items);
std::string hex(std::uint64_t value, int digits);
std::string address8(std::uint64_t address);
std::string oneDecimal(double value);
std::vector<std::string> splitAt(const std::string& text, char separator);
// The system's text for an errno value, such as "Permission denied".
std::string systemError(int error);

// The variable's value; none when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

// Every piece of output is flushed at once, so a reader sees it while the run goes on.
void say(const std::string& line);
void show(const std::string& text);

// Port names are printed without control characters, which would break the output into more lines.
std::string printable(const std::string& text);

int percentOf(std::uint64_t part, std::uint64_t whole);

// How long things take: as long as with a real board, or no time at all when tests ask for speed.
class Pace {
public:
    Pace(bool instant, std::uint32_t baud) : instant_(instant), baud_(baud) {}

    void pause(std::chrono::duration<double> duration) const;
    double transferSeconds(std::uint64_t bytes) const;
    void transfer(std::uint64_t bytes) const;
    std::string transferReport(std::uint64_t bytes) const;

private:
    bool instant_;
    std::uint32_t baud_;
};

Pace paceFromEnvironment(std::uint32_t baud);

} // namespace sim
