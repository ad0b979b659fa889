/*
 * Turns the simulated tool's command line into one Options value and prints the usage and help
 * texts. parseArguments walks the arguments once, left to right, through an ArgumentCursor: the
 * tool's options, then the command, then whatever that command accepts. Fixed tables of names
 * serve both to match a word and to list the valid ones when it does not match. Bad input leaves
 * as a UsageError, so a caller never receives half-filled Options. chosenStyle runs afterwards on
 * the finished Options, because it also weighs a value from the environment.
 */
#include "Arguments.h"

#include "System.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace fs = std::filesystem;

namespace sim {

namespace {

// Its "%s" is filled in by printUsageLine with a plain string replacement, not by printf, so
// exactly the first one is replaced.
const char* const kUsageLine =
    "usage: %s [-h] [--port PORT] [--baud BAUD] [--after AFTER] [--style STYLE] COMMAND ...\n";

// Written to the stream as it is, so a percent sign needs no doubling. The choices and defaults
// are typed out by hand and have to follow the tables below and the defaults in Options. plug,
// unplug and board are described here but are absent from kCommands: parseArguments refuses them,
// so a caller has to pick them out first.
const char* const kHelp = R"(
Simulated ESP8266 flashing tool: no board is involved.

  --port PORT     the simulated chip's port name (any text)
  --baud BAUD     serial speed, sets how long transfers take (default 115200)
  --after AFTER   hard_reset (default), soft_reset, no_reset, no_reset_stay_in_bootloader
  --style STYLE   whose lines to print: 2 (default), the simulator's own in release 2's layout;
                  3, 4 or 5, those of esptool 3.3.3, 4.12.0 or 5.3.1

commands:
  read_mac | flash_id | chip_id | erase_flash
  write_flash [--flash_mode MODE] [--flash_size SIZE] [--flash_freq FREQ] ADDRESS FILE [ADDRESS FILE ...]
      MODE: keep, qio, qout, dio, dout   SIZE: keep, detect, 256KB, 512KB, 1MB, 2MB, 4MB, 8MB, 16MB
      FREQ: keep, 20m, 26m, 40m, 80m
  read_flash ADDRESS LENGTH FILE

  plug NAME [--link LINK] | unplug NAME (without other arguments)
      make the port NAME (letters, digits, '-' and '_', not '-' first) appear in or vanish from Flashdock's
      port list: a file in ESPTOOL_SIM_DIR/ports, the folder Flashdock lists when FLASHDOCK_PORT_FOLDER names it
      (./run.sh does). LINK: the fastest rate the port's link carries, RATE or RATE,half-way (below)

