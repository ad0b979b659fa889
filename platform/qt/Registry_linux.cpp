#include "platform/Registry.h"
#include "platform/SerialDeviceMap.h"
#include "platform/SerialDevices.h"

#include <QFile>
#include <QSerialPortInfo>

// Linux has no registry. The one key the program reads, the serial-device map, is made afresh at each opening
// from the serial ports Qt finds, then the ports named by the files of the folder FLASHDOCK_PORT_FOLDER, where
// the simulated flashing tool plugs its ports in, then the ports the user names in FLASHDOCK_EXTRA_PORTS, such
// as network ports (socket://host:port) that no enumeration can find.

namespace {
constexpr const char* kExtraPortsVariable = "FLASHDOCK_EXTRA_PORTS";

std::vector<std::string> serialDevicePaths() {
    // The same list as Qt's, at a fraction of its cost where udev knows the tty devices.
    if (std::optional<std::vector<std::string>> devices = udevSerialDevices())
        return *std::move(devices);
    std::vector<std::string> paths;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        paths.push_back(QFile::encodeName(port.systemLocation()).toStdString());
    return paths;
}

std::vector<std::string> presentPorts() {
    std::vector<std::string> ports = serialDevicePaths();
    if (const std::optional<std::string> folder = portFolder())
        for (std::string& port : portsInFolder(*folder))
            ports.push_back(std::move(port));
    for (std::string& extra : parseExtraPorts(qgetenv(kExtraPortsVariable).toStdString()))
        ports.push_back(std::move(extra));
    return ports;
}

class SerialDeviceRegistry : public RegistryBackend {
public:
    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& path, uint32_t) override {
        if (root != RegistryRoot::LocalMachine || path != kSerialCommKey)
            return nullptr;
        return std::make_unique<MemoryRegistryKey>(serialCommValues(presentPorts()));
    }
};
} // namespace

RegistryBackend& systemRegistry() {
    static SerialDeviceRegistry serialDevices;
    return serialDevices;
}
