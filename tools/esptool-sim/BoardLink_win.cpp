#include "BoardLink.h"

namespace sim {

// Boards run on pseudo-terminals, which Windows does not have.
bool boardIsPresent(const std::filesystem::path&) {
    return false;
}

} // namespace sim