  board NAME [--hold-boot] [--dio-only] [--crash] [--start-file FILE] (POSIX only)
      plug the port NAME in as a simulated board behind a pseudo-terminal, which Flashdock and any serial
      program open as a serial port, and run as that board until stopped (Ctrl-C), which unplugs it. It prints
      what an ESP8266 prints as it starts, at its own start and at each hard reset that a run on NAME ends with:
      its boot ROM's lines at 74880 baud, then its firmware's, one a second, at 115200. A program that has set
      its port to another rate (more than 3 % off) reads them garbled, as on a real board.
      --hold-boot: the BOOT button is held (download mode); --dio-only: an image in qio or qout mode cannot be
      read; --crash: the firmware crashes as it starts, again and again; --start-file: print FILE's bytes as
      they are at each start instead, at 74880 baud, and nothing after them (a recorded start, replayed)

environment:
  ESPTOOL_SIM_DIR     folder holding one folder per simulated chip (default: the user's cache folder)
  ESPTOOL_SIM_ABSENT  port names, separated by ';', with no chip behind them
  ESPTOOL_SIM_SPEED   'instant' to skip the waits of a real transfer, or N for N times as fast
  ESPTOOL_SIM_STYLE   2, 3, 4 or 5: the style when --style is not given
  ESPTOOL_SIM_LINK    PORT=LINK entries, separated by ';': the links of those ports, over what plug gave them

links: every link carries the 115200 baud a connection starts at. Given a faster --baud than its RATE, a run
  loses the chip once it has switched to it ("Changed."), as the release of its style does, after the 3 s a real
  tool waits for an answer; with RATE,half-way, half-way through its transfer instead.
)";

// An empty text stands for "nothing added yet", which keeps the separator from the front: "2" and
// "3" give "2, 3".
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Tests whether there is a value, not the value itself, so a parsed 0 passes; a caller that cannot
// use 0 has to refuse it, as parseArguments does for the baud rate.
std::uint32_t requireNumber(const std::string& text, const std::string& argument) {
    const std::optional<std::uint32_t> value = parseNumber(text);
    if (!value)
        throw UsageError("argument " + argument + ": invalid number: " + quoted(text));
    return *value;
}

// `subject` names where the value came from: "argument --flash_mode".
UsageError invalidChoice(const std::string& value, const std::vector<std::string>& choices,
                         const std::string& subject) {
    return UsageError(subject + ": invalid choice: " + quoted(value) + " (choose from " + joined(choices) + ")");
}

// Hands back the same reference it was given, so the result lives only as long as the caller's
// string. The match is exact, including case: "4MB" is accepted, "4mb" is not.
const std::string& requireChoice(const std::string& value, const std::vector<std::string>& choices,
                                 const std::string& subject) {
    if (std::find(choices.begin(), choices.end(), value) == choices.end())
        throw invalidChoice(value, choices, subject);
    return value;
}

// In these three lists the order is the one an error message shows, and "keep" has to stay in each
// because Options starts with it.
const std::vector<std::string> kFlashModes = {"keep", "qio", "qout", "dio", "dout"};
const std::vector<std::string> kFlashSizes = {"keep", "detect", "256KB", "512KB", "1MB", "2MB", "4MB", "8MB", "16MB"};
const std::vector<std::string> kFlashFrequencies = {"keep", "20m", "26m", "40m", "80m"};

// The tables' entry types share a member called name, which is what namesOf and entryNamed rely on
// to work with any of them.
struct NamedStyle {
    const char* name;
    Style style;
};
// Read for both --style and the environment's value, so the two accept the same words. These are
// compared as text, not as numbers: "02" is refused.
const std::array<NamedStyle, 4> kStyles = {
    {{"2", Style::Release2}, {"3", Style::Release3}, {"4", Style::Release4}, {"5", Style::Release5}}};

struct NamedCommand {
    const char* name;
    Command command;
};
// A command added here takes no arguments of its own until parseArguments gets a branch for it,
// since the others go straight to expectEnd.
const std::array<NamedCommand, 6> kCommands = {{{"read_mac", Command::ReadMac},
                                                {"flash_id", Command::FlashId},
                                                {"chip_id", Command::ChipId},
                                                {"erase_flash", Command::EraseFlash},
                                                {"write_flash", Command::WriteFlash},
                                                {"read_flash", Command::ReadFlash}}};

struct AfterChoice {
    const char* name;
    const char* closingLine;
};
// The hard_reset line has to equal the default closingLine in Options, so that leaving --after out
// and giving --after hard_reset end a run with the same words.
const std::array<AfterChoice, 4> kAfterChoices = {{{"hard_reset", "Hard resetting via RTS pin..."},
                                                   {"soft_reset", "Soft resetting..."},
                                                   {"no_reset", "Staying in bootloader."},
                                                   {"no_reset_stay_in_bootloader", "Staying in flasher stub."}}};

template <typename Table> std::vector<std::string> namesOf(const Table& table) {
    std::vector<std::string> names;
    for (const auto& entry : table)
        names.emplace_back(entry.name);
    return names;
}

// Returns a reference into the table, so the table must outlive its use; the ones here are
// constants that last as long as the program. The comparison has a std::string on one side, so it
// compares characters and not pointers. The subject only serves the error message.
template <typename Table>
const auto& entryNamed(const Table& table, const std::string& name, const std::string& subject) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return name == entry.name; });
    if (found == table.end())
        throw invalidChoice(name, namesOf(table), subject);
    return *found;
}

