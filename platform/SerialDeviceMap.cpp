#include "platform/SerialDeviceMap.h"

#include "platform/Registry.h"

namespace {
constexpr int kHighestProbedDevice = 20;

// The value name Windows gives the serial device numbered `number`.
std::string serialDeviceName(int number) {
    return "\\Device\\Serial" + std::to_string(number);
}

bool anyProbedDeviceExists(const TRegistry& registry) {
    bool found = false;
    // Every name is probed; an earlier hit does not stop the others.
    for (int number = 0; number <= kHighestProbedDevice; ++number)
        if (registry.ValueExists(serialDeviceName(number)))
            found = true;
    return found;
}
} // namespace

std::vector<std::string> serialDeviceMapPorts() {
    std::vector<std::string> ports;
    TRegistry registry;
    registry.Access = kRegistryKeyRead;
    registry.RootKey = RegistryRoot::LocalMachine;
    // A key that fails to open makes every query below find nothing, so the list stays empty.
    registry.OpenKeyReadOnly(kSerialCommKey);
    if (!anyProbedDeviceExists(registry))
        return ports;
    for (const std::string& name : registry.GetValueNames()) {
        try {
            ports.push_back(registry.ReadString(name));
        } catch (const RegistryError&) {
            // A value without a string names no port; the others still do.
        }
    }
    return ports;
}
