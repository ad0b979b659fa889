// The simulated tool's argument parser, on the argument lists the window sends and on bad ones.

#include "esptool-sim/Arguments.h"
#include "esptool-sim/Text.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using sim::Command;
using sim::Options;

// The image has to exist on disk because the parser reports a write_flash file it can't open.
class SimulatorArgumentsTest : public ::testing::Test {
protected:
    // An image in a folder with a blank in its name, as users have them.
    void SetUp() override {
        std::filesystem::create_directory(folder.path() / "firmware folder");
        writeFileContents(firmware, "firmware");
    }

    // Must stay declared before the image's path, whose initializer calls folder.path(): members
    // are initialized in the order of their declaration.
    TemporaryFolder folder;
    const std::string firmware = (folder.path() / "firmware folder" / "blink.bin").string();
};

TEST_F(SimulatorArgumentsTest, TheWindowsArgumentListsGiveTheirCommands) {
    struct Case {
        std::vector<std::string> arguments;
        Command command;
        const char* closingLine;
    };
    // Without "--after" the closing line is that of a hard reset, so these lists also fix the
    // default; "no_reset" swaps it for the bootloader line.
    const Case cases[] = {
        {{"--port", "COM3", "--after", "no_reset", "read_mac"}, Command::ReadMac, "Staying in bootloader."},
        {{"--port", "COM3", "--after", "no_reset", "flash_id"}, Command::FlashId, "Staying in bootloader."},
        {{"--port", "COM3", "--after", "no_reset", "chip_id"}, Command::ChipId, "Staying in bootloader."},
        {{"--port", "COM3", "read_mac"}, Command::ReadMac, "Hard resetting via RTS pin..."},
        {{"--port", "COM3", "chip_id"}, Command::ChipId, "Hard resetting via RTS pin..."},
        {{"--port", "COM3", "erase_flash"}, Command::EraseFlash, "Hard resetting via RTS pin..."},
        {{"--baud", "115200", "--port", "COM3", "write_flash", "--flash_mode", "dio", "--flash_size", "4MB",
          "--flash_freq", "40m", "0x0", firmware},
         Command::WriteFlash,
         "Hard resetting via RTS pin..."},
        {{"--baud", "115200", "--port", "COM3", "read_flash", "0x0", "0x400000", "backup.bin"},
         Command::ReadFlash,
         "Hard resetting via RTS pin..."},
    };
    for (const Case& sent : cases) {
        SCOPED_TRACE(sent.arguments.back());
        const Options options = sim::parseArguments(sent.arguments);
        EXPECT_EQ(options.port, "COM3");
        // Six of the lists give no "--baud", so this holds for them only if 115200 is the default
        // rate.
        EXPECT_EQ(options.baud, 115200u);
        EXPECT_EQ(options.command, sent.command);
        EXPECT_EQ(options.closingLine, sent.closingLine);
    }
}

// Options may stand between the pairs of address and file: "--flash_freq" comes after the first
// image and must not be taken for an address. The size isn't given and so comes out as "keep". One
// file may be written at two addresses.
TEST_F(SimulatorArgumentsTest, WriteFlashTakesItsSettingsAndEveryImage) {
    const Options options = sim::parseArguments({"--port", "COM3", "write_flash", "--flash_mode", "dio", "0x0",
                                                 firmware, "--flash_freq", "40m", "0x10000", firmware});
    EXPECT_EQ(options.flashMode, "dio");
    EXPECT_EQ(options.flashSize, "keep");
    EXPECT_EQ(options.flashFrequency, "40m");
    ASSERT_EQ(options.images.size(), 2u);
    EXPECT_EQ(options.images[0].address, 0u);
    EXPECT_EQ(options.images[1].address, 0x10000u);
    EXPECT_EQ(options.images[1].file, firmware);
}

TEST_F(SimulatorArgumentsTest, ReadFlashTakesAddressLengthAndFile) {
    // The window writes the length as "0x" and the decimal digits of 100000 times the size in megabytes.
    const Options options = sim::parseArguments({"--port", "COM3", "read_flash", "0x0", "0x100000", "backup.bin"});
    EXPECT_EQ(options.readAddress, 0u);
    // For one megabyte the digits are 100000, and read as hexadecimal they give 1048576 bytes.
    EXPECT_EQ(options.readLength, 0x100000u);
    EXPECT_EQ(options.readFile, "backup.bin");
}

// Each list breaks a single rule, so the expected message doesn't depend on which check runs
// first. The texts are compared whole, including the order of the choices.
TEST_F(SimulatorArgumentsTest, UsageErrorsNameTheArgumentAtFault) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--port", "COM3", "write_flash", "--flash_mode", "fast", "0x0", firmware},
         "argument --flash_mode: invalid choice: 'fast' (choose from keep, qio, qout, dio, dout)"},
        {{"--port", "COM3", "--after", "reboot", "read_mac"},
         "argument --after: invalid choice: 'reboot' (choose from hard_reset, soft_reset, no_reset, "
         "no_reset_stay_in_bootloader)"},
        {{"--port", "COM3", "read_flash", "0x0", "4MB", "backup.bin"}, "argument LENGTH: invalid number: '4MB'"},
        {{"--port", "COM3", "write_flash", "0x0", "missing.bin"}, "argument FILE: can't open 'missing.bin'"},
        {{"--port", "COM3", "read_mac", "extra"}, "unrecognized argument: 'extra'"},
        {{"--port"}, "argument --port: expected one argument"},
        {{"read_mac"}, "argument --port is required: name the simulated chip's port"},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.message);
        try {
            sim::parseArguments(bad.arguments);
            // Reached only when the parser accepts the list. ADD_FAILURE records the failure
            // without leaving the loop, so the remaining lists are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const sim::UsageError& error) {
            // what() returns a C string; EXPECT_EQ would compare the two pointers, not the
            // characters.
            EXPECT_STREQ(error.what(), bad.message);
        }
    }
}

