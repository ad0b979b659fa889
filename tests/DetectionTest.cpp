/*
 * Exercises Detect, a chain of three tool runs that reads the MAC address, the flash size and the
 * chip ID, together with the buttons for single steps and the rule that one run excludes another.
 * A recording tool logs the arguments of its runs and so shows which ones happened and in what
 * order; a simulated chip gives real replies, which fill the labels. One waitForRunEnd covers the
 * whole chain, not just its first run. ESPTOOL_SIM_ABSENT silences the simulated chip on the port
 * it names.
 */
#include "tests/support/ApplicationImage.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Mouse.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RunFixture.h"

#include <QAccessible>
#include <QPushButton>

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The three runs of a whole chain on COM3, in order.
const QByteArrayList kChainOnCom3 = {"--port COM3 --after no_reset read_mac", "--port COM3 --after no_reset flash_id",
                                     "--port COM3 --after no_reset chip_id"};

// Offers two ports, COM3 for the recording tool and SIM0 for the simulated chip. A test creates
// one of the two forms, each of which installs its tool before the form is made.
class DetectionTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({"COM3", "SIM0"});
    }

    // A tool that writes down each run's arguments.
    TForm1& createRecordingForm() {
        installTool(helperProgram("record_args"));
        return createShownForm();
    }

    TForm1& createSimulatedChipForm() {
        installSimulatedTool();
        return createShownForm();
    }

    // One line per run, arguments joined by blanks. The log grows over all the runs of a test, so
    // a later chain has to be cut out of it by position. Splitting leaves an empty piece after the
    // final newline, which is removed.
    static QByteArrayList recordedRuns() {
        QByteArrayList runs = readFile("runs.log").split('\n');
        runs.removeAll(QByteArray());
        return runs;
    }
};

// Whatever the speed: the rate is Flash's and Backup's alone.
TEST_F(DetectionTest, ChainRunsItsThreeStepsInOrderWithoutReset) {
    TForm1& form = createRecordingForm();
    pick(form.cbbPort, "COM3");
    pick(form.cbbSpeed, "921600");

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(recordedRuns(), kChainOnCom3);
    // The counter tells how many steps were completed: 3 here, 1 when the chain breaks after its
    // first run, 0 when that first run fails.
    EXPECT_EQ(run().detectStep(), 3);
}

TEST_F(DetectionTest, ChainFillsTheChipInfoAndKeepsTheButtonsHiddenThroughout) {
    TForm1& form = createSimulatedChipForm();
    pick(form.cbbPort, "SIM0");
    // Must be in place before Detect is pressed. Checking visibility at the end would miss a
    // button that flashed up between two steps; counting its show events does not.
    ShowCounter startShown(form.btnStart);

    form.bntDetectClick();
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(true, true, true, true));
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(startShown.shows, 1); // only at the close of the chain
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address : " + kSimulatedMac);
    EXPECT_EQ(form.lblFlashSize->text(), "Flash Size : 4MB");
    EXPECT_EQ(form.lblChipid->text(), "Chip ID : " + kSimulatedChipId);
    for (const QLabel* label : {form.lblMacAddress, form.lblFlashSize, form.lblChipid}) // nothing cut off
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    // The detected size is also chosen in the box, without its unit: 4MB selects "4", which Flash
    // and Backup then use.
    EXPECT_EQ(form.cbbFlashSize->currentText(), "4");
    // A chain that succeeds leaves no tool output in the log; the failing one further down does.
    EXPECT_EQ(form.memLog->toPlainText(), "");
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_THAT(scripted.informations, IsEmpty());
}

TEST_F(DetectionTest, ClickOnAValueCopiesWhatFollowsItsCaption) {
    TForm1& form = createSimulatedChipForm();
    pick(form.cbbPort, "SIM0");
    const std::vector<QLabel*> labels = {form.lblMacAddress, form.lblFlashSize, form.lblChipid};

    for (QLabel* label : labels) // before any detection: nothing follows the captions
        click(label);
    // A label with no value yet still answers the click: the message ends after the colon and an
    // empty text is copied.
    EXPECT_THAT(scripted.informations, ElementsAre("Copied...:", "Copied...:", "Copied...:"));
    EXPECT_EQ(scripted.clipboard, "");

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());
    const std::vector<QString> expected = {kSimulatedMac, QStringLiteral("4MB"), kSimulatedChipId};
    for (size_t i = 0; i < labels.size(); ++i) {
        scripted.informations.clear();
        click(labels[i]);
        // What is copied is the value without its caption: "Flash Size : 4MB" puts "4MB" on the
        // clipboard.
        EXPECT_EQ(scripted.clipboard, expected[i]);
        EXPECT_THAT(scripted.informations, ElementsAre("Copied...:" + expected[i]));
    }

    scripted.informations.clear();
    // A click on the group box itself copies nothing and shows no message.
    click(form.GroupBox1);
    EXPECT_THAT(scripted.informations, IsEmpty());
}