// Appends in call order, so the order of the calls is the order of the list. Names without an
// underscore leave no trace: "no_reset" is noted, "--port" would not be.
void noteUnderscores(Options& options, UnderscoreName::Kind kind, const std::string& name,
                     const std::string& option = "") {
    if (name.find('_') != std::string::npos)
        options.underscoreNames.push_back({kind, name, option});
}

// A lone "-" counts as an ordinary argument, while "-1" counts as an option, so a negative number
// never reaches a positional place.
bool looksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// Hands out the arguments one by one, as a parser consumes them.
class ArgumentCursor {
public:
    // Keeps a reference, not a copy: the vector must outlive the cursor and stay unchanged while
    // it is in use.
    explicit ArgumentCursor(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool atEnd() const { return next_ == arguments_.size(); }
    bool atOption() const { return !atEnd() && looksLikeOption(arguments_[next_]); }
    // Does not check for the end, so call it only after atEnd() or atOption() has shown that an
    // argument is left.
    const std::string& take() { return arguments_[next_++]; }

    // Takes the next argument whatever it looks like, even one that starts with '-'.
    const std::string& valueOf(const std::string& option) {
        if (atEnd())
            throw UsageError("argument " + option + ": expected one argument");
        return take();
    }

    void expectEnd() const {
        if (!atEnd())
            throw UsageError("unrecognized argument: " + quoted(arguments_[next_]));
    }

private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

// Opens the file only to learn whether it can be read and closes it at once. The error code
// overload keeps a failed lookup from throwing a filesystem error, so a missing file, a folder and
// an unreadable file all end in the same UsageError.
fs::path requireReadableFile(const std::string& name) {
    const fs::path file = pathFromText(name);
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored) || !std::ifstream(file, std::ios::binary))
        throw UsageError("argument FILE: can't open " + quoted(name));
    return file;
}

// Options may stand before, between or after the pairs, because positionals are collected first
// and paired at the end: "0 a.bin --flash_mode dio 4096 b.bin" gives a.bin at 0 and b.bin at 4096.
void parseWriteFlash(ArgumentCursor& cursor, Options& options) {
    std::vector<std::string> positionals;
    while (!cursor.atEnd()) {
        if (!cursor.atOption()) {
            positionals.push_back(cursor.take());
            continue;
        }
        const std::string option = cursor.take();
        noteUnderscores(options, UnderscoreName::Kind::Option, option);
        if (option == "--flash_mode")
            options.flashMode = requireChoice(cursor.valueOf(option), kFlashModes, "argument " + option);
        else if (option == "--flash_size")
            options.flashSize = requireChoice(cursor.valueOf(option), kFlashSizes, "argument " + option);
        else if (option == "--flash_freq")
            options.flashFrequency = requireChoice(cursor.valueOf(option), kFlashFrequencies, "argument " + option);
        else
            throw UsageError("unrecognized argument: " + quoted(option));
    }
    if (positionals.empty() || positionals.size() % 2 != 0)
        throw UsageError("write_flash: expected pairs of ADDRESS FILE");
    // Even places hold addresses and odd ones files. A braced list is evaluated left to right, so
    // a bad address is reported before its file is looked at.
    for (std::size_t i = 0; i < positionals.size(); i += 2)
        options.images.push_back({requireNumber(positionals[i], "ADDRESS"), requireReadableFile(positionals[i + 1])});
}