// Release 5 warns about each name in this order: the tool's options, the command's, then the command.
TEST_F(SimulatorArgumentsTest, UnderscoreNamesAreKeptInTheOrderOfReleaseFivesWarnings) {
    using Kind = sim::UnderscoreName::Kind;
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<Kind, std::string>> names;
    };
    // Only words with an underscore are kept. "--after" has none, but its value "no_reset" does
    // and counts as a choice; in the second list the option names count, while their values "dio",
    // "4MB" and "keep" do not.
    const Case cases[] = {
        {{"--port", "COM3", "--after", "no_reset", "read_mac"},
         {{Kind::Choice, "no_reset"}, {Kind::Command, "read_mac"}}},
        {{"--baud", "115200", "--port", "COM3", "write_flash", "--flash_mode", "dio", "--flash_size", "4MB",
          "--flash_freq", "keep", "0x0", firmware},
         {{Kind::Option, "--flash_mode"},
          {Kind::Option, "--flash_size"},
          {Kind::Option, "--flash_freq"},
          {Kind::Command, "write_flash"}}},
    };
    for (const Case& sent : cases) {
        SCOPED_TRACE(sent.arguments.back());
        const Options options = sim::parseArguments(sent.arguments);
        // An assertion, not an expectation: the loop below indexes the parsed names by the
        // expected count and would read past the end of a shorter list.
        ASSERT_EQ(options.underscoreNames.size(), sent.names.size());
        for (std::size_t i = 0; i < sent.names.size(); ++i) {
            EXPECT_EQ(options.underscoreNames[i].kind, sent.names[i].first);
            EXPECT_EQ(options.underscoreNames[i].name, sent.names[i].second);
        }
    }
    // A kept name also carries the option it was given to. Here the command is the only entry and
    // belongs to no option, so the field is empty; in the next list the choice comes first and
    // names "--after".
    EXPECT_EQ(sim::parseArguments({"--port", "COM3", "read_mac"}).underscoreNames.front().option, "");
    EXPECT_EQ(sim::parseArguments({"--port", "COM3", "--after", "no_reset", "read_mac"}).underscoreNames[0].option,
              "--after");
}

// The environment's value is passed in as an argument, so the cases need not change the process's
// own variables.
TEST_F(SimulatorArgumentsTest, StyleComesFromTheOptionThenTheEnvironment) {
    using sim::Style;
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> environment;
        Style style;
    };
    // The third case sets both, and the option's 3 wins over the environment's 5. With neither,
    // the style is that of release 2. The option may stand before or after "--port".
    const Case cases[] = {
        {{"--port", "COM3", "read_mac"}, std::nullopt, Style::Release2},
        {{"--port", "COM3", "read_mac"}, "5", Style::Release5},
        {{"--style", "3", "--port", "COM3", "read_mac"}, "5", Style::Release3},
        {{"--port", "COM3", "--style", "4", "read_mac"}, std::nullopt, Style::Release4},
    };
    for (const Case& chosen : cases)
        EXPECT_EQ(sim::chosenStyle(sim::parseArguments(chosen.arguments), chosen.environment), chosen.style)
            << chosen.environment.value_or("(unset)");
    // Bad styles are refused at two stages: the environment's value only when the style is chosen,
    // since the argument list itself is valid, and the option's value already during parsing.
    EXPECT_THROW(sim::chosenStyle(sim::parseArguments({"--port", "COM3", "read_mac"}), "2.1"), sim::UsageError);
    EXPECT_THROW(sim::parseArguments({"--style", "1", "--port", "COM3", "read_mac"}), sim::UsageError);
}

// The whole text must be a number that fits 32 bits; anything else gives no value instead of the
// part that could be read, as with "12ab".
TEST(SimulatorNumberTest, HexadecimalWithItsPrefixOrDecimal) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    // "0X1f" is 16 + 15 = 31. The largest value accepted is 0xffffffff; 0x100000000 and 4294967296
    // are both one more and must be refused, not wrapped to 0. The blank and the minus signs
    // matter because the standard library's strtoul would accept them.
    const Case cases[] = {
        {"0x0", 0},
        {"0X1f", 31},
        {"4096", 4096},
        {"0xffffffff", 0xffffffffu},
        {"0", 0},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"x10", std::nullopt},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {" 1", std::nullopt},
        {"0x100000000", std::nullopt},
        {"0x-1", std::nullopt},
        {"4294967296", std::nullopt},
        {"12ab", std::nullopt},
    };
    // The quotes in the message keep the empty text and the leading blank visible when a case
    // fails.
    for (const Case& number : cases)
        EXPECT_EQ(sim::parseNumber(number.text), number.value) << "'" << number.text << "'";
}

} // namespace
