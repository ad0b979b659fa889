#include "Plugging.h"

#include "Arguments.h"
#include "ChipStore.h"
#include "System.h"
#include "Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace sim {

namespace {
const char* const kPortsFolder = "ports";

bool isPlainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char byte) { return isPlainNameByte(static_cast<unsigned char>(byte)); });
}

const char* const kLinkOption = "--link";

// The port's file takes the place of whatever its entry was in one step, a board's link to its device too, so
// that a port plugged in before never leaves the list meanwhile. It is written first under a name that starts
// with '.', which Flashdock does not list.
void plugIn(const fs::path& file, const Link& link) {
    fs::create_directories(file.parent_path());
    const fs::path written = file.parent_path() / ("." + textOfPath(file.filename()) + ".new");
    {
        std::ofstream out(written, std::ios::trunc);
        if (!(out << textOf(link)) || !out.flush())
            throw FatalError("cannot write " + textOfPath(written));
    }
    fs::rename(written, file);
}

std::string pluggedInLine(const PlugRequest& request) {
    const std::string line = request.port + " plugged in";
    if (!request.link.topBaud)
        return line;
    return line + ", its link carrying at most " + std::to_string(*request.link.topBaud) + " baud" +
           (request.link.breaksHalfWay ? ", and faster rates half-way" : "");
}

// NAME alone, or for plug NAME --link LINK.
bool hasItsShape(const std::vector<std::string>& arguments) {
    return arguments.size() == 2 || (arguments[0] == "plug" && arguments.size() == 4 && arguments[2] == kLinkOption);
}
} // namespace

fs::path pluggedPortsFolder(const fs::path& stateDirectory) {
    return stateDirectory / kPortsFolder;
}

std::optional<PlugRequest> parsePlugRequest(const std::vector<std::string>& arguments) {
    if (arguments.empty() || (arguments[0] != "plug" && arguments[0] != "unplug"))
        return std::nullopt;
    const std::string& command = arguments[0];
    if (!hasItsShape(arguments))
        throw UsageError(command + ": expected one port NAME" +
                         (command == "plug" ? std::string(", then ") + kLinkOption + " LINK if you like" : ""));
    const std::string& port = arguments[1];
    requirePortName(command, port);
    if (command == "unplug")
        return PlugRequest{Plugging::Out, port, Link{}};
    const std::string linkText = arguments.size() == 4 ? arguments[3] : "";
    const std::optional<Link> link = parseLink(linkText);
    if (!link)
        throw UsageError(command + ": " + kLinkOption + " takes RATE or RATE,half-way, the rate " +
                         std::to_string(kConnectBaud) + " or more, not " + quoted(linkText));
    return PlugRequest{Plugging::In, port, *link};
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
        plugIn(file, request.link);
        return pluggedInLine(request);
    }
    fs::remove(file);
    return request.port + " unplugged";
}

std::optional<std::string> pluggedPortContents(const std::string& port, const fs::path& stateDirectory) {
    // Other names cannot be plugged in; the file system would read some of them as another file.
    if (!isPlainName(port))
        return std::nullopt;
    const fs::path file = pluggedPortsFolder(stateDirectory) / pathFromText(port);
    // A board's port is a link to its device, which holds what the board prints, not a link's rate.
    std::error_code ignored;
    if (!fs::is_regular_file(fs::symlink_status(file, ignored)))
        return std::nullopt;
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    contents.erase(contents.find_last_not_of(" \t\r\n") + 1);
    return contents;
}

} // namespace sim
