#pragma once

#include <optional>
#include <string>

// The group whose members may open the file at `path`, a device such as /dev/ttyUSB0, when the user may not
// open it for reading and writing: its name, or its number when it has none. Nothing when the user may, and
// nothing when the file cannot be looked at (a missing device is the flashing tool's to report).
std::optional<std::string> groupToOpenDevice(const std::string& path);
