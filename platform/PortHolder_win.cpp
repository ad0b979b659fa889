#include "platform/PortHolder.h"

// Windows shows no process's open devices to another without a kernel handle search; the port stays unnamed.
std::optional<PortHolder> findPortHolder(const std::string&, const std::string&) {
    return std::nullopt;
}
