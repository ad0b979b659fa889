#include "platform/PortSource.h"

#include <utility>

namespace {
PortSource installed;
}

std::vector<std::string> serialPortsFromSource() {
    return installed ? installed() : std::vector<std::string>{};
}

PortSourceOverride::PortSourceOverride(PortSource replacement) : ScopedOverride(installed, std::move(replacement)) {}
