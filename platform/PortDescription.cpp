#include "platform/PortDescription.h"

#include "platform/Registry.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Adapters whose own texts often leave their chip unnamed, such as the CH340's "USB Serial"; the chip is named
// unless the product text holds `namedBy` already.
struct KnownChip {
    const char* vendorId;
    const char* productId;
    const char* chip;
    const char* namedBy;
};
constexpr std::array<KnownChip, 6> kKnownChips = {{
    {"1a86", "7523", "CH340", "CH340"},
    {"1a86", "55d4", "CH9102", "CH9102"},
    {"10c4", "ea60", "CP2102", "CP210"}, // CP2102, CP2102N and CP2104 share the ids and name themselves
    {"0403", "6001", "FT232R", "FT2"},
    {"0403", "6015", "FT231X", "FT2"},
    {"067b", "2303", "PL2303", "PL2303"},
}};

const std::array<const char*, 2> kUsbEnumerators = {"USB", "FTDIBUS"};
const std::string kDeviceEnumeration = "SYSTEM\\CurrentControlSet\\Enum\\";

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char byte) { return static_cast<char>(std::tolower(byte)); });
    return text;
}

bool containsIgnoringCase(const std::string& text, const std::string& part) {
    return lowerCase(text).find(lowerCase(part)) != std::string::npos;
}

const char* chipNotNamed(const UsbDeviceFacts& device) {
    for (const KnownChip& known : kKnownChips)
        if (device.vendorId == known.vendorId && device.productId == known.productId &&
            !containsIgnoringCase(device.product, known.namedBy))
            return known.chip;
    return nullptr;
}

std::string attribute(const fs::path& folder, const char* name) {
    std::ifstream file(folder / name);
    std::string line;
    std::getline(file, line);
    // sysfs ends each attribute with a newline; a device's own texts may carry blanks around them.
    return trimmed(line, " \t\r\n");
}

// The name of the tty the device file stands for: the file behind a link such as /dev/serial/by-id/..., where
// it exists here.
std::string ttyName(const std::string& devicePath) {
    std::error_code error;
    const fs::path resolved = fs::canonical(devicePath, error);
    return (error ? fs::path(devicePath) : resolved).filename().string();
}

// "VID_1A86&PID_7523", "VID_0403+PID_6001+A50285BIA" or "VID_303A&PID_1001&MI_00": the four digits after `tag`.
std::string idIn(const std::string& hardwareId, const std::string& tag) {
    const std::string::size_type at = hardwareId.find(tag);
    return at == std::string::npos ? std::string() : lowerCase(hardwareId.substr(at + tag.size(), 4));
}

// A driver's text may point into its setup file, with the text itself after the last ';':
// "@oem23.inf,%ch340.devicedesc%;USB-SERIAL CH340".
std::string withoutSetupReference(const std::string& text) {
    if (text.empty() || text[0] != '@')
        return text;
    const std::string::size_type semicolon = text.rfind(';');
    return semicolon == std::string::npos ? std::string() : text.substr(semicolon + 1);
}

// A value that is missing or holds no string counts as none.
std::optional<std::string> stringValue(const TRegistry& registry, const std::string& name) {
    try {
        return registry.ReadString(name);
    } catch (const RegistryError&) {
        return std::nullopt;
    }
}

std::string deviceText(const TRegistry& registry, const std::string& name) {
    return withoutSetupReference(stringValue(registry, name).value_or(std::string()));
}

std::vector<std::string> subkeysOf(const std::string& path) {
    TRegistry registry;
    registry.OpenKeyReadOnly(path);
    return registry.GetKeyNames();
}

bool hasPortName(const std::string& instance, const std::string& port) {
    TRegistry parameters;
    parameters.OpenKeyReadOnly(instance + "\\Device Parameters");
    const std::optional<std::string> portName = stringValue(parameters, "PortName");
    // Windows ignores case in port names.
    return portName && lowerCase(*portName) == lowerCase(port);
}

UsbDeviceFacts instanceFacts(const std::string& instance, const std::string& hardwareId) {
    TRegistry registry;
    registry.OpenKeyReadOnly(instance);
    return {idIn(hardwareId, "VID_"), idIn(hardwareId, "PID_"), deviceText(registry, "Mfg"),
            deviceText(registry, "DeviceDesc")};
}
} // namespace

std::string describeUsbDevice(const UsbDeviceFacts& device) {
    std::string description;
    const auto add = [&description](const std::string& part) {
        if (!part.empty())
            description += (description.empty() ? "" : ", ") + part;
    };
    // "Silicon Labs CP210x USB to UART Bridge" names its maker already.
    if (!containsIgnoringCase(device.product, device.manufacturer))
        add(device.manufacturer);
    add(device.product);
    if (const char* chip = chipNotNamed(device))
        add(chip);
    if (description.empty())
        description = "USB";
    return description + " (" + device.vendorId + ":" + device.productId + ")";
}

std::optional<UsbDeviceFacts> usbFactsFromSysfs(const std::string& devicePath, const std::string& sysRoot) {
    std::error_code error;
    const fs::path root = fs::canonical(sysRoot, error);
    if (error)
        return std::nullopt;
    fs::path folder = fs::canonical(fs::path(sysRoot) / "class" / "tty" / ttyName(devicePath) / "device", error);
    if (error)
        return std::nullopt;
    for (; folder != root && folder != folder.parent_path(); folder = folder.parent_path()) {
        const std::string vendorId = attribute(folder, "idVendor");
        const std::string productId = attribute(folder, "idProduct");
        if (!vendorId.empty() && !productId.empty())
            return UsbDeviceFacts{vendorId, productId, attribute(folder, "manufacturer"), attribute(folder, "product")};
    }
    return std::nullopt;
}

std::optional<UsbDeviceFacts> usbFactsFromDeviceRegistry(const std::string& port) {
    for (const char* enumerator : kUsbEnumerators) {
        const std::string devices = kDeviceEnumeration + enumerator;
        for (const std::string& hardwareId : subkeysOf(devices)) {
            if (idIn(hardwareId, "VID_").empty())
                continue;
            const std::string device = devices + "\\" + hardwareId;
            for (const std::string& instance : subkeysOf(device))
                if (hasPortName(device + "\\" + instance, port))
                    return instanceFacts(device + "\\" + instance, hardwareId);
        }
    }
    return std::nullopt;
}
