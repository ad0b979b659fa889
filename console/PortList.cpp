#include "console/PortList.h"

#include "platform/PortSource.h"

#include <algorithm>

namespace {
// The tool would read such a name as an option rather than as its port.
bool looksLikeAnOption(const std::string& port) {
    return !port.empty() && port[0] == '-';
}
} // namespace

std::vector<std::string> listSerialPorts() {
    std::vector<std::string> ports = serialPortsFromSource();
    ports.erase(std::remove_if(ports.begin(), ports.end(), looksLikeAnOption), ports.end());
    return ports;
}
