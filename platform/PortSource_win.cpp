#include "platform/PortSource.h"

#include "platform/SerialDeviceMap.h"

// Windows keeps one value per present serial device in its serial-device map.
std::vector<std::string> systemSerialPorts() {
    return serialDeviceMapPorts();
}
