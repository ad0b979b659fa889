// After a flash through the window, the board's start read on its port, from a simulated board behind a
// pseudo-terminal: the check's lines below the flash's, its verdict, and a flash that stays a success whatever the
// check finds.

#include "console/StartLine.h"
#include "platform/qt/BoardPort.h"
#include "tests/support/BoardFixture.h"
#include "tests/support/NamedCase.h"

#include <QKeyEvent>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

const QString kStartHeading = QStringLiteral("The board's start (74880 baud):");

class StartCheckTest : public BoardFixture {
protected:
    // What the window showed while the start was read.
    struct DuringTheCheck {
        bool seen = false;
        QString status;
        std::vector<bool> actionButtonsHidden;
        bool stopShown = false;
    };

    // Records the window as the check begins.
    void watchTheCheck(DuringTheCheck& during) {
        QObject::connect(&run(), &FlashingConsole::activityChanged, form.get(), [this, &during](ConsoleActivity now) {
            if (now != ConsoleActivity::CheckingStart || during.seen)
                return;
            during = {true, form->lblStatut->text(), actionButtonsHidden(), form->btnStop->isVisible()};
        });
    }
};

struct WiringCase : NamedCase<WiringCase> {
    std::vector<std::string> boardOptions;
    QString flashMode;
    StartVerdict verdict;
};

class BoardWiringTest : public StartCheckTest, public testing::WithParamInterface<WiringCase> {};

// Each way the simulated board is wired gives its start, which the check reads to its verdict; the flash stays a
// success, with a full bar, and the window is back to its idle state once the verdict is told.
TEST_P(BoardWiringTest, TellsWhatTheBoardsStartShows) {
    const WiringCase& c = GetParam();
    startBoard(c.boardOptions);
    TForm1& form = formOnTheBoard();
    pick(form.cbbFlashMode, c.flashMode);
    DuringTheCheck during;
    watchTheCheck(during);

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const QStringList check = linesFrom(kStartHeading);
    ASSERT_GE(check.size(), 2) << form.memLog->toPlainText().toStdString();
    EXPECT_EQ(check.last(), startLine(c.verdict)) << form.memLog->toPlainText().toStdString();
    EXPECT_THAT(logLines(), Contains("Hard resetting via RTS pin...")); // the flash's own lines stay above
    EXPECT_EQ(form.prgAvance->value(), 100);
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    EXPECT_TRUE(during.seen);
    EXPECT_EQ(during.status, "PORT IN USE");
    EXPECT_THAT(during.actionButtonsHidden, ElementsAre(true, true, true, true));
    EXPECT_TRUE(during.stopShown);
    EXPECT_EQ(runsBegun, 1); // one log: the check goes on below the flash's lines
}

INSTANTIATE_TEST_SUITE_P(
    Wirings, BoardWiringTest,
    testing::Values(WiringCase{"Flashed", {}, "dio", StartVerdict::Started},
                    WiringCase{"BootButtonHeld", {"--hold-boot"}, "dio", StartVerdict::DownloadMode},
                    WiringCase{"QioOntoADioOnlyFlash", {"--dio-only"}, "qio", StartVerdict::CannotReadFirmware},
                    WiringCase{"CrashingFirmware", {"--crash"}, "dio", StartVerdict::CrashLoop}),
    testing::PrintToStringParamName());

// Escape during the check, with the port open, ends it at once, with no question: nothing is being written to the
// board.
TEST_F(StartCheckTest, EscapeEndsItAtOnceWithoutAQuestion) {
    startBoard();
    TForm1& form = formOnTheBoard();
    bool idleAtOnce = false;
    QObject::connect(&run(), &FlashingConsole::logLine, &form, [this, &form, &idleAtOnce](const QString& line) {
        if (line != kStartHeading)
            return;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &escape);
        idleAtOnce = run().idle();
    });

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_TRUE(idleAtOnce);
    EXPECT_THAT(scripted.questions, IsEmpty());
    EXPECT_EQ(linesFrom(kStartHeading), QStringList{kStartHeading});
    EXPECT_EQ(form.prgAvance->value(), 100);
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
}

