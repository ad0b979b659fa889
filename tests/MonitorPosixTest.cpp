// The Monitor through the window, on a simulated board behind a pseudo-terminal: the board's lines in the log,
// a stop without a question, a command that takes the port over, and a board that goes away.

#include "tests/support/BoardFixture.h"

#include <QKeyEvent>

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

namespace fs = std::filesystem;

const QString kFirmwareLine = QStringLiteral("esptool-sim firmware: running for ");

class MonitorTest : public BoardFixture {
protected:
    // A board whose chip holds a firmware, which prints its lines once a second while listened to; the window
    // has flashed it and read its start.
    TForm1& formWithAFlashedBoard() {
        startBoard();
        TForm1& shown = formOnTheBoard();
        shown.btnStartClick();
        EXPECT_TRUE(waitForRunEnd());
        return shown;
    }

    // The board's lines, watched until the firmware has printed one.
    void monitorUntilTheFirmwarePrints() {
        form->btnMonitorClick();
        ASSERT_TRUE(waitForLog(kFirmwareLine)) << form->memLog->toPlainText().toStdString();
    }

    // Descriptors of this program open on the board's device.
    int descriptorsOnTheBoard() const {
        const fs::path device = fs::canonical(fs::path(workFolder.path().toStdString()) / "chips/ports" / kBoardPort);
        int count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (fs::read_symlink(entry.path(), error) == device)
                ++count;
        }
        return count;
    }

    void pressEscape() {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &escape);
    }
};

// The rate box offers the firmware's usual rate first, then the boot ROM's and the common ones.
TEST_F(MonitorTest, OffersTheFirmwaresRateFirst) {
    TForm1& form = createShownForm();
    QStringList rates;
    for (int index = 0; index < form.cbbMonitorRate->count(); ++index)
        rates << form.cbbMonitorRate->itemText(index);
    EXPECT_THAT(rates, ElementsAre("115200", "74880", "9600", "57600", "230400", "460800", "921600"));
    EXPECT_EQ(form.cbbMonitorRate->currentText(), "115200");
    EXPECT_FALSE(form.btnReset->isEnabled());
}

// The board's lines come into the log below a line that names the port and the rate; the status says the port is
// in use, the commands stay, and Escape ends it at once, with no question, closing the port.
TEST_F(MonitorTest, ShowsTheBoardsLinesUntilEscape) {
    TForm1& form = formWithAFlashedBoard();

    monitorUntilTheFirmwarePrints();

    EXPECT_EQ(logLines().first(), "The board's output on BOARD0 (115200 baud):");
    EXPECT_EQ(form.lblStatut->text(), "PORT IN USE");
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    EXPECT_FALSE(form.btnStop->isVisible());
    EXPECT_TRUE(form.btnMonitor->isChecked());
    EXPECT_TRUE(form.btnReset->isEnabled());
    EXPECT_EQ(descriptorsOnTheBoard(), 1);

    pressEscape();

    EXPECT_TRUE(run().idle());
    EXPECT_THAT(scripted.questions, IsEmpty());
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_FALSE(form.btnMonitor->isChecked());
    EXPECT_FALSE(form.btnReset->isEnabled());
    EXPECT_EQ(descriptorsOnTheBoard(), 0);
}

// The button held down stops the monitor as well.
TEST_F(MonitorTest, PressingMonitorAgainStopsIt) {
    TForm1& form = formWithAFlashedBoard();
    monitorUntilTheFirmwarePrints();

    form.btnMonitor->click();

    EXPECT_TRUE(run().idle());
    EXPECT_FALSE(form.btnMonitor->isChecked());
    EXPECT_EQ(descriptorsOnTheBoard(), 0);
}

// Another rate chosen while watching: the monitor starts again at it, on a fresh log.
TEST_F(MonitorTest, AnotherRateAppliesAtOnce) {
    TForm1& form = formWithAFlashedBoard();
    monitorUntilTheFirmwarePrints();

    pick(form.cbbMonitorRate, "74880");

    EXPECT_EQ(run().activity(), ConsoleActivity::Monitoring);
    EXPECT_EQ(logLines().first(), "The board's output on BOARD0 (74880 baud):");
    EXPECT_EQ(descriptorsOnTheBoard(), 1);
}

// Closing the window while watching closes it at once, with no question, and lets the port go.
TEST_F(MonitorTest, ClosingTheWindowEndsItWithoutAQuestion) {
    TForm1& form = formWithAFlashedBoard();
    monitorUntilTheFirmwarePrints();

    form.close();
    QCoreApplication::processEvents(); // the close that follows the stop

    EXPECT_FALSE(form.isVisible());
    EXPECT_THAT(scripted.questions, IsEmpty());
    EXPECT_TRUE(run().idle());
    EXPECT_EQ(descriptorsOnTheBoard(), 0);
}

// Flash while monitoring: the monitor ends first, so the tool has the port to itself, and the flash and the
// board's start after it go as they would have.
TEST_F(MonitorTest, AFlashTakesThePortOver) {
    TForm1& form = formWithAFlashedBoard();
    monitorUntilTheFirmwarePrints();
    int heldAsTheToolStarted = -1;
    QObject::connect(&run(), &FlashingConsole::activityChanged, &form,
                     [this, &heldAsTheToolStarted](ConsoleActivity now) {
                         if (now == ConsoleActivity::Running)
                             heldAsTheToolStarted = descriptorsOnTheBoard();
                     });

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(heldAsTheToolStarted, 0);
    EXPECT_EQ(logLines().last(), "The board started the new firmware.");
    EXPECT_EQ(form.prgAvance->value(), 100);
    EXPECT_THAT(scripted.informations, IsEmpty());
}

// A board that goes away while watched, as when its cable is pulled: the monitor ends and says so.
TEST_F(MonitorTest, EndsWhenTheBoardGoesAway) {
    formWithAFlashedBoard();
    monitorUntilTheFirmwarePrints();

    stopBoard(SIGTERM);
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_TRUE(logLines().last().startsWith("BOARD0 was lost: ")) << logLines().last().toStdString();
    EXPECT_EQ(form->lblStatut->text(), "STOPPED");
}

// With no port chosen there is nothing to watch, and the user is told so.
TEST_F(MonitorTest, AsksForAPortFirst) {
    TForm1& form = createShownForm();

    form.btnMonitorClick();

    EXPECT_THAT(scripted.informations, ElementsAre("Choose a com port"));
    EXPECT_TRUE(run().idle());
    EXPECT_FALSE(form.btnMonitor->isChecked());
}

} // namespace
