#pragma once

#include <optional>
#include <string>
#include <vector>

// The machine's serial devices on Linux, by their device files (/dev/ttyS0, /dev/ttyUSB0), as Qt's serial-port
// enumeration lists them through udev, in udev's order: every tty device with a parent device, unless its
// parent's driver is serial8250 and the kernel reports no real UART behind it; and the Bluetooth, null-modem
// and gadget ports, which have none. Nothing when there is no tty class in sysfs to enumerate, where Qt
// looks elsewhere.
//
// Qt asks udev about every tty device, and the 64 virtual consoles of a common machine cost it some 20 ms.
// A virtual console sits directly in the kernel's virtual tty folder, which no parent device holds, so its
// class entry alone rules it out; udev is asked about the others only.
std::optional<std::vector<std::string>> udevSerialDevices();

// Whether the tty class entry `name`, whose link points to `linkTarget`, may be a serial port: anything but a
// device directly in the virtual tty folder, unless it is one of the ports listed without a parent, a
// Bluetooth port rfcomm0 to rfcomm255, a tty0tty null-modem port (tnt...) or a USB gadget port (ttyGS...).
bool ttyMayBeSerialPort(const std::string& name, const std::string& linkTarget);
