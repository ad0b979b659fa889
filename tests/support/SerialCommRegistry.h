#pragma once

#include "platform/SerialDeviceMap.h"
#include "tests/support/MemoryRegistry.h"

#include <string>
#include <utility>
#include <vector>

// An in-memory registry in place of the system's, holding the serial-device map a test writes.
class SerialCommRegistry {
public:
    MemoryRegistry registry;

    void setSerialComm(std::vector<RegistryValue> values) {
        registry.setKey(RegistryRoot::LocalMachine, kSerialCommKey, std::move(values));
    }

    // The ports as the system would list them, under the probed device names.
    void presentPorts(const std::vector<std::string>& ports) { setSerialComm(serialCommValues(ports)); }

private:
    RegistryBackendOverride useRegistry_{registry};
};
