#include "Plugging.h"

#include "Arguments.h"
#include "ChipStore.h"
#include "System.h"
#include "Text.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace sim {

namespace {
const char* const kPortsFolder = "ports";

bool isPlainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char byte) { return isPlainNameByte(static_cast<unsigned char>(byte)); });
}

void plugIn(const fs::path& file) {
    fs::create_directories(file.parent_path());
    if (!std::ofstream(file, std::ios::app))
        throw FatalError("cannot write " + textOfPath(file));
}
} // namespace

fs::path pluggedPortsFolder(const fs::path& stateDirectory) {
    return stateDirectory / kPortsFolder;
}

std::optional<PlugRequest> parsePlugRequest(const std::vector<std::string>& arguments) {
    if (arguments.empty() || (arguments[0] != "plug" && arguments[0] != "unplug"))
        return std::nullopt;
    const std::string& command = arguments[0];
    if (arguments.size() != 2)
        throw UsageError(command + ": expected one port NAME");
    const std::string& port = arguments[1];
    requirePortName(command, port);
    return PlugRequest{command == "plug" ? Plugging::In : Plugging::Out, port};
}

void requirePortName(const std::string& command, const std::string& port) {
    if (!isPlainName(port))
        throw UsageError(command + ": the port NAME may hold only letters, digits, '-' and '_': " + quoted(port));
    // Flashdock would hand such a name to the tool, which would take it for an option.
    if (port[0] == '-')
        throw UsageError(command + ": the port NAME may not begin with '-': " + quoted(port));
}

std::string carryOut(const PlugRequest& request, const fs::path& stateDirectory) {
    const fs::path file = pluggedPortsFolder(stateDirectory) / pathFromText(request.port);
    if (request.plugging == Plugging::In) {
        plugIn(file);
        return request.port + " plugged in";
    }
    fs::remove(file);
    return request.port + " unplugged";
}

} // namespace sim
