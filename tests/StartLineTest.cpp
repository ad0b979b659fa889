/*
 * Checks the text shown for a board's start and the baud rate at which that start is read. One
 * helper walks a list of verdicts and is run once in English and once in French, beside a few
 * exact wordings; a table of tool output then drives the rate check.
 */
#include "console/StartLine.h"
#include "console/ResourceStrings.h"
#include "console/StartCheck.h"
#include "tests/support/InLanguage.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>

#include <array>

namespace {

// Kept by hand: a verdict missing here is not checked in either language.
constexpr std::array<StartVerdict, 7> kVerdicts = {
    StartVerdict::Started,    StartVerdict::DownloadMode, StartVerdict::CannotReadFirmware, StartVerdict::CrashLoop,
    StartVerdict::Gpio15High, StartVerdict::Silent,       StartVerdict::Unrecognised};

// Each verdict tells the user something else; a line that the catalogue lacks would show its id instead.
void expectALineOfItsOwnForEachVerdict() {
    QSet<QString> lines;
    for (const StartVerdict verdict : kVerdicts) {
        const QString line = startLine(verdict);
        EXPECT_FALSE(line.startsWith("unit1.")) << line.toStdString();
        lines.insert(line);
    }
    // The set drops duplicates, so two verdicts sharing a line would leave 6 entries against 7.
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(kVerdicts.size()));
}

TEST(StartLineTest, EachVerdictHasALineOfItsOwnInEachLanguage) {
    expectALineOfItsOwnForEachVerdict();
    EXPECT_EQ(startLine(StartVerdict::CannotReadFirmware),
              "The board could not read the firmware: press Erase, then flash again with Flash Mode dio (dout for an "
              "ESP8285).");
    EXPECT_EQ(unit1::boardstart().arg(74880), "The board's start (74880 baud):");

    // The lines are looked up anew at each call, so the same helper now reads French; the English
    // checks must come before this.
    const InLanguage french(QLocale(QLocale::French, QLocale::France));
    expectALineOfItsOwnForEachVerdict();
    EXPECT_EQ(startLine(StartVerdict::Started), "La carte a démarré le nouveau firmware.");
    EXPECT_EQ(unit1::boardstart().arg(74880), "Démarrage de la carte (74880 bauds) :");
}

// The start is read at the boot ROM's rate, which the crystal the tool reported sets, in each release's words.
TEST(StartLineTest, TheStartIsReadAtTheRateOfTheCrystalTheToolReported) {
    struct Case {
        const char* name;
        QByteArrayList lines;
        std::uint32_t rate;
    };
    // The rate scales with the crystal: 115200 * 26 / 40 = 74880. With no crystal line, 74880 is
    // expected, and a 40MHz in the flash size line must not raise it.
    const Case cases[] = {
        {"release 2 to 4, 26 MHz", {"Chip is ESP8266EX", "Crystal is 26MHz", "MAC: 5c:cf:7f:5d:03:8c"}, 74880},
        {"release 2 to 4, 40 MHz", {"Chip is ESP8266EX", "Crystal is 40MHz"}, 115200},
        {"release 5, 26 MHz", {"Chip type:          ESP8266EX", "Crystal frequency:  26MHz"}, 74880},
        {"release 5, 40 MHz", {"Crystal frequency:  40MHz"}, 115200},
        {"no crystal reported", {"Hard resetting via RTS pin..."}, 74880},
        {"40 MHz only in another line", {"Flash params set to 0x0240", "Configuring flash size... 40MHz"}, 74880},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bootRomRate(c.lines), c.rate) << c.name;
}

} // namespace
