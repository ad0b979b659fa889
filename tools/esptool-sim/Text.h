#pragma once

// The simulated tool's general helpers: the error that ends a run, the text of numbers, quotes and lists,
// and the environment's values. They know nothing of the tool's parts.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// Failures of a run that has started: reported in the output, as a tool does.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failure that the real tool does not catch: Python ends the run with a traceback, its frames cut to the place
// of the failure, and the exception's line last, what() here.
struct UncaughtException : std::runtime_error {
    UncaughtException(std::vector<std::string> frames, const std::string& exceptionLine)
        : std::runtime_error(exceptionLine), frames(std::move(frames)) {}
    std::vector<std::string> frames;
};

// A file the real tool may not write. It opens the file without catching the failure, so its traceback ends
// "PermissionError: [Errno 13] Permission denied: 'x.bin'".
struct PermissionDenied : UncaughtException {
    // `file` is the name as the command line gave it.
    explicit PermissionDenied(const std::string& file);
};

// A string as Python's repr() shows it: in single quotes, or double quotes when it holds a single quote and no
// double one, with backslashes doubled.
std::string pythonRepr(const std::string& text);

std::string quoted(const std::string& text);
std::string hex(std::uint64_t value, int digits);
// "26.7": one digit after the point.
std::string oneDecimal(double value);
std::string address8(std::uint64_t address);
std::vector<std::string> splitAt(const std::string& text, char separator);
// The system's text for an errno value, such as "Permission denied".
std::string systemError(int error);

// Port names are printed without control characters, which would break the output into more lines.
std::string printable(const std::string& text);

// Addresses and lengths are hexadecimal with "0x", or decimal.
std::optional<std::uint32_t> parseNumber(const std::string& text);

// The variable's value; none when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

} // namespace sim
