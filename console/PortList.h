#pragma once

#include <string>
#include <vector>

// The names of the machine's serial ports, as the port source in use finds them (the system's once the program
// has started), in its order, duplicates kept; a name that begins with '-' is left out, since the tool would
// read it as an option. Reports no error.
std::vector<std::string> listSerialPorts();
