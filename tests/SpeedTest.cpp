// Flash and Backup at the rate of the Speed box, through the window, against the simulated chip on SIM0 whose link
// carries rates up to the top the test gives it: a rate the link cannot carry falls back to slower ones.

#include "tests/support/ApplicationImage.h"
#include "tests/support/NamedCase.h"
#include "tests/support/Pattern.h"
#include "tests/support/RunFixture.h"

#include <QDir>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const char* const kFallbackFrom921600 =
    "The link to the board did not carry 921600 baud: Flashdock tries again at 460800 "
    "baud, from the beginning.";
const char* const kFallbackFrom460800 =
    "The link to the board did not carry 460800 baud: Flashdock tries again at 230400 "
    "baud, from the beginning.";

class SpeedTest : public RunFixture {
protected:
    QByteArray image = applicationImage(QByteArray::fromStdString(patternBytes(0, 0x10000)));

    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({"SIM0"});
        installSimulatedTool();
        writeFile("app.bin", image);
    }

    void TearDown() override {
        RunFixture::TearDown();
        qunsetenv("ESPTOOL_SIM_LINK");
    }

    // SIM0's link, as ESPTOOL_SIM_LINK gives it: "RATE" or "RATE,half-way".
    static void linkCarries(const QByteArray& link) { qputenv("ESPTOOL_SIM_LINK", "SIM0=" + link); }

    // The window with the port, the image, a flash size and the rate chosen.
    TForm1& formAt(const QString& rate) {
        TForm1& form = createShownForm();
        pick(form.cbbPort, "SIM0");
        form.cbbFirmware->setCurrentIndex(0);
        pick(form.cbbFlashSize, "1");
        pick(form.cbbSpeed, rate);
        return form;
    }

    // The log's lines up to its last that holds text.
    QStringList logLines() const { return form->memLog->toPlainText().trimmed().split('\n'); }
    // The log down to the board's start, which a flash that succeeded is followed by.
    QStringList flashLogLines() const {
        QStringList lines = logLines();
        const auto check = std::find_if(lines.begin(), lines.end(),
                                        [](const QString& line) { return line.startsWith("The board's start"); });
        lines.erase(check, lines.end());
        return lines;
    }

    // Each run of the tool prints this line once, as it connects.
    int attempts() const { return logLines().filter(QStringLiteral("Connecting to SIM0 at ")).size(); }

    QByteArray chipFlash() const { return readFile("chips/port-SIM0/flash.bin"); }

    // Calls `act` with our line each time the tool runs again.
    void onRestart(const std::function<void(const QString&)>& act) {
        QObject::connect(&run(), &FlashingConsole::logLine, form.get(), [act](const QString& line) {
            if (line.contains("Flashdock tries again"))
                act(line);
        });
    }
};

// The rates the link does not carry fail in turn, each attempt in the log with our line after it; the one it
// carries writes the image, and the last line says at which rate, after which.
TEST_F(SpeedTest, FlashFallsBackToTheRateTheLinkCarriesAndWritesTheImage) {
    linkCarries("230400");
    TForm1& form = formAt("921600");

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const QStringList lines = logLines();
    EXPECT_THAT(
        lines.filter("Changing baud rate to "),
        ElementsAre("Changing baud rate to 921600", "Changing baud rate to 460800", "Changing baud rate to 230400"));
    EXPECT_THAT(lines.filter("Flashdock tries again"), ElementsAre(kFallbackFrom921600, kFallbackFrom460800));
    const qsizetype firstFailure = lines.indexOf("A fatal error occurred: Timed out waiting for packet header");
    EXPECT_LT(firstFailure, lines.indexOf(kFallbackFrom921600));
    EXPECT_LT(lines.indexOf(kFallbackFrom921600), lines.indexOf("Changing baud rate to 460800"));
    EXPECT_EQ(flashLogLines().last(), "Written at 230400 baud after 921600, 460800 baud failed.");
    EXPECT_EQ(chipFlash().left(image.size()), image);
    EXPECT_EQ(form.prgAvance->value(), 100);
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_EQ(form.cbbSpeed->currentText(), "921600"); // the user's choice stays
    EXPECT_EQ(runsBegun, 1);                           // one log for the whole sequence
    EXPECT_THAT(scripted.informations, IsEmpty());
}

// What makes exactly one attempt: a rate the link carries, the slowest rate whatever happens, and a failure of
// another cause than the link's, with its own ending.
struct OneAttempt : NamedCase<OneAttempt> {
    QByteArray link;
    QString rate;
    QByteArray absentPorts;
    QString flashSize;
    bool succeeds;
    QString lastLine;
};

