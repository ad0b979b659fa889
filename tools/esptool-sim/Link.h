#pragma once

// The serial link between the tool and a simulated chip: the USB serial adapter, its cable and its driver. Every
// link carries the 115200 baud that a connection starts at. One with a top rate carries nothing faster: a run
// given a faster --baud switches to it once the stub runs ("Changed.") and then hears no more from the chip,
// at once or, on a link that carries the rate only mostly, half-way through its transfer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sim {

// The rate every connection starts at; the tool switches to a faster --baud only once the stub runs.
constexpr std::uint32_t kConnectBaud = 115200;

struct Link {
    std::optional<std::uint32_t> topBaud; // none: the link carries every rate
    bool breaksHalfWay = false;           // above its top rate it carries the first half of a transfer

    bool carries(std::uint32_t baud) const { return !topBaud || baud <= *topBaud; }
};

// "" (every rate), "RATE" or "RATE,half-way", as a plugged port's file and ESPTOOL_SIM_LINK hold a link; nothing
// for any other text, or a rate below the one every connection starts at.
std::optional<Link> parseLink(const std::string& text);
std::string textOf(const Link& link);

// The port's link: ESPTOOL_SIM_LINK's entry for the port (PORT=LINK, entries separated by ';'), else the one
// `plug` gave it, else one that carries every rate. A FatalError when the entry or the file is not a link.
Link linkOf(const std::string& port, const std::filesystem::path& stateDirectory);

} // namespace sim
