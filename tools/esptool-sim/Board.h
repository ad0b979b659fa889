#pragma once

// A simulated board behind a real serial device: `board NAME [--hold-boot] [--dio-only] [--crash]` plugs the
// port NAME in as a device that any program opens as a serial port, on POSIX systems a pseudo-terminal, and
// runs as the board around the simulated chip of that port until it is stopped (SIGTERM, SIGINT, SIGHUP), when
// it unplugs the port again. A plugged board's port is a link, in the plugged ports' folder, to its device.
//
// The board prints what an ESP8266 prints as it starts (BoardStart.h): at its own start, as at power-on, and at
// each hard reset that a run of the tool on the port ends with (BoardLink.h); then, while a program has the
// device open, its firmware's lines once a second, or its crash and start again. What it prints with no program
// listening is lost, as a real board's output is, except a start's: that waits for the next program to open the
// device, for a few seconds, so that Flashdock, which opens the port once the tool's run has ended, reads it. A
// pseudo-terminal carries any rate, so the board does not garble what is read at a wrong one; it states the rates
// it prints at in the chip's board.txt.

#include "BoardStart.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct BoardRequest {
    std::string port;
    BoardWiring wiring;
};

// "board NAME [--hold-boot] [--dio-only] [--crash]"; nothing for any other command line. A UsageError for a NAME
// that plug refuses, and for any other argument.
std::optional<BoardRequest> parseBoardRequest(const std::vector<std::string>& arguments);

// Runs as the board until it is stopped. A FatalError when it cannot start: another board runs on the port, the
// system has no pseudo-terminals (Windows), or a run holds the port while the board creates its chip.
void runBoard(const BoardRequest& request, const std::filesystem::path& stateDirectory);

} // namespace sim
