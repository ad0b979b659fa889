/*
 * Recognises the board command and turns its arguments into a BoardRequest. An empty result means
 * that the arguments are for some other command, while a UsageError means that they are for this
 * one but do not fit. Switches are looked up in a table that points at the BoardWiring fields, and
 * a start file is loaded into memory during parsing, so an unreadable one is reported before a
 * request exists.
 */
#include "Board.h"

#include "Arguments.h"
#include "Plugging.h"
#include "System.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace sim {

namespace {

// Holds a pointer to a bool member, so a new switch needs just a row in the table: parsing and the
// error message both follow it.
struct WiringOption {
    const char* name;
    bool BoardWiring::* setting;
};
const std::array<WiringOption, 3> kWiringOptions = {{{"--hold-boot", &BoardWiring::bootButtonHeld},
                                                     {"--dio-only", &BoardWiring::dioOnly},
                                                     {"--crash", &BoardWiring::crashes}}};

const char* const kStartFileOption = "--start-file";

// Each switch is followed by ", " because the start file option, which takes a value and so is not
// in the table, always closes the list.
UsageError unknownOption(const std::string& argument) {
    std::string choices;
    for (const WiringOption& option : kWiringOptions)
        choices += std::string(option.name) + ", ";
    return UsageError("board: unrecognized argument: " + quoted(argument) + " (choose from " + choices +
                      kStartFileOption + " FILE)");
}

UsageError unreadableStartFile(const std::string& name, const std::string& reason) {
    return UsageError("board: argument " + std::string(kStartFileOption) + ": can't open " + quoted(name) + ": " +
                      reason);
}

// Read once, as the board starts: its bytes as they are.
std::string startFileBytes(const std::string& name) {
    const fs::path file = pathFromText(name);
    std::error_code error;
    // False has two causes: the lookup failed and error says why, or the path names something
    // else, such as a folder, and error is clear.
    if (!fs::is_regular_file(file, error))
        throw unreadableStartFile(name, error ? error.message() : "not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw unreadableStartFile(name, systemError(errno));
    // Stream buffer iterators keep whitespace, which formatted reading would skip. The extra
    // parentheses keep the line from being read as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw unreadableStartFile(name, "a read failed");
    return bytes;
}

} // namespace

std::optional<BoardRequest> parseBoardRequest(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0] != "board")
        return std::nullopt;
    if (arguments.size() < 2)
        throw UsageError("board: expected a port NAME");
    BoardRequest request{arguments[1], {}, std::nullopt};
    requirePortName("board", request.port);
    // Starting at the third argument relies on the size check above.
    for (auto argument = arguments.begin() + 2; argument != arguments.end(); ++argument) {
        if (*argument == kStartFileOption) {
            // Steps onto the value, and the loop's own step then moves past it. The end test has
            // to come before the value is read.
            if (++argument == arguments.end())
                throw UsageError("board: argument " + std::string(kStartFileOption) + ": expected one argument");
            request.recordedStart = startFileBytes(*argument);
            continue;
        }
        const auto option = std::find_if(kWiringOptions.begin(), kWiringOptions.end(),
                                         [&](const WiringOption& known) { return *argument == known.name; });
        if (option == kWiringOptions.end())
            throw unknownOption(*argument);
        // Only ever sets true, so repeating a switch changes nothing.
        request.wiring.*(option->setting) = true;
    }
    return request;
}

} // namespace sim
