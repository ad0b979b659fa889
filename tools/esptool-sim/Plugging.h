#pragma once

// Simulated ports plugged in and unplugged while Flashdock runs: `plug NAME` and `unplug NAME` make the port
// appear in and vanish from Flashdock's port list, as a board on a USB cable does. A plugged port is a file
// named after it in the state folder's "ports" folder, which Flashdock lists when FLASHDOCK_PORT_FOLDER names it;
// the file holds the port's link, empty for one that carries every rate. The chip behind a port keeps its flash
// while it is unplugged, as a board does.

#include "Link.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class Plugging { In, Out };

struct PlugRequest {
    Plugging plugging = Plugging::In;
    std::string port;
    Link link; // of a port plugged in
};

// The folder of the plugged ports in the state folder.
std::filesystem::path pluggedPortsFolder(const std::filesystem::path& stateDirectory);

// "plug NAME [--link LINK]" or "unplug NAME"; nothing for any other command line, which the tool's own parser
// reads. LINK is a top rate, "RATE" or "RATE,half-way" (see Link.h). A UsageError when the name is missing,
// followed by anything else, not plain (letters, digits, '-' and '_'), since it becomes a file name as it is,
// or begins with '-', which would reach the tool as an option; or when LINK is none.
std::optional<PlugRequest> parsePlugRequest(const std::vector<std::string>& arguments);

// The same checks of a port's NAME for another `command` that plugs one in: a UsageError for a name that is not
// plain or begins with '-'.
void requirePortName(const std::string& command, const std::string& port);

// Plugs the port in with its link, or unplugs it; a port plugged in again gets the link given now. Returns the
// line that says what was done.
std::string carryOut(const PlugRequest& request, const std::filesystem::path& stateDirectory);

// What the port's file holds, without its trailing blanks; nothing when the port is not plugged in.
std::optional<std::string> pluggedPortContents(const std::string& port, const std::filesystem::path& stateDirectory);

} // namespace sim
