/*
 * Compares the old and fresh port lists by name, order included, to decide what the box shows and
 * keeps chosen.
 */
#include "console/PortFollow.h"

#include <algorithm>

namespace {
int indexOf(const std::vector<std::string>& ports, const std::string& name) {
    const auto found = std::find(ports.begin(), ports.end(), name);
    return found == ports.end() ? -1 : static_cast<int>(found - ports.begin());
}
} // namespace

FollowedPorts followPorts(const std::vector<std::string>& currentPorts, const std::string& chosen,
                          const std::vector<std::string>& freshPorts) {
    FollowedPorts followed;
    followed.ports = freshPorts;
    followed.listChanged = freshPorts != currentPorts;
    if (chosen.empty())
        return followed;
    followed.chosenIndex = indexOf(freshPorts, chosen);
    // A choice missing from both lists did not vanish now: with chosen "C", going from {A} to {B}
    // leaves this false.
    followed.chosenVanished = followed.chosenIndex < 0 && indexOf(currentPorts, chosen) >= 0;
    return followed;
}
