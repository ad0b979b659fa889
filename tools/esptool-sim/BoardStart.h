#pragma once

// What a simulated board prints, as an ESP8266 does: its boot ROM's line at each reset, then, from a flash it can
// read, the lines of the image's load and the firmware's own lines, or else the ROM's failure. Text only; the
// board that prints it is in Board.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// The rates it prints at: the boot ROM's, that of a 26 MHz crystal, and the firmware's.
constexpr std::uint32_t kRomBaud = 74880;
constexpr std::uint32_t kFirmwareBaud = 115200;

// How the board around the chip is built and set.
struct BoardWiring {
    bool bootButtonHeld = false; // GPIO0 is low at every reset: the ROM waits in download mode
    bool dioOnly = false;        // the flash has two data lines: an image in qio or qout mode cannot be read
    bool crashes = false;        // the firmware crashes as it starts, whatever the image
};

enum class ResetCause { PowerOn = 1, ResetPin = 2, Watchdog = 4 };

// How a start goes on after its first output.
enum class AfterStart { Nothing, FirmwareLines, CrashAgain };

struct BoardStart {
    std::string output; // all at once
    AfterStart then = AfterStart::Nothing;
};

// The bytes of an image's header, at the flash's start, that a start reads.
constexpr std::size_t kImageHeaderBytes = 4;

// A start from `flashStart`, the flash's first bytes, which tell whether it holds an image and in which flash
// mode; `writtenMode`, when given, is the mode the last write at 0x0 asked for, which the real tool writes into
// the image's header.
BoardStart boardStart(const BoardWiring& wiring, const std::string& flashStart,
                      const std::optional<std::string>& writtenMode, ResetCause cause);

// What the firmware prints once a second, here after `seconds`.
std::string firmwareLine(int seconds);

} // namespace sim
