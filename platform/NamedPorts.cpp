#include "platform/NamedPorts.h"

#include "platform/Environment.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

std::vector<std::string> namedPorts() {
    std::vector<std::string> ports;
    if (const std::optional<std::string> folder = portFolder())
        ports = portsInFolder(*folder);
    for (std::string& extra : parseExtraPorts(environmentVariable("FLASHDOCK_EXTRA_PORTS").value_or("")))
        ports.push_back(std::move(extra));
    return ports;
}

std::optional<std::string> portFolder() {
    std::optional<std::string> folder = environmentVariable("FLASHDOCK_PORT_FOLDER");
    if (folder && folder->empty())
        return std::nullopt;
    return folder;
}

std::string deviceOfPort(const std::string& port) {
    const std::optional<std::string> folder = portFolder();
    if (!folder || port.empty() || port.find_first_of("/\\") != std::string::npos)
        return port;
    const std::filesystem::path entry = std::filesystem::path(*folder) / port;
    std::error_code error;
    return std::filesystem::is_symlink(entry, error) ? entry.string() : port;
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
