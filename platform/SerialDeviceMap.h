#pragma once

#include <string>
#include <vector>

// The registry key in which Windows keeps one value per present serial device, the port name as data.
inline const std::string kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The port names of the serial-device map, read through the registry in use, in its enumeration order,
// duplicates kept: the data of every string value, whatever its name, once one of the 21 names "\Device\Serial0"
// to "\Device\Serial20" exists among them; none when none does or the key is missing.
std::vector<std::string> serialDeviceMapPorts();