// Accepts exactly three positionals and no options. The file is not looked up here, unlike those
// of write_flash, so it need not exist yet.
void parseReadFlash(ArgumentCursor& cursor, Options& options) {
    std::array<std::string, 3> positionals;
    for (std::string& positional : positionals) {
        if (cursor.atEnd() || cursor.atOption())
            throw UsageError("read_flash: expected ADDRESS LENGTH FILE");
        positional = cursor.take();
    }
    // Comes before the numbers are parsed, so a surplus argument is reported ahead of an invalid
    // number.
    cursor.expectEnd();
    options.readAddress = requireNumber(positionals[0], "ADDRESS");
    options.readLength = requireNumber(positionals[1], "LENGTH");
    options.readFile = pathFromText(positionals[2]);
}

// Sets both fields on each call, so with a repeated --after the last one decides. The lookup goes
// first: an unknown choice throws before anything is changed.
void parseAfter(const std::string& choice, Options& options) {
    options.closingLine = entryNamed(kAfterChoices, choice, "argument --after").closingLine;
    options.hardReset = choice == "hard_reset";
    noteUnderscores(options, UnderscoreName::Kind::Choice, choice, "--after");
}

} // namespace

Options parseArguments(const std::vector<std::string>& arguments) {
    Options options;
    ArgumentCursor cursor(arguments);
    // Ends at the first argument that is not an option, which is taken as the command; --port or
    // --baud after it is therefore left to the command's own parsing and refused there.
    while (cursor.atOption()) {
        const std::string option = cursor.take();
        // Returns before the checks for a command and a port, so help works without either.
        // Arguments after it are not read, but a bad one before it has already thrown.
        if (option == "-h" || option == "--help") {
            options.help = true;
            return options;
        }
        if (option == "--port")
            options.port = cursor.valueOf(option);
        else if (option == "--baud")
            options.baud = requireNumber(cursor.valueOf(option), option);
        else if (option == "--after")
            parseAfter(cursor.valueOf(option), options);
        else if (option == "--style")
            options.style = entryNamed(kStyles, cursor.valueOf(option), "argument --style").style;
        else
            throw UsageError("unrecognized argument: " + quoted(option));
    }
    if (cursor.atEnd())
        throw UsageError("a command is required (choose from " + joined(namesOf(kCommands)) + ")");
    const std::string command = cursor.take();
    options.command = entryNamed(kCommands, command, "argument COMMAND").command;
    if (options.command == Command::WriteFlash)
        parseWriteFlash(cursor, options);
    else if (options.command == Command::ReadFlash)
        parseReadFlash(cursor, options);
    else
        cursor.expectEnd();
    // Has to follow the command's own parsing to keep the list in order: "--after no_reset
    // write_flash --flash_mode dio ..." yields no_reset, --flash_mode, write_flash.
    noteUnderscores(options, UnderscoreName::Kind::Command, command);

    if (options.baud == 0)
        throw UsageError("argument --baud: the baud rate must be above 0");
    // A real tool would scan the machine's serial ports; the simulator has none to scan.
    if (!options.port || options.port->empty())
        throw UsageError("argument --port is required: name the simulated chip's port");
    return options;
}

// The environment's value is checked only when it is needed, so a bad one goes unnoticed beside
// --style. Otherwise it throws a UsageError from here, after parseArguments has already succeeded.
Style chosenStyle(const Options& options, const std::optional<std::string>& environmentStyle) {
    if (options.style)
        return *options.style;
    if (environmentStyle)
        return entryNamed(kStyles, *environmentStyle, "ESPTOOL_SIM_STYLE").style;
    return Style::Release2;
}

void printUsageLine(std::ostream& out, const std::string& program) {
    std::string usage = kUsageLine;
    // The usage line must keep its "%s": without it find returns npos and replace throws
    // std::out_of_range.
    usage.replace(usage.find("%s"), 2, program);
    out << usage;
}

// The help text begins with a line break, which puts an empty line under the usage line.
void printHelp(std::ostream& out, const std::string& program) {
    printUsageLine(out, program);
    out << kHelp;
}

} // namespace sim
