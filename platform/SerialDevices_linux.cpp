#include "platform/LinkTarget_posix.h"
#include "platform/SerialDevices.h"
#include "platform/UdevPointer_linux.h"

#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
const std::string kTtyClass = "/sys/class/tty";
const std::string kVirtualTtyFolder = "../../devices/virtual/tty/"; // where a class entry points for a console
constexpr int kHighestBluetoothPort = 255;

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Ports that have no parent device: Bluetooth, tty0tty null-modem and USB gadget ports.
bool isSerialPortWithoutParent(const std::string& name) {
    if (startsWith(name, "tnt") || startsWith(name, "ttyGS"))
        return true;
    const std::string bluetooth = "rfcomm";
    if (!startsWith(name, bluetooth) || name.size() == bluetooth.size())
        return false;
    int number = 0;
    for (const char digit : name.substr(bluetooth.size())) {
        if (digit < '0' || digit > '9')
            return false;
        number = number * 10 + (digit - '0');
        if (number > kHighestBluetoothPort)
            return false;
    }
    return true;
}

// The names of the tty class that may be serial ports; nothing when the class holds no entry at all.
std::optional<std::vector<std::string>> candidateNames() {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(kTtyClass.c_str()), &::closedir);
    if (!folder)
        return std::nullopt;
    bool anyEntry = false;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (startsWith(name, "."))
            continue;
        anyEntry = true;
        if (ttyMayBeSerialPort(name, linkTarget(kTtyClass + "/" + name)))
            names.push_back(name);
    }
    if (!anyEntry)
        return std::nullopt;
    return names;
}

// udev matches names as shell patterns; this one matches `name` alone.
std::string patternMatchingOnly(const std::string& name) {
    std::string pattern;
    for (const char character : name) {
        if (std::strchr("*?[]\\", character))
            pattern += '\\';
        pattern += character;
    }
    return pattern;
}

// The 8250 driver creates a device for every port it could have; only those the kernel found a UART for are
// ports.
bool isRealUart(const char* deviceFile) {
    const int file = ::open(deviceFile, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return false;
    serial_struct port{};
    const bool real = ::ioctl(file, TIOCGSERIAL, &port) != -1 && port.type != PORT_UNKNOWN;
    ::close(file);
    return real;
}

bool isSerialPort(udev_device& device) {
    udev_device* parent = udev_device_get_parent(&device);
    if (!parent) {
        const char* name = udev_device_get_sysname(&device);
        return name && isSerialPortWithoutParent(name);
    }
    const char* driver = udev_device_get_driver(parent);
    if (driver && std::strcmp(driver, "serial8250") == 0) {
        const char* deviceFile = udev_device_get_devnode(&device);
        return isRealUart(deviceFile ? deviceFile : "");
    }
    return true;
}
} // namespace

bool ttyMayBeSerialPort(const std::string& name, const std::string& linkTarget) {
    return linkTarget != kVirtualTtyFolder + name || isSerialPortWithoutParent(name);
}

std::optional<std::vector<std::string>> udevSerialDevices() {
    const std::optional<std::vector<std::string>> names = candidateNames();
    if (!names)
        return std::nullopt;
    std::vector<std::string> devices;
    // With no name to match, udev would match every device.
    if (names->empty())
        return devices;
    const UdevPointer<udev> context(udev_new());
    const UdevPointer<udev_enumerate> enumeration(context ? udev_enumerate_new(context.get()) : nullptr);
    if (!enumeration)
        return std::nullopt;
    udev_enumerate_add_match_subsystem(enumeration.get(), "tty");
    for (const std::string& name : *names)
        udev_enumerate_add_match_sysname(enumeration.get(), patternMatchingOnly(name).c_str());
    udev_enumerate_scan_devices(enumeration.get());
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        const UdevPointer<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (device && isSerialPort(*device)) {
            const char* deviceFile = udev_device_get_devnode(device.get());
            devices.emplace_back(deviceFile ? deviceFile : "");
        }
    }
    return devices;
}
