#pragma once

#include <string>
#include <vector>

// The names of the machine's serial ports, from the system's serial-device map in its enumeration order,
// duplicates kept. Empty when the map is missing or none of its values is named like a serial device
// numbered 0 to 20. Reports no error.
std::vector<std::string> listSerialPorts();
