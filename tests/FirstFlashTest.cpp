#include "tests/support/ApplicationImage.h"
#include "tests/support/ComboBoxes.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RunFixture.h"

#include <QDir>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// What stands between a user and a first flash that works: the image looked at before it is written, and a
// port box that follows the cable between runs.
class FirstFlashTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({"COM3", "COM4"});
        installTool(helperProgram("print_args"));
    }

    // A window whose tool prints its arguments, the port and `image` chosen; the flash size when given.
    TForm1& formWithImage(const QByteArray& image, const QString& flashSize = QString()) {
        writeFile("image.bin", image);
        TForm1& form = createShownForm();
        pick(form.cbbPort, "COM3");
        form.cbbFirmware->setCurrentIndex(0);
        if (!flashSize.isEmpty())
            pick(form.cbbFlashSize, flashSize);
        return form;
    }
};

struct ImageCase : NamedCase<ImageCase> {
    QByteArray image;
    QString flashSize;
    std::vector<QString> problems; // the question's lines before "Flash it anyway?"; none: no question
};

class ImageCheckInWindowTest : public FirstFlashTest, public testing::WithParamInterface<ImageCase> {};

// A good image asks nothing and flashes; any other asks, No (the default) starts nothing, Yes flashes as before.
TEST_P(ImageCheckInWindowTest, AsksBeforeWritingAnImageThatMayNotBoot) {
    const ImageCase& c = GetParam();
    for (const int answer : {kAnswerNo, kAnswerYes}) {
        SCOPED_TRACE(answer == kAnswerYes ? "Yes" : "No");
        TForm1& form = formWithImage(c.image, c.flashSize);
        scripted.questionAnswers = {answer};

        form.btnStartClick();

        if (c.problems.empty()) {
            EXPECT_THAT(scripted.questions, IsEmpty());
        } else {
            ASSERT_EQ(scripted.questions.size(), 1u);
            const ScriptedPlatform::Question& question = scripted.questions.front();
            EXPECT_EQ(question.caption, "Check the image");
            QStringList lines(c.problems.begin(), c.problems.end());
            lines << "Flash it anyway?";
            EXPECT_EQ(question.message, lines.join('\n'));
            EXPECT_EQ(question.defaultResult, kAnswerNo);
        }
        const bool flashes = c.problems.empty() || answer == kAnswerYes;
        if (flashes) {
            ASSERT_TRUE(waitForRunEnd());
            EXPECT_THAT(run().outputLines(), testing::Contains("write_flash"));
        } else {
            EXPECT_TRUE(noRunStarted());
            EXPECT_THAT(scripted.informations, IsEmpty());
        }
        scripted.questions.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImageCheckInWindowTest,
    testing::Values(
        ImageCase{"ApplicationImage", applicationImage("firmware"), "1", {}},
        ImageCase{"ApplicationImageWithNoSizeChosen", applicationImage("firmware"), "", {}},
        ImageCase{"TextFileNamedBin",
                  "just some notes\n",
                  "",
                  {"\u201cimage.bin\u201d does not start like an ESP8266 firmware image: written at address 0, it "
                   "leaves a board that does not start."}},
        ImageCase{"Empty", "", "4", {"\u201cimage.bin\u201d is empty: there is nothing to write."}},
        ImageCase{"LargerThanTheChosenFlash",
                  applicationImage(QByteArray(1024 * 1024, '\xff')),
                  "1",
                  {"\u201cimage.bin\u201d (1048577 bytes) is larger than the chosen flash size (1 MB)."}}),
    testing::PrintToStringParamName());

// Between runs the box follows the system's ports: the user's choice stays while its port is there; a chosen
// port that goes away leaves no choice, and the log says so.
TEST_F(FirstFlashTest, PortBoxFollowsThePortsKeepingTheChoiceWhileItsPortIsThere) {
    TForm1& form = createShownForm();
    pick(form.cbbPort, "COM4");

    presentPorts({"COM2", "COM3", "COM4"});
    run().followSystemPorts();
    EXPECT_THAT(itemsOf(*form.cbbPort), ElementsAre("COM2", "COM3", "COM4"));
    EXPECT_EQ(form.cbbPort->currentText(), "COM4");

    presentPorts({"COM2", "COM3"});
    run().followSystemPorts();
    EXPECT_THAT(itemsOf(*form.cbbPort), ElementsAre("COM2", "COM3"));
    EXPECT_EQ(form.cbbPort->currentIndex(), -1);
    EXPECT_EQ(form.memLog->toPlainText(), "The port COM4 went away: it is no longer listed.");

    form.bntDetectClick();
    EXPECT_THAT(scripted.informations, ElementsAre("Choose a com port"));
}

TEST_F(FirstFlashTest, PortBoxStaysAsItIsDuringARun) {
    writeFile("hold", "");
    QFile::remove("esptool.exe");
    installTool(helperProgram("record_args"));
    TForm1& form = createShownForm();
    pick(form.cbbPort, "COM3");
    form.btnMacClick();
    ASSERT_FALSE(run().idle());

    presentPorts({"COM4"});
    run().followSystemPorts();
    EXPECT_THAT(itemsOf(*form.cbbPort), ElementsAre("COM3", "COM4"));
    EXPECT_EQ(form.cbbPort->currentText(), "COM3");

    QFile::remove("hold");
    ASSERT_TRUE(waitForRunEnd());
    run().followSystemPorts();
    EXPECT_THAT(itemsOf(*form.cbbPort), ElementsAre("COM4"));
}

// The port that a command hands the tool is read after its questions and dialogs: a board unplugged while one was
// open is not written, whether the box has followed the ports yet or not, and the log keeps saying why.
struct PortGoneCase : NamedCase<PortGoneCase> {
    QByteArray image; // Flash's image; a text file asks the image's question
    void (TForm1::*command)();
    bool boxFollowedMeanwhile;
};

class PortGoneTest : public FirstFlashTest, public testing::WithParamInterface<PortGoneCase> {};

TEST_P(PortGoneTest, CommandEndsWithTheMessageAndRunsNothing) {
    const PortGoneCase& c = GetParam();
    TForm1& form = formWithImage(c.image, "4");
    scripted.questionAnswers = {kAnswerYes, kAnswerYes};
    scripted.saveAnswers = {QDir::current().absoluteFilePath("image.bin")}; // Backup asks whether to replace it
    scripted.whileDialogOpen = [&] {
        scripted.whileDialogOpen = nullptr;
        presentPorts({"COM4"});
        if (c.boxFollowedMeanwhile)
            run().followSystemPorts();
    };

    (form.*c.command)();

    EXPECT_FALSE(scripted.questions.empty() && scripted.saveRequests.empty()) << "nothing was asked";
    EXPECT_THAT(scripted.informations, ElementsAre("Choose a com port"));
    EXPECT_TRUE(noRunStarted());
    EXPECT_EQ(runsBegun, 0);
    EXPECT_EQ(form.memLog->toPlainText(), "The port COM3 went away: it is no longer listed.");
    EXPECT_THAT(itemsOf(*form.cbbPort), ElementsAre("COM4"));
}

INSTANTIATE_TEST_SUITE_P(
    Questions, PortGoneTest,
    testing::Values(PortGoneCase{"FlashAfterTheImageQuestion", "not an image\n", &TForm1::btnStartClick, true},
                    PortGoneCase{"FlashAfterTheImageQuestionBeforeTheBoxFollowed", "not an image\n",
                                 &TForm1::btnStartClick, false},
                    PortGoneCase{"EraseAfterAreYouSure", "", &TForm1::btnEraseClick, true},
                    PortGoneCase{"EraseBeforeTheBoxFollowed", "", &TForm1::btnEraseClick, false},
                    PortGoneCase{"BackupAfterTheSaveDialog", "", &TForm1::btnBackupClick, true},
                    PortGoneCase{"BackupBeforeTheBoxFollowed", "", &TForm1::btnBackupClick, false}),
    testing::PrintToStringParamName());

// A port that is still there is handed over as before, however long the question was open.
TEST_F(FirstFlashTest, PortStillThereAfterTheQuestionIsWritten) {
    TForm1& form = formWithImage("not an image\n");
    scripted.questionAnswers = {kAnswerYes};
    scripted.whileDialogOpen = [&] { presentPorts({"COM2", "COM3"}); };

    form.btnStartClick();

    ASSERT_TRUE(waitForRunEnd());
    EXPECT_THAT(scripted.informations, IsEmpty());
    EXPECT_THAT(run().outputLines(), testing::Contains("COM3"));
    EXPECT_THAT(itemsOf(*form.cbbPort), ElementsAre("COM2", "COM3"));
}

} // namespace