TEST_F(DetectionTest, ChipThatDoesNotAnswerEndsTheChainAtItsFirstStepWithTheToolsWords) {
    // Changes the environment of the test process, which the tool inherits when it starts, so it
    // has to be set before Detect is pressed.
    qputenv("ESPTOOL_SIM_ABSENT", "SIM0");
    TForm1& form = createSimulatedChipForm();
    pick(form.cbbPort, "SIM0");

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    const QString log = form.memLog->toPlainText();
    EXPECT_TRUE(log.contains("Failed to connect")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\nesptool.exe failed (exit status 2).\nThe board does not answer: check the cable and "
                             "the port, and hold the board's FLASH or BOOT button while it resets."))
        << log.toStdString();
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address :");
    EXPECT_EQ(form.lblFlashSize->text(), "Flash Size : ");
    EXPECT_EQ(form.lblChipid->text(), "Chip ID :");
    // With no size detected, the box stays without a selection.
    EXPECT_EQ(form.cbbFlashSize->currentIndex(), -1);
    EXPECT_EQ(form.prgAvance->value(), 0);
    EXPECT_EQ(run().detectStep(), 0);
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

// A chain that stopped, for want of a port or of an answer, is over: the next command ends as itself, with its
// own log and bar, and Detect starts again from its first step.
struct StoppedChain : NamedCase<StoppedChain> {
    bool portChosen;
    bool chipAnswers;
    QStringList messages; // what stopped the chain, if a message did
};

class StoppedChainTest : public DetectionTest, public testing::WithParamInterface<StoppedChain> {};

TEST_P(StoppedChainTest, NextFlashEndsAsItselfAndDetectStartsAgain) {
    const StoppedChain& stopped = GetParam();
    const QByteArray image = applicationImage("firmware");
    writeFile("image.bin", image);
    if (!stopped.chipAnswers)
        qputenv("ESPTOOL_SIM_ABSENT", "SIM0");
    TForm1& form = createSimulatedChipForm();
    if (stopped.portChosen)
        pick(form.cbbPort, "SIM0");
    form.bntDetectClick();
    // Without a port no run starts, so there is no end to wait for.
    if (stopped.portChosen) {
        ASSERT_TRUE(waitForRunEnd());
    }
    EXPECT_EQ(scripted.informations, stopped.messages);
    EXPECT_TRUE(run().idle());

    // From here on the chip answers in both cases, so the Flash below differs only in how the
    // chain before it was stopped.
    qunsetenv("ESPTOOL_SIM_ABSENT");
    pick(form.cbbPort, "SIM0");
    pick(form.cbbFlashSize, "4");
    form.cbbFirmware->setCurrentIndex(0);
    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const QString log = form.memLog->toPlainText();
    EXPECT_TRUE(log.contains(QString("Wrote %1 bytes").arg(image.size()))) << log.toStdString();
    // If the stopped chain were still pending, the end of this Flash would be taken for a step of
    // it and the next detection run would follow. The missing MAC and chip lines, the bar at 100
    // and the bare captions rule that out.
    EXPECT_FALSE(log.contains("MAC:") || log.contains("Chip ID:")) << log.toStdString();
    EXPECT_EQ(form.prgAvance->value(), 100);
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address :");
    EXPECT_EQ(form.lblChipid->text(), "Chip ID :");
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address : " + kSimulatedMac);
    EXPECT_EQ(form.lblChipid->text(), "Chip ID : " + kSimulatedChipId);
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedChainTest,
                         testing::Values(StoppedChain{"no port chosen", false, true, {"Choose a com port"}},
                                         StoppedChain{"no chip answering", true, false, {}}));

