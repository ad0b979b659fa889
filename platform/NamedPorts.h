#pragma once

#include <optional>
#include <string>
#include <vector>

// Ports that no enumeration of the system's devices finds, named instead: those the simulated flashing tool plugs
// in, as files of the folder FLASHDOCK_PORT_FOLDER, and those the user names in FLASHDOCK_EXTRA_PORTS, such as
// network ports (socket://host:port, rfc2217://host:port).

// The ports of the folder, in byte order, then the extra ports, in the order named.
std::vector<std::string> namedPorts();

// The folder that FLASHDOCK_PORT_FOLDER names; nothing when it is unset or empty.
std::optional<std::string> portFolder();

// The device a program opens for `port`: the entry of FLASHDOCK_PORT_FOLDER when it is a link there, as a
// simulated board's port is (its device lies elsewhere); else the name itself, which the system resolves.
std::string deviceOfPort(const std::string& port);

// The port names a folder holds, such as that of FLASHDOCK_PORT_FOLDER: the name of every entry not starting with
// '.', in byte order; nothing when there is no such folder. Ports appear and vanish there as files do.
std::vector<std::string> portsInFolder(const std::string& folder);

// The port names of a FLASHDOCK_EXTRA_PORTS setting: separated by ';', blanks around each trimmed, empty
// entries skipped.
std::vector<std::string> parseExtraPorts(const std::string& setting);
