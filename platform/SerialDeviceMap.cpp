#include "platform/SerialDeviceMap.h"

#include "platform/Environment.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

std::string serialDeviceName(int number) {
    return "\\Device\\Serial" + std::to_string(number);
}

std::vector<RegistryValue> serialCommValues(const std::vector<std::string>& ports) {
    std::vector<RegistryValue> values;
    values.reserve(ports.size());
    for (const std::string& port : ports)
        values.push_back({serialDeviceName(static_cast<int>(values.size())), port});
    return values;
}

std::optional<std::string> portFolder() {
    std::optional<std::string> folder = environmentVariable("FLASHDOCK_PORT_FOLDER");
    if (folder && folder->empty())
        return std::nullopt;
    return folder;
}

std::vector<std::string> portsInFolder(const std::string& folder) {
    std::vector<std::string> ports;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (name.rfind('.', 0) != 0)
            ports.push_back(std::move(name));
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

std::vector<std::string> parseExtraPorts(const std::string& setting) {
    std::vector<std::string> ports;
    std::istringstream entries(setting);
    for (std::string entry; std::getline(entries, entry, ';');) {
        std::string port = trimmed(entry, " \t");
        if (!port.empty())
            ports.push_back(std::move(port));
    }
    return ports;
}
