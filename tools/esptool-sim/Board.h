#pragma once

// A simulated board behind a real serial device: `board NAME [--hold-boot] [--dio-only] [--crash] [--start-file
// FILE]` plugs the port NAME in as a device that any program opens as a serial port, on POSIX systems a
// pseudo-terminal, and runs as the board around the simulated chip of that port until it is stopped (SIGTERM,
// SIGINT, SIGHUP), when it unplugs the port again. A plugged board's port is a link, in the plugged ports' folder,
// to its device.
//
// The board prints what an ESP8266 prints as it starts (BoardStart.h), or a start file's bytes instead: at its own
// start, as at power-on, and at each hard reset that a run of the tool on the port ends with (BoardLink.h); then,
// while a program has the device open, its firmware's lines once a second, or its crash and start again. What it
// prints with no program listening is lost, as a real board's output is, except a start's: that waits for the
// next program to open the device, for a few seconds, so that Flashdock, which opens the port once the tool's run
// has ended, reads it.
//
// It prints at a real board's rates, a start at the ROM's and the firmware's lines at the firmware's, which it
// states in the chip's board.txt. A pseudo-terminal carries bytes whatever the rates, so the board reads the rate
// that the program on its device has set as each piece goes out, and what it prints at another rate comes out
// garbled, as a UART at that rate would receive it (SerialLine.h); as printed where the rate cannot be read.

#include "BoardStart.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct BoardRequest {
    std::string port;
    BoardWiring wiring;
    // A start file's bytes: printed at each start instead of the chip's start, and nothing after them.
    std::optional<std::string> recordedStart;
};

// "board NAME [--hold-boot] [--dio-only] [--crash] [--start-file FILE]"; nothing for any other command line. A
// UsageError for a NAME that plug refuses, for a FILE that cannot be read, and for any other argument.
std::optional<BoardRequest> parseBoardRequest(const std::vector<std::string>& arguments);

// Runs as the board until it is stopped. A FatalError when it cannot start: another board runs on the port, the
// system has no pseudo-terminals (Windows), or a run holds the port while the board creates its chip.
void runBoard(const BoardRequest& request, const std::filesystem::path& stateDirectory);

} // namespace sim
