#include "tests/support/ToolRunFixture.h"

#include "platform/StopSteps.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/ChildSignals.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/Keyboard.h"

#include <QEventLoop>
#include <QTimer>

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A run of a tool that runs until it is stopped, writing all the while or waiting; stopped by the user.
class StopRunTest : public ToolRunTest {
protected:
    // Starts the tool and waits until it has said who it is; its process id.
    long startTool(TForm1& form, const char* behaviour) {
        installHelperAsTool("run_until_stopped");
        run().Exec(run().toolName(), {behaviour}, RunMode::Flash);
        EXPECT_TRUE(waitForOutput());
        const QString log = form.memLog->toPlainText();
        const qsizetype at = log.indexOf(QStringLiteral("tool "));
        return at < 0 ? 0 : log.mid(at + 5).section('\n', 0, 0).toLong();
    }

    // Lets the window take the close that it put off until the run's end.
    static void letTheWindowClose() {
        QEventLoop untilClosed;
        QTimer::singleShot(0, &untilClosed, &QEventLoop::quit);
        untilClosed.exec();
    }

    // Escape pressed in the log, which has no use for it.
    static void pressEscape(TForm1& form) { pressKey(form.memLog, Qt::Key_Escape); }

    // The run ended as one the user stopped: the tool's words kept, ours last, the bar empty, the window idle.
    void expectStoppedRun(TForm1& form, long toolId) {
        EXPECT_TRUE(run().runEnd().Stopped);
        const QString log = form.memLog->toPlainText();
        EXPECT_THAT(log.toStdString(), HasSubstr("interrupted")) << "the tool did not hear the interrupt";
        EXPECT_TRUE(log.endsWith(QStringLiteral("\nesptool.exe was stopped at your request.")))
            << log.right(200).toStdString();
        EXPECT_EQ(form.prgAvance->value(), 0);
        EXPECT_EQ(form.lblStatut->text(), "STOPPED");
        EXPECT_TRUE(form.btnStop->isHidden());
        EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
        EXPECT_TRUE(toolId > 0 && !processRuns(toolId)) << "the tool outlived its run";
    }
};

struct StopWay {
    const char* name;
    const char* behaviour; // the tool writes all the while, or waits
    std::function<void(TForm1&)> stop;
};

TEST_F(StopRunTest, UserStopsARunAfterTheQuestionByButtonOrEscape) {
    const std::vector<StopWay> ways = {
        {"the button, a tool that writes", "writes", [](TForm1& form) { form.btnStop->click(); }},
        {"the button, a tool that waits", "hangs", [](TForm1& form) { form.btnStop->click(); }},
        {"Escape, a tool that writes", "writes", [](TForm1& form) { pressEscape(form); }},
        {"Escape, a tool that waits", "hangs", [](TForm1& form) { pressEscape(form); }},
    };
    TForm1& form = createShownForm();
    for (const StopWay& way : ways) {
        SCOPED_TRACE(way.name);
        QFile::remove("esptool.exe");
        scripted.questions.clear();
        const long toolId = startTool(form, way.behaviour);
        ASSERT_GT(toolId, 0);
        EXPECT_TRUE(form.btnStop->isVisible());
        scripted.questionAnswers = {kAnswerNo, kAnswerYes};

        way.stop(form); // No: the run goes on
        EXPECT_FALSE(run().idle());
        EXPECT_TRUE(processRuns(toolId));
        way.stop(form);
        ASSERT_TRUE(waitForRunEnd());

        ASSERT_EQ(scripted.questions.size(), 2u);
        EXPECT_EQ(scripted.questions[0].caption, "Stop the run");
        EXPECT_EQ(scripted.questions[0].defaultResult, kAnswerNo);
        expectStoppedRun(form, toolId);
    }
}

TEST_F(StopRunTest, EscapeWithoutARunAsksNothing) {
    TForm1& form = createShownForm();

    pressEscape(form);
    form.btnStopClick();

    EXPECT_THAT(scripted.questions, testing::IsEmpty());
}

// Closing during a run asks first: No keeps the run and the window; Yes stops the tool, and the window closes
// once the run has ended, no tool of ours left behind.
TEST_F(StopRunTest, ClosingDuringARunAsksThenStopsTheToolBeforeTheWindowCloses) {
    TForm1& form = createShownForm();
    const long toolId = startTool(form, "writes");
    ASSERT_GT(toolId, 0);
    scripted.questionAnswers = {kAnswerNo};

    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(run().idle());

    scripted.questionAnswers = {kAnswerYes};
    form.close();
    EXPECT_TRUE(form.isVisible()) << "closed before the tool had ended";
    ASSERT_TRUE(waitForRunEnd());
    letTheWindowClose();

    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(scripted.questions.size(), 2u);
    expectStoppedRun(form, toolId);
}

