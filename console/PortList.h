#pragma once

#include "platform/Override.h"

#include <future>
#include <string>
#include <vector>

// The names of the machine's serial ports, from the system's serial-device map in its enumeration order,
// duplicates kept. Empty when the map is missing or none of its values is named like a serial device
// numbered 0 to 20. Reports no error.
std::vector<std::string> listSerialPorts();

// The port list of the start-up fill, read by listSerialPorts on a worker thread from the moment this object
// is made. The enumeration costs tens of milliseconds on machines with many tty devices; started before the
// toolkit's own start-up, it runs beside it instead of delaying the window. The worker touches nothing but
// its list. Made and dropped on the UI thread, after the registry backend is installed; dropping it waits
// for a read nobody took.
class SerialPortsReadAhead {
public:
    SerialPortsReadAhead();

private:
    std::future<std::vector<std::string>> ports_;
    ScopedOverride<std::future<std::vector<std::string>>*> offered_;
};

// The list for the start-up fill of the port box: the one read ahead, waited for, if one is waiting;
// otherwise, as for any later fill, a fresh listSerialPorts().
std::vector<std::string> serialPortsForStartupFill();