class OneAttemptTest : public SpeedTest, public testing::WithParamInterface<OneAttempt> {};

TEST_P(OneAttemptTest, RunsTheToolOnceAndEndsAsItSays) {
    const OneAttempt& c = GetParam();
    linkCarries(c.link);
    qputenv("ESPTOOL_SIM_ABSENT", c.absentPorts);
    TForm1& form = formAt(c.rate);
    pick(form.cbbFlashSize, c.flashSize);
    if (c.flashSize == "1")
        writeFile("app.bin", applicationImage(QByteArray(1 << 20, '\x01'))); // larger than 1 MB
    scripted.questionAnswers = {kAnswerYes};                                 // write it anyway

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(attempts(), 1) << form.memLog->toPlainText().toStdString();
    EXPECT_THAT(logLines().filter("Flashdock tries again"), IsEmpty());
    EXPECT_EQ(flashLogLines().last(), c.lastLine);
    EXPECT_EQ(form.prgAvance->value(), c.succeeds ? 100 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneAttemptTest,
    testing::Values(
        OneAttempt{"AtTheRateTheLinkCarries", "230400", "230400", "", "4", true, "Hard resetting via RTS pin..."},
        OneAttempt{"AtTheSlowestOnALinkThatCarriesNothingFaster", "115200", "115200", "", "4", true,
                   "Hard resetting via RTS pin..."},
        OneAttempt{"OnAPortWithNoBoard", "115200", "921600", "SIM0", "4", false,
                   "The board does not answer: check the cable and the port, and hold the board's FLASH or BOOT "
                   "button while it resets."},
        // The link would lose the chip half-way, but the image is refused first.
        OneAttempt{"WithAnImageTheChipRefusesAfterTheSwitch", "230400,half-way", "921600", "", "1", false,
                   "esptool.exe failed (exit status 2)."}),
    testing::PrintToStringParamName());

// A link that carries the rate only mostly: the bar climbs part of the way, starts again from 0 for the slower
// rate, and ends full.
TEST_F(SpeedTest, BarStartsAgainForEachAttempt) {
    linkCarries("460800,half-way");
    TForm1& form = formAt("921600");
    std::vector<int> positions;
    QObject::connect(&run(), &FlashingConsole::progressChanged, &form,
                     [&positions](int percent) { positions.push_back(percent); });

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const auto restart = std::find(positions.begin() + 1, positions.end(), 0);
    ASSERT_NE(restart, positions.end()) << testing::PrintToString(positions);
    EXPECT_GT(*std::max_element(positions.begin(), restart), 0);
    EXPECT_LT(*std::max_element(positions.begin(), restart), 100);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_EQ(attempts(), 2);
    EXPECT_EQ(flashLogLines().last(), "Written at 460800 baud after 921600 baud failed.");
}

// Stop while the tool runs again: the attempt under way stops, and no other follows.
TEST_F(SpeedTest, StopEndsTheWholeSequence) {
    linkCarries("115200");
    TForm1& form = formAt("921600");
    scripted.questionAnswers = {kAnswerYes};
    onRestart([this](const QString&) { run().askToStop(); });

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_THAT(logLines().filter("Flashdock tries again"), ElementsAre(kFallbackFrom921600));
    EXPECT_LE(attempts(), 2);
    EXPECT_EQ(logLines().last(), "esptool.exe was stopped at your request.");
    EXPECT_EQ(form.prgAvance->value(), 0);
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
}

// Backup over a file: the question comes once, before the first attempt; the failed attempts leave the file as it
// was, and the one that succeeds writes the chip's flash into it.
TEST_F(SpeedTest, BackupFallsBackAskingOnceAndWritesTheFileOnlyAtTheEnd) {
    linkCarries("230400,half-way");
    writeFile("backup.bin", "an older backup");
    TForm1& form = formAt("921600");
    scripted.saveAnswers = {QDir::current().absoluteFilePath("backup.bin")};
    scripted.questionAnswers = {kAnswerYes};
    QByteArrayList fileAtEachRestart;
    onRestart([&fileAtEachRestart](const QString&) { fileAtEachRestart << readFile("backup.bin"); });

    form.btnBackupClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(scripted.questions.size(), 1u);
    EXPECT_THAT(fileAtEachRestart, ElementsAre("an older backup", "an older backup"));
    EXPECT_EQ(readFile("backup.bin"), chipFlash().left(1 << 20));
    EXPECT_EQ(logLines().last(), "Read at 230400 baud after 921600, 460800 baud failed.");
}

} // namespace
