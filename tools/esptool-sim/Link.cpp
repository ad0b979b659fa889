/*
 * Finds the link of a port and converts links to and from their text. linkOf tries the
 * environment's list, then the plugged port's contents, and falls back to a link without a top
 * rate. Text from either source goes through requireLink, which turns parseLink's empty result
 * into a FatalError naming that source.
 */
#include "Link.h"

#include "Plugging.h"
#include "System.h"
#include "Text.h"

namespace sim {

namespace {
const char* const kHalfWay = "half-way";
const char* const kLinkVariable = "ESPTOOL_SIM_LINK";

// The entry for `port` in ESPTOOL_SIM_LINK's list; nothing when it has none. A port name may hold '=': the link
// follows the last one.
std::optional<std::string> linkEntryFor(const std::string& port, const std::string& list) {
    // The first matching entry wins when a port is listed twice. Entries without '=' are passed
    // over.
    for (const std::string& entry : splitAt(list, ';')) {
        const std::size_t equals = entry.rfind('=');
        if (equals != std::string::npos && entry.substr(0, equals) == port)
            return entry.substr(equals + 1);
    }
    return std::nullopt;
}

Link requireLink(const std::string& text, const std::string& source) {
    const std::optional<Link> link = parseLink(text);
    if (!link)
        throw FatalError(source + ": " + quoted(text) + " is no link: expected RATE or RATE," + kHalfWay +
                         ", the rate " + std::to_string(kConnectBaud) + " or more");
    return *link;
}
} // namespace

std::optional<Link> parseLink(const std::string& text) {
    if (text.empty())
        return Link{};
    const std::vector<std::string> parts = splitAt(text, ',');
    const std::optional<std::uint32_t> rate = parseNumber(parts[0]);
    // "230400" and "230400,half-way" pass; "9600" is too slow, and "230400," is caught by its last
    // character.
    if (!rate || *rate < kConnectBaud || parts.size() > 2 || (parts.size() == 2 && parts[1] != kHalfWay) ||
        text.back() == ',')
        return std::nullopt;
    return Link{rate, parts.size() == 2};
}

// Gives text that parseLink reads back. Without a top rate, breaksHalfWay has no meaning and is
// dropped.
std::string textOf(const Link& link) {
    if (!link.topBaud)
        return "";
    return std::to_string(*link.topBaud) + (link.breaksHalfWay ? std::string(",") + kHalfWay : "");
}

Link linkOf(const std::string& port, const std::filesystem::path& stateDirectory) {
    // An entry with nothing after its '=' still counts: it gives a link for every rate and
    // overrides the plugged one.
    if (const std::optional<std::string> list = environmentValue(kLinkVariable))
        if (const std::optional<std::string> entry = linkEntryFor(port, *list))
            return requireLink(*entry, kLinkVariable);
    if (const std::optional<std::string> plugged = pluggedPortContents(port, stateDirectory))
        return requireLink(*plugged, textOfPath(pluggedPortsFolder(stateDirectory) / pathFromText(port)));
    return Link{};
}

} // namespace sim