TEST_F(DetectionTest, AfterAFinishedChainOtherRunsEndAsBeforeAndDetectStartsAgain) {
    TForm1& form = createRecordingForm();
    pick(form.cbbPort, "COM3");
    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    scripted.questionAnswers = {kAnswerYes};
    form.btnEraseClick();
    ASSERT_TRUE(waitForRunEnd());
    // Three detection runs and one erase: the finished chain did not attach another step to the
    // end of the erase.
    EXPECT_EQ(recordedRuns().size(), 4);

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());
    // Skips the first four lines, leaving the second chain, which must be complete and start at
    // read_mac.
    EXPECT_EQ(recordedRuns().mid(4), kChainOnCom3);
}

const QString kCommandRefused = QStringLiteral(
    "The flashing tool is already running: this command did not run. Wait for the run to end, then try again.");

// A user's press of `button` through the accessibility interface, as a screen reader or speech input makes it;
// the button answers with a click of its own a moment later.
bool pressThroughAccessibility(QPushButton* button) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    // Reports failure rather than crashing when the button has no accessible interface or offers
    // no actions.
    if (accessible == nullptr || accessible->actionInterface() == nullptr)
        return false;
    QEventLoop loop;
    // Connected before the action is sent, so the click cannot be missed. It ends the loop with 0,
    // while the timer ends it with 1 after five seconds; the result is thus true only if the click
    // came. With the loop as its context, the timer cannot fire once the loop is gone.
    QObject::connect(button, &QAbstractButton::clicked, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return loop.exec() == 0;
}

