#pragma once

// The simulated tool's command line: the real tool's argument lists, checked before anything runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// Bad arguments: reported with the usage text on standard error, before the tool does anything.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Command { ReadMac, FlashId, ChipId, EraseFlash, WriteFlash, ReadFlash };

struct ImageToWrite {
    std::uint32_t address = 0;
    std::filesystem::path file;
};

struct Options {
    bool help = false;
    std::optional<std::string> port;
    std::uint32_t baud = 115200;
    std::string closingLine = "Hard resetting via RTS pin...";
    Command command = Command::ReadMac;
    std::string flashMode = "keep";
    std::string flashSize = "keep";
    std::string flashFrequency = "keep";
    std::vector<ImageToWrite> images;
    std::uint32_t readAddress = 0;
    std::uint32_t readLength = 0;
    std::filesystem::path readFile;
};

// Addresses and lengths are hexadecimal with "0x", or decimal.
std::optional<std::uint32_t> parseNumber(const std::string& text);

// The options of one run; a UsageError names the first argument that does not fit.
Options parseArguments(const std::vector<std::string>& arguments);

void printUsageLine(std::ostream& out, const std::string& program);
void printHelp(std::ostream& out, const std::string& program);

} // namespace sim
