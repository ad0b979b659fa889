#include "platform/PortDescription.h"

std::string serialPortDescription(const std::string& port) {
    // Network ports and the simulated tool's names are no device files.
    if (port.rfind("/dev/", 0) != 0)
        return {};
    const std::optional<UsbDeviceFacts> device = usbFactsFromSysfs(port, "/sys");
    return device ? describeUsbDevice(*device) : std::string();
}