// While a run is active, nothing starts another: not a hidden action button reached another way, not a
// command's handler, not a run asked for directly. Each refused start says so and changes nothing: the active
// run and its worker stay the ones started. STOPPED comes only once the one tool has ended.
TEST_F(DetectionTest, NothingStartsASecondRunWhileOneIsActive) {
    writeFile("image.bin", applicationImage("firmware"));
    // While this file exists the recording tool does not end, which keeps the first run active
    // through all the attempts. Removing it further down lets the run finish.
    writeFile("hold", "");
    TForm1& form = createRecordingForm();
    pick(form.cbbPort, "COM3");
    pick(form.cbbFlashSize, "4");
    form.cbbFirmware->setCurrentIndex(0);
    // Answers lie ready so that a confirmation, if one were asked, would be granted. The attempts
    // must fail because a run is active, not because a question went unanswered.
    scripted.questionAnswers = {kAnswerYes, kAnswerYes};
    const std::vector<QPushButton*> actionButtons = {form.btnStart, form.bntDetect, form.btnErase, form.btnBackup};
    form.btnStartClick();
    ASSERT_TRUE(waitForOutput());
    // Taken once output has arrived, so the tool is really running. The address then serves as the
    // identity of the run: an attempt that replaced it would show up even if the new run had the
    // same mode.
    const CommandRun* const started = run().activeRun();
    ASSERT_NE(started, nullptr);

    // Each attempt, and how many starts it asks for: each is refused with one message.
    struct Attempt {
        const char* name;
        std::function<void()> attempt;
        int starts;
    };
    // The buttons are hidden during a run, but Qt's click() still works on a hidden button as long
    // as it is enabled, so the refusal has to come from the command itself. The handlers row
    // counts seven: the four action buttons and three single steps.
    const std::vector<Attempt> attempts = {
        {"click calls",
         [&] { std::for_each(actionButtons.begin(), actionButtons.end(), [](QPushButton* b) { b->click(); }); }, 4},
        {"the keyboard",
         [&] {
             std::for_each(actionButtons.begin(), actionButtons.end(),
                           [](QPushButton* b) { pressKey(b, Qt::Key_Space); });
         },
         4},
        {"the accessibility interface",
         [&] {
             for (QPushButton* button : actionButtons)
                 EXPECT_TRUE(pressThroughAccessibility(button)) << button->objectName().toStdString();
         },
         4},
        {"the handlers",
         [&] {
             form.btnStartClick();
             form.bntDetectClick();
             form.btnEraseClick();
             form.btnBackupClick();
             form.btnMacClick();
             form.btnChioClick();
             form.btnAutoFlashSizeClick();
         },
         7},
        {"a run asked for directly",
         [&] { EXPECT_FALSE(run().Exec(run().toolName(), {"--port", "COM3", "erase_flash"}, RunMode::Erase)); }, 1},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        scripted.informations.clear();
        attempt.attempt();
        EXPECT_EQ(run().activeRun(), started);
        EXPECT_EQ(form.lblStatut->text(), "RUNNING");
        EXPECT_EQ(run().currentMode(), RunMode::Flash);
        // The refusal comes before the erase confirmation and the save dialog, so the user is not
        // led through a dialog for a command that cannot run.
        EXPECT_THAT(scripted.questions, IsEmpty());
        EXPECT_THAT(scripted.saveRequests, IsEmpty());
        // QStringList(n, text) holds n copies of the text: the seven handler calls must give
        // exactly seven messages.
        EXPECT_EQ(scripted.informations, QStringList(attempt.starts, kCommandRefused));
    }

    QFile::remove("hold");
    ASSERT_TRUE(waitForRunEnd());
    // The refused commands were dropped, not queued: nothing further ran when the first run ended.
    EXPECT_EQ(recordedRuns().size(), 1);
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

// Something that happens while the first step is running and makes the second impossible, with the
// message the user then gets.
struct BrokenContinuation : NamedCase<BrokenContinuation> {
    std::function<void(DetectionTest&, TForm1&)> duringFirstRun;
    QString message;
};

class BrokenContinuationTest : public DetectionTest, public testing::WithParamInterface<BrokenContinuation> {
public:
    // Public, because a lambda in the table of cases calls it from outside the class. Refreshing
    // after the list is emptied takes the chosen port away from the form.
    void removePorts(TForm1& form) {
        presentPorts({});
        form.bntComRefreshClick();
    }
};

TEST_P(BrokenContinuationTest, ChainStopsWithItsMessageAndTheButtonsComeBack) {
    TForm1& form = createRecordingForm();
    pick(form.cbbPort, "COM3");
    // The first run's output reaching the log is a moment inside that run.
    bool acted = false;
    // The signal comes with each change of the log. Empty text is passed over without using up the
    // one chance, and std::exchange returns false just the first time, so the action happens once,
    // however much output follows.
    QObject::connect(form.memLog, &QPlainTextEdit::textChanged, &form, [&] {
        if (!form.memLog->toPlainText().isEmpty() && !std::exchange(acted, true))
            GetParam().duringFirstRun(*this, form);
    });

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_THAT(scripted.informations, ElementsAre(GetParam().message));
    // The first step ran to its end; the second was stopped before the tool was started.
    EXPECT_THAT(recordedRuns(), ElementsAre(kChainOnCom3.first()));
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    EXPECT_EQ(run().detectStep(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Continuations, BrokenContinuationTest,
    testing::Values(BrokenContinuation{"port list refreshed without the port",
                                       [](DetectionTest& test, TForm1& form) {
                                           // The cast holds because this table feeds
                                           // BrokenContinuationTest alone, whose test passes
                                           // itself as the argument.
                                           static_cast<BrokenContinuationTest&>(test).removePorts(form);
                                       },
                                       "Choose a com port"},
                    BrokenContinuation{"tool removed", [](DetectionTest&, TForm1&) { QFile::remove("esptool.exe"); },
                                       "Esptool not available"}));

// A button's handler as a member pointer, with the one line its run must leave in the log.
struct SingleStep : NamedCase<SingleStep> {
    void (TForm1::*handler)();
    QByteArray arguments;
};

class SingleStepTest : public DetectionTest, public testing::WithParamInterface<SingleStep> {};

TEST_P(SingleStepTest, RefusesWithoutPortThenRunsItsOwnArguments) {
    TForm1& form = createRecordingForm();

    (form.*GetParam().handler)();
    // The same handler is called twice on one form: first without a port, where it must refuse,
    // then with one.
    EXPECT_THAT(scripted.informations, ElementsAre("Choose a com port"));
    EXPECT_EQ(runsBegun, 0);
    EXPECT_TRUE(noRunStarted());

    pick(form.cbbPort, "COM3");
    (form.*GetParam().handler)();
    ASSERT_TRUE(waitForRunEnd());
    // Exactly one line: a single step does not go on to the next step of the chain. The automatic
    // one sends the same arguments as the chain's second step, while the other two leave out
    // --after no_reset.
    EXPECT_THAT(recordedRuns(), ElementsAre(GetParam().arguments));
}

INSTANTIATE_TEST_SUITE_P(Buttons, SingleStepTest,
                         testing::Values(SingleStep{"read mac", &TForm1::btnMacClick, "--port COM3 read_mac"},
                                         SingleStep{"chip", &TForm1::btnChioClick, "--port COM3 chip_id"},
                                         SingleStep{"automatic", &TForm1::btnAutoFlashSizeClick,
                                                    "--port COM3 --after no_reset flash_id"}));

} // namespace
