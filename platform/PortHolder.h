#pragma once

#include <optional>
#include <string>

// The program that holds a serial port open, such as a serial monitor a user forgot, so that a port the flashing
// tool found busy can be named with what keeps it busy.
struct PortHolder {
    std::string name; // the program's name as the system keeps it for the process, such as "minicom"
    long pid = 0;
};

// The first process, by number, with the device file at `devicePath` among its open files, as the process
// folders under `processRoot` show them (on Linux /proc; tests give a recorded tree). Nothing when no process
// that the system lets us look into holds it, and always nothing on systems that do not show this.
std::optional<PortHolder> findPortHolder(const std::string& devicePath, const std::string& processRoot = "/proc");
