#include "platform/DeviceAccess.h"

// Windows names its serial ports (COM3) instead of keeping them as files with owners: nothing to check.
std::optional<std::string> groupToOpenDevice(const std::string&) {
    return std::nullopt;
}