// A tool stuck in the kernel after its board was unplugged does not end even when killed; here none of the stop's
// requests reaches it. Once the last grace has passed the run ends all the same, its last line naming the tool left
// running, and the window closes.
TEST_F(StopRunTest, ClosingWhileTheToolDoesNotEndEvenWhenKilledEndsTheRunNamingTheTool) {
    const TStopStepsOverride unheard({std::chrono::milliseconds(50), [](size_t) {}});
    TForm1& form = createShownForm();
    const long toolId = startTool(form, "hangs");
    ASSERT_GT(toolId, 0);
    scripted.questionAnswers = {kAnswerYes};

    form.close();
    ASSERT_TRUE(waitForRunEnd());
    letTheWindowClose();

    if (processRuns(toolId))
        killProcess(toolId);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(run().runEnd().LeftRunning);
    const QString log = form.memLog->toPlainText();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\nesptool.exe was stopped at your request.\nesptool.exe (process %1) did "
                                            "not end.")
                                 .arg(toolId)))
        << log.right(200).toStdString();
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
}

// The question stays open while runs end behind it: a tool that writes down each run and waits while "hold" is
// in the working folder; the test lets it end from inside the question.
class QuestionOpenTest : public StopRunTest {
protected:
    QuestionOpenTest() { presentPorts({"COM3"}); }

    TForm1& formWithHeldTool() {
        QFile::remove("esptool.exe");
        installTool(helperProgram("record_args"));
        writeFile("hold", "");
        TForm1& form = createShownForm();
        pick(form.cbbPort, "COM3");
        return form;
    }

    // While the question is open: the held run ends, and its end is served as the open dialog would serve it.
    void endTheRunBehindTheQuestion() {
        scripted.whileDialogOpen = [this] {
            scripted.whileDialogOpen = nullptr;
            QEventLoop untilEnded;
            QObject::connect(&run(), &FlashingConsole::activityChanged, &untilEnded, [this, &untilEnded] {
                if (run().activeRun() == nullptr)
                    untilEnded.quit();
            });
            QTimer::singleShot(kSafetyNetMs, &untilEnded, [&untilEnded] { untilEnded.exit(1); });
            QFile::remove("hold");
            EXPECT_EQ(untilEnded.exec(), 0) << "the run did not end behind the question";
            runsWhenTheQuestionClosed = runsLogged();
        };
    }

    static int runsLogged() { return readFile("runs.log").count('\n'); }

    int runsWhenTheQuestionClosed = -1;
};

// A detection step that ends while the user is asked whether to stop does not start the next one behind the
// question: No goes on where the chain paused, Yes ends it there.
TEST_F(QuestionOpenTest, DetectionChainWaitsForTheAnswer) {
    for (const int answer : {kAnswerNo, kAnswerYes}) {
        SCOPED_TRACE(answer == kAnswerYes ? "Yes" : "No");
        QFile::remove("runs.log");
        TForm1& form = formWithHeldTool();
        form.bntDetectClick();
        ASSERT_TRUE(waitForOutput());
        endTheRunBehindTheQuestion();
        scripted.questionAnswers = {answer};

        pressEscape(form);

        EXPECT_EQ(runsWhenTheQuestionClosed, 1) << "a step started behind the question";
        if (answer == kAnswerNo) {
            ASSERT_TRUE(waitForRunEnd());
        }
        EXPECT_TRUE(run().idle());
        EXPECT_EQ(runsLogged(), answer == kAnswerNo ? 3 : 1);
        EXPECT_EQ(run().detectStep(), answer == kAnswerNo ? 3 : 1);
        EXPECT_EQ(form.lblStatut->text(), "STOPPED");
        EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    }
}

// A run that ends while the close question is open: Yes closes the window at once, as nothing is left to stop;
// No keeps it.
TEST_F(QuestionOpenTest, RunEndingWhileTheCloseQuestionIsOpen) {
    for (const int answer : {kAnswerNo, kAnswerYes}) {
        SCOPED_TRACE(answer == kAnswerYes ? "Yes" : "No");
        TForm1& form = formWithHeldTool();
        scripted.questionAnswers = {kAnswerYes};
        form.btnEraseClick();
        ASSERT_TRUE(waitForOutput());
        endTheRunBehindTheQuestion();
        scripted.questionAnswers = {answer};

        form.close();
        QEventLoop untilClosed;
        QTimer::singleShot(0, &untilClosed, &QEventLoop::quit);
        untilClosed.exec();

        EXPECT_TRUE(run().idle());
        EXPECT_FALSE(run().runEnd().Stopped);
        EXPECT_EQ(form.isVisible(), answer == kAnswerNo);
    }
}

} // namespace
