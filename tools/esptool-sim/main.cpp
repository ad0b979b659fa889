// esptool-sim: a simulated ESP8266 behind any port name, standing in for the flashing tool esptool.exe on
// machines without a board. It takes the tool's argument lists, prints output of the same shape, line for
// line, and keeps each chip's flash contents and identity in a folder of its own, so what one run writes
// the next one reads back. Its ports can be plugged in and unplugged while Flashdock runs, and a port can be a
// simulated board behind a real serial device, which prints what the chip does as it starts.

#include "Arguments.h"
#include "Board.h"
#include "ChipStore.h"
#include "Commands.h"
#include "Output.h"
#include "Plugging.h"
#include "System.h"
#include "Text.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kFailureExitCode = 2;

// Python's own exit status for an exception that nothing caught.
constexpr int kUncaughtExceptionExitCode = 1;

void reportLines(const std::vector<std::string>& lines) {
    try {
        for (const std::string& line : lines)
            sim::say(line);
    } catch (const sim::OutputLost&) {
        // Nobody reads the output any more; the exit status still tells.
    }
}

void reportFatalError(const std::string& reason) {
    reportLines({"A fatal error occurred: " + reason});
}

void reportUncaughtException(const sim::UncaughtException& exception) {
    std::vector<std::string> lines{"Traceback (most recent call last):"};
    lines.insert(lines.end(), exception.frames.begin(), exception.frames.end());
    lines.push_back(exception.what());
    reportLines(lines);
}

} // namespace

int main(int argc, char** argv) {
    sim::writeStandardStreamsUnchanged();
    const std::string program = argc > 0 ? sim::textOfPath(sim::pathFromText(argv[0]).filename()) : "esptool-sim";
    try {
        const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
        if (const std::optional<sim::PlugRequest> plugging = sim::parsePlugRequest(arguments)) {
            std::cout << sim::carryOut(*plugging, sim::stateDirectory()) << std::endl;
            return 0;
        }
        if (const std::optional<sim::BoardRequest> board = sim::parseBoardRequest(arguments)) {
            sim::runBoard(*board, sim::stateDirectory());
            return 0;
        }
        const sim::Options options = sim::parseArguments(arguments);
        if (options.help) {
            sim::printHelp(std::cout, program);
            return 0;
        }
        sim::run(options);
        return 0;
    } catch (const sim::UsageError& error) {
        sim::printUsageLine(std::cerr, program);
        std::cerr << program << ": error: " << error.what() << std::endl;
    } catch (const sim::OutputLost&) {
        // The run has ended where its output broke.
    } catch (const sim::UncaughtException& exception) {
        reportUncaughtException(exception);
        return kUncaughtExceptionExitCode;
    } catch (const std::exception& error) {
        reportFatalError(error.what());
    }
    return kFailureExitCode;
}
