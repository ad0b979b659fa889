#pragma once

#include "platform/MemoryRegistryKey.h"

#include <optional>
#include <string>
#include <vector>

// The registry key in which the system keeps one value per present serial device, the port name as data.
inline const std::string kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The value name Windows gives the serial device numbered `number`: "\Device\Serial" and the number.
std::string serialDeviceName(int number);

// How a system without that key presents its ports there: one string value per port, in the order given,
// named by its position from 0 as serialDeviceName does.
std::vector<RegistryValue> serialCommValues(const std::vector<std::string>& ports);

// The folder that FLASHDOCK_PORT_FOLDER names; nothing when it is unset or empty.
std::optional<std::string> portFolder();

// The port names a folder holds, such as that of FLASHDOCK_PORT_FOLDER: the name of every entry not starting with
// '.', in byte order; nothing when there is no such folder. Ports appear and vanish there as files do.
std::vector<std::string> portsInFolder(const std::string& folder);

// The port names of a FLASHDOCK_EXTRA_PORTS setting: separated by ';', blanks around each trimmed, empty
// entries skipped.
std::vector<std::string> parseExtraPorts(const std::string& setting);
