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

// Whose output the run prints, line for line: the simulator's own shape of release 2, or that of the
// real tool's release 3, 4 or 5.
enum class Style { Release2 = 2, Release3 = 3, Release4 = 4, Release5 = 5 };

// A name written with underscores, as releases before 5 spell it; release 5 warns about each one.
struct UnderscoreName {
    enum class Kind { Choice, Option, Command };
    Kind kind;
    std::string name;
    std::string option; // the option that a choice belongs to
};

struct ImageToWrite {
    std::uint32_t address = 0;
    std::filesystem::path file;
};

struct Options {
    bool help = false;
    std::optional<std::string> port;
    std::uint32_t baud = 115200;
    std::string closingLine = "Hard resetting via RTS pin...";
    bool hardReset = true; // the run ends by resetting the chip through the port: --after hard_reset
    Command command = Command::ReadMac;
    std::string flashMode = "keep";
    std::string flashSize = "keep";
    std::string flashFrequency = "keep";
    std::vector<ImageToWrite> images;
    std::uint32_t readAddress = 0;
    std::uint32_t readLength = 0;
    std::filesystem::path readFile;
    std::optional<Style> style;
    // In the order release 5 warns about them: the tool's options, the command's options, the command.
    std::vector<UnderscoreName> underscoreNames;
};

// The options of one run; a UsageError names the first argument that does not fit.
Options parseArguments(const std::vector<std::string>& arguments);

// The style asked for by --style, else by the environment's value, else release 2's.
Style chosenStyle(const Options& options, const std::optional<std::string>& environmentStyle);

void printUsageLine(std::ostream& out, const std::string& program);
void printHelp(std::ostream& out, const std::string& program);

} // namespace sim
