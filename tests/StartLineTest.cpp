#include "console/StartLine.h"
#include "console/ResourceStrings.h"
#include "tests/support/InLanguage.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>

#include <array>

namespace {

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
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(kVerdicts.size()));
}

TEST(StartLineTest, EachVerdictHasALineOfItsOwnInEachLanguage) {
    expectALineOfItsOwnForEachVerdict();
    EXPECT_EQ(startLine(StartVerdict::CannotReadFirmware),
              "The board could not read the firmware: press Erase, then flash again with Flash Mode dio (dout for an "
              "ESP8285).");
    EXPECT_EQ(unit1::boardstart().arg(74880), "The board's start (74880 baud):");

    const InLanguage french(QLocale(QLocale::French, QLocale::France));
    expectALineOfItsOwnForEachVerdict();
    EXPECT_EQ(startLine(StartVerdict::Started), "La carte a démarré le nouveau firmware.");
    EXPECT_EQ(unit1::boardstart().arg(74880), "Démarrage de la carte (74880 bauds) :");
}

} // namespace
