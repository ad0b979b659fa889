/*
 * Refuses every board request on Windows before either argument is used.
 */
#include "Board.h"

#include "Text.h"

namespace sim {

void runBoard(const BoardRequest&, const std::filesystem::path&) {
    throw FatalError("a simulated board needs a pseudo-terminal, which Windows does not have");
}

} // namespace sim
