#include "platform/NamedPorts.h"
#include "platform/PortSource.h"
#include "platform/SerialDevices.h"

#include <QFile>
#include <QSerialPortInfo>

// Linux lists the serial ports Qt finds, then the ports that no enumeration can find: those the simulated
// flashing tool plugs in and those the user names, such as network ports (socket://host:port).

namespace {
std::vector<std::string> serialDevicePaths() {
    // The same list as Qt's, at a fraction of its cost where udev knows the tty devices.
    if (std::optional<std::vector<std::string>> devices = udevSerialDevices())
        return *std::move(devices);
    std::vector<std::string> paths;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        paths.push_back(QFile::encodeName(port.systemLocation()).toStdString());
    return paths;
}
} // namespace

std::vector<std::string> systemSerialPorts() {
    std::vector<std::string> ports = serialDevicePaths();
    for (std::string& port : namedPorts())
        ports.push_back(std::move(port));
    return ports;
}
