#pragma once

#include <optional>
#include <string>

// What the system knows of the device behind a serial port, shown beside the port's name so that a user with
// several ports sees which is the board: for a USB adapter its maker, product and USB ids, such as
// "Silicon Labs, CP2102 USB to UART Bridge Controller (10c4:ea60)" or "USB Serial, CH340 (1a86:7523)". Names and
// texts are bytes: port names in the system's code page, the device's own texts as the system gives them.

struct UsbDeviceFacts {
    std::string vendorId;     // four lower-case hexadecimal digits, such as "1a86"
    std::string productId;    // likewise, such as "7523"
    std::string manufacturer; // the device's own texts; empty when it gives none
    std::string product;
};

// The maker (unless the product text names it) and the product the device gives, then the chip of a well-known
// adapter when the product text does not name it, then the ids: "USB Serial, CH340 (1a86:7523)"; "USB
// (2341:0043)" when nothing else is known.
std::string describeUsbDevice(const UsbDeviceFacts& device);

// The USB device behind the tty device file `devicePath` (/dev/ttyUSB0, or a link to one), as sysfs under
// `sysRoot` shows it: the first folder with USB ids above the tty's device. Nothing for a port that is no USB
// device, or no tty device at all.
std::optional<UsbDeviceFacts> usbFactsFromSysfs(const std::string& devicePath, const std::string& sysRoot);

// The USB device that Windows gave the port name `port` (COM3), from its device registry: the instance of
// SYSTEM\CurrentControlSet\Enum\USB or \FTDIBUS whose "Device Parameters" hold that port name, read through the
// registry in use. Nothing when no USB device has the port.
std::optional<UsbDeviceFacts> usbFactsFromDeviceRegistry(const std::string& port);

// The description of the port named `port` in the port list, as this system knows it; empty when it knows
// nothing, as for network ports and the simulated tool's. Reads the system at each call (a few files or keys).
std::string serialPortDescription(const std::string& port);