struct ShapeCase : NamedCase<ShapeCase> {
    const char* file; // in the boot messages of real boards
    StartVerdict verdict;
};

class StartShapeTest : public StartCheckTest, public testing::WithParamInterface<ShapeCase> {};

// What real boards print as they start, replayed by the simulated board after the flash's reset: each shape gives
// its verdict, as the last line of the log, below the board's own lines.
TEST_P(StartShapeTest, EachShapeGivesItsVerdict) {
    const ShapeCase& c = GetParam();
    startBoard({"--start-file", std::string(FLASHDOCK_TEST_DATA_DIR) + "/boot-messages/" + c.file});
    TForm1& form = formOnTheBoard();

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const QStringList check = linesFrom(kStartHeading);
    ASSERT_FALSE(check.isEmpty()) << form.memLog->toPlainText().toStdString();
    EXPECT_EQ(check.last(), startLine(c.verdict)) << form.memLog->toPlainText().toStdString();
    EXPECT_EQ(form.prgAvance->value(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    BootMessages, StartShapeTest,
    testing::Values(ShapeCase{"Started", "started.txt", StartVerdict::Started},
                    ShapeCase{"StartedThenFirmwareLines", "started-then-firmware-lines.txt", StartVerdict::Started},
                    ShapeCase{"DownloadMode", "download-mode.txt", StartVerdict::DownloadMode},
                    ShapeCase{"CsumErr", "csum-err.txt", StartVerdict::CannotReadFirmware},
                    ShapeCase{"FlashReadErr", "flash-read-err.txt", StartVerdict::CannotReadFirmware},
                    ShapeCase{"WatchdogLoop", "watchdog-loop.txt", StartVerdict::CrashLoop},
                    ShapeCase{"FatalExceptionLoop", "fatal-exception-loop.txt", StartVerdict::CrashLoop},
                    ShapeCase{"Gpio15High", "gpio15-high.txt", StartVerdict::Gpio15High},
                    // Nothing: the user is told to reset the board by hand, and the check listens on a while.
                    ShapeCase{"Silent", "silent.bin", StartVerdict::Silent},
                    ShapeCase{"NoiseAtAnotherRate", "noise-start-at-115200.bin", StartVerdict::Unrecognised}),
    testing::PrintToStringParamName());

struct UnopenedCase : NamedCase<UnopenedCase> {
    QByteArray port;
    bool heldByAnotherProgram;
    QString reason; // in the check's line
};

class UnopenedPortTest : public StartCheckTest, public testing::WithParamInterface<UnopenedCase> {};

// A port the window cannot open: the check says so in one line and ends, and the flash stays a success.
TEST_P(UnopenedPortTest, SaysSoInOneLine) {
    const UnopenedCase& c = GetParam();
    startBoard();
    presentPorts({kBoardPort, "SIM0"});
    TForm1& form = formOnTheBoard();
    pick(form.cbbPort, QString::fromLatin1(c.port));
    // A serial monitor left open; the simulated tool, unlike the real one, flashes all the same.
    BoardPort otherProgram;
    if (c.heldByAnotherProgram) {
        ASSERT_EQ(otherProgram.open(c.port, 115200), std::nullopt);
    }

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const QStringList lines = logLines();
    EXPECT_TRUE(lines.last().startsWith("The board's start cannot be read: " + c.port + " cannot be opened: "))
        << lines.last().toStdString();
    EXPECT_TRUE(lines.last().contains(c.reason, Qt::CaseInsensitive)) << lines.last().toStdString();
    EXPECT_EQ(lines.filter("The board's start").size(), 1);
    EXPECT_EQ(form.prgAvance->value(), 100);
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
}

INSTANTIATE_TEST_SUITE_P(Ports, UnopenedPortTest,
                         testing::Values(UnopenedCase{"NoDevice", "SIM0", false, "no such file"},
                                         UnopenedCase{"HeldByAnotherProgram", "BOARD0", true, "locking the device"}),
                         testing::PrintToStringParamName());

} // namespace
