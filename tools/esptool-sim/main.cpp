// esptool-sim: a simulated ESP8266 behind any port name, standing in for the flashing tool esptool.exe on
// machines without a board. It takes the tool's argument lists, prints output of the same shape, line for
// line, and keeps each chip's flash contents and identity in a folder of its own, so what one run writes
// the next one reads back.

#include "Arguments.h"
#include "Commands.h"
#include "Output.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace {

constexpr int kFailureExitCode = 2;

} // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "esptool-sim";
    try {
        const sim::Options options =
            sim::parseArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
        if (options.help) {
            sim::printHelp(std::cout, program);
            return 0;
        }
        sim::run(options);
        return 0;
    } catch (const sim::UsageError& error) {
        sim::printUsageLine(std::cerr, program);
        std::cerr << program << ": error: " << error.what() << std::endl;
    } catch (const std::exception& error) {
        sim::say(std::string("A fatal error occurred: ") + error.what());
    }
    return kFailureExitCode;
}
