#include "Board.h"

#include "Arguments.h"
#include "Plugging.h"
#include "Text.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

struct WiringOption {
    const char* name;
    bool BoardWiring::* setting;
};
const std::array<WiringOption, 3> kWiringOptions = {{{"--hold-boot", &BoardWiring::bootButtonHeld},
                                                     {"--dio-only", &BoardWiring::dioOnly},
                                                     {"--crash", &BoardWiring::crashes}}};

UsageError unknownOption(const std::string& argument) {
    std::string choices;
    for (const WiringOption& option : kWiringOptions)
        choices += (choices.empty() ? "" : ", ") + std::string(option.name);
    return UsageError("board: unrecognized argument: " + quoted(argument) + " (choose from " + choices + ")");
}

} // namespace

std::optional<BoardRequest> parseBoardRequest(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0] != "board")
        return std::nullopt;
    if (arguments.size() < 2)
        throw UsageError("board: expected a port NAME");
    BoardRequest request{arguments[1], {}};
    requirePortName("board", request.port);
    for (auto argument = arguments.begin() + 2; argument != arguments.end(); ++argument) {
        const auto option = std::find_if(kWiringOptions.begin(), kWiringOptions.end(),
                                         [&](const WiringOption& known) { return *argument == known.name; });
        if (option == kWiringOptions.end())
            throw unknownOption(*argument);
        request.wiring.*(option->setting) = true;
    }
    return request;
}

} // namespace sim
