#include "tests/support/HelperPrograms.h"
#include "tests/support/Mouse.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RunFixture.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The three runs of a whole chain on COM3, in order.
const QByteArrayList kChainOnCom3 = {"--port COM3 --after no_reset read_mac", "--port COM3 --after no_reset flash_id",
                                     "--port COM3 --after no_reset chip_id"};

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

    static QByteArrayList recordedRuns() {
        QByteArrayList runs = readFile("runs.log").split('\n');
        runs.removeAll(QByteArray());
        return runs;
    }
};

TEST_F(DetectionTest, ChainRunsItsThreeStepsInOrderWithoutReset) {
    TForm1& form = createRecordingForm();
    pick(form.cbbPort, "COM3");

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(recordedRuns(), kChainOnCom3);
    EXPECT_EQ(consoleState.detectStep, 3);
}

TEST_F(DetectionTest, ChainFillsTheChipInfoAndKeepsTheButtonsHiddenThroughout) {
    TForm1& form = createSimulatedChipForm();
    pick(form.cbbPort, "SIM0");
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
    EXPECT_EQ(form.cbbFlashSize->currentText(), "4");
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
    EXPECT_THAT(scripted.informations, ElementsAre("Copied...:", "Copied...:", "Copied...:"));
    EXPECT_EQ(scripted.clipboard, "");

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());
    const std::vector<QString> expected = {kSimulatedMac, QStringLiteral("4MB"), kSimulatedChipId};
    for (size_t i = 0; i < labels.size(); ++i) {
        scripted.informations.clear();
        click(labels[i]);
        EXPECT_EQ(scripted.clipboard, expected[i]);
        EXPECT_THAT(scripted.informations, ElementsAre("Copied...:" + expected[i]));
    }

    scripted.informations.clear();
    click(form.GroupBox1);
    EXPECT_THAT(scripted.informations, IsEmpty());
}

TEST_F(DetectionTest, ChipThatDoesNotAnswerEndsTheChainAtItsFirstStepWithTheToolsWords) {
    qputenv("ESPTOOL_SIM_ABSENT", "SIM0");
    TForm1& form = createSimulatedChipForm();
    pick(form.cbbPort, "SIM0");

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    const QString log = form.memLog->toPlainText();
    EXPECT_TRUE(log.contains("Failed to connect")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\nesptool.exe failed (exit status 2).")) << log.toStdString();
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address :");
    EXPECT_EQ(form.lblFlashSize->text(), "Flash Size : ");
    EXPECT_EQ(form.lblChipid->text(), "Chip ID :");
    EXPECT_EQ(form.cbbFlashSize->currentIndex(), -1);
    EXPECT_EQ(form.prgAvance->value(), 0);
    EXPECT_EQ(consoleState.detectStep, 0);
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

TEST_F(DetectionTest, DetectWithoutPortStopsAndTheNextRunResumesAtTheFollowingStep) {
    writeFile("image.bin", "firmware");
    TForm1& form = createRecordingForm();

    form.bntDetectClick();
    EXPECT_THAT(scripted.informations, ElementsAre("Choose a com port"));
    EXPECT_TRUE(noRunStarted());
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));

    pick(form.cbbPort, "COM3");
    form.cbbFirmware->setCurrentIndex(0);
    ShowCounter startShown(form.btnStart);
    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const QByteArrayList runs = recordedRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_TRUE(runs[0].contains("write_flash"));
    EXPECT_EQ(runs.mid(1), kChainOnCom3.mid(1));
    EXPECT_EQ(startShown.shows, 1);
}

TEST_F(DetectionTest, AfterAFinishedChainOtherRunsEndAsBeforeAndDetectStartsAgain) {
    TForm1& form = createRecordingForm();
    pick(form.cbbPort, "COM3");
    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    scripted.questionAnswers = {6};
    form.btnEraseClick();
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(recordedRuns().size(), 4);
    EXPECT_EQ(consoleState.detectStep, 4);

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(recordedRuns().mid(4), kChainOnCom3);
}

struct BrokenContinuation : NamedCase<BrokenContinuation> {
    std::function<void(DetectionTest&, TForm1&)> duringFirstRun;
    QString message;
};

class BrokenContinuationTest : public DetectionTest, public testing::WithParamInterface<BrokenContinuation> {
public:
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
    QObject::connect(form.memLog, &QPlainTextEdit::textChanged, &form, [&] {
        if (!form.memLog->toPlainText().isEmpty() && !std::exchange(acted, true))
            GetParam().duringFirstRun(*this, form);
    });

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_THAT(scripted.informations, ElementsAre(GetParam().message));
    EXPECT_THAT(recordedRuns(), ElementsAre(kChainOnCom3.first()));
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    EXPECT_EQ(consoleState.detectStep, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Continuations, BrokenContinuationTest,
    testing::Values(BrokenContinuation{"port list refreshed without the port",
                                       [](DetectionTest& test, TForm1& form) {
                                           static_cast<BrokenContinuationTest&>(test).removePorts(form);
                                       },
                                       "Choose a com port"},
                    BrokenContinuation{"tool removed", [](DetectionTest&, TForm1&) { QFile::remove("esptool.exe"); },
                                       "Esptool not available"}));

struct SingleStep : NamedCase<SingleStep> {
    void (TForm1::*handler)();
    QByteArray modeAfterRefusal;
    QByteArray arguments;
};

class SingleStepTest : public DetectionTest, public testing::WithParamInterface<SingleStep> {};

TEST_P(SingleStepTest, RefusesWithoutPortThenRunsItsOwnArguments) {
    TForm1& form = createRecordingForm();
    consoleState.currentMode = "previous";

    (form.*GetParam().handler)();
    EXPECT_THAT(scripted.informations, ElementsAre("Choose a com port"));
    EXPECT_EQ(consoleState.currentMode, GetParam().modeAfterRefusal);
    EXPECT_TRUE(noRunStarted());

    pick(form.cbbPort, "COM3");
    (form.*GetParam().handler)();
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_THAT(recordedRuns(), ElementsAre(GetParam().arguments));
}

INSTANTIATE_TEST_SUITE_P(Buttons, SingleStepTest,
                         testing::Values(SingleStep{"read mac", &TForm1::btnMacClick, "mac", "--port COM3 read_mac"},
                                         SingleStep{"chip", &TForm1::btnChioClick, "previous", "--port COM3 chip_id"},
                                         SingleStep{"automatic", &TForm1::btnAutoFlashSizeClick, "flashsize",
                                                    "--port COM3 --after no_reset flash_id"}));

} // namespace
