#pragma once

#include "platform/Override.h"

#include <functional>
#include <string>
#include <vector>

// Where the names of the machine's serial ports come from. Names are byte strings in the system's code page, in
// the order the source gives them, duplicates kept. A source reports no error: it finds nothing then.
using PortSource = std::function<std::vector<std::string>()>;

// The ports that the source in use finds now: the source installed last; with none installed, none.
std::vector<std::string> serialPortsFromSource();

// Installs `replacement` until the guard goes away: the system's ports at start-up, a list of a test's.
class PortSourceOverride : public ScopedOverride<PortSource> {
public:
    explicit PortSourceOverride(PortSource replacement);
};

// The system's own serial ports, read afresh at each call: the source the program installs at start-up. Each
// system defines it. Linux lists the serial devices that udev finds (or Qt, where udev has nothing to
// enumerate), then the ports named by the files of the folder FLASHDOCK_PORT_FOLDER, then those of
// FLASHDOCK_EXTRA_PORTS. Windows reads its serial-device map in the registry in use.
std::vector<std::string> systemSerialPorts();
