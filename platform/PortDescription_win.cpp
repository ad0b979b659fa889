#include "platform/PortDescription.h"

std::string serialPortDescription(const std::string& port) {
    const std::optional<UsbDeviceFacts> device = usbFactsFromDeviceRegistry(port);
    return device ? describeUsbDevice(*device) : std::string();
}
