/*
 * Presses Flash, Erase and Backup on the form and checks what reaches the flashing tool or, on a
 * refusal, which message appears. One fixture replaces the tool with a program that prints its
 * arguments, so a run can be compared argument by argument; the other uses a simulated chip and
 * compares the bytes that come back. The object `scripted` plays the dialogs: it hands out
 * prepared answers and records messages, questions and save requests. A run goes on after the
 * handler returns, so its output is read after waitForRunEnd.
 */
#include "tests/support/ApplicationImage.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/Keyboard.h"
#include "tests/support/NamedCase.h"
#include "tests/support/Pattern.h"
#include "tests/support/RunFixture.h"

#include <QDir>
#include <QLineEdit>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// The commands of the main window with a tool that prints its arguments one per line, so the log of a
// run is its argument list.
class CommandsTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({"COM3", "my port"});
    }

    // The tool is put in place before the form is created. Image files that a test expects in the
    // list without a refresh must also be written before this call.
    TForm1& createFormWithTool() {
        installTool(helperProgram("print_args"));
        return createShownForm();
    }

    // The full path of `fileName` in the working folder, as the firmware box shows it: with the system's own
    // separators.
    static QString inWorkingFolder(const QString& fileName) {
        return QDir::toNativeSeparators(QDir::current().absoluteFilePath(fileName));
    }

    // The image named `fileName`, chosen in the firmware box after a refresh of the list.
    void pickImage(const QString& fileName) {
        // Works on the fixture's `form`, so the form must exist already. The refresh lets an image
        // be picked even if it was written after the form was created.
        form->btnBrowseClick();
        pick(form->cbbFirmware, inWorkingFolder(fileName));
    }

    // Waits first, because the list of arguments is complete only when the run has ended. The
    // check is an EXPECT since googletest's ASSERT macros cannot be used in a function that
    // returns a value; after a timeout the lines collected so far are still returned and compared.
    QByteArrayList argumentsOfTheRun() {
        EXPECT_TRUE(waitForRunEnd());
        return run().outputLines();
    }

    // The same path as bytes in the local encoding, to be compared with the raw output lines of
    // the run.
    static QByteArray inWorkFolder(const QString& fileName) { return inWorkingFolder(fileName).toLocal8Bit(); }

    // Nothing happened but the one message: no run, and no mode left set.
    void expectRefusedWith(const QString& message) {
        // ElementsAre demands exactly one message. A test that provokes several refusals on one
        // form must therefore clear scripted.informations in between, and reset runsBegun if a run
        // has taken place.
        EXPECT_THAT(scripted.informations, ElementsAre(message));
        EXPECT_TRUE(noRunStarted());
        EXPECT_EQ(runsBegun, 0);
    }
};

// What is present when Flash is pressed. The text that heads each initialiser goes to the
// NamedCase base, and the three flags follow in the order declared here.
struct FlashRefusal : NamedCase<FlashRefusal> {
    bool withImage;
    bool imagePicked;
    bool portPicked;
};

class FlashRefusalTest : public CommandsTest, public testing::WithParamInterface<FlashRefusal> {};

TEST_P(FlashRefusalTest, RefusesWithItsGeneralMessage) {
    // Written before the form exists, so the image is already in the list when the case leaves it
    // unpicked. Being listed is not enough: Flash still refuses until the image is picked.
    if (GetParam().withImage)
        writeFile("image.bin", applicationImage("firmware"));
    TForm1& form = createFormWithTool();
    if (GetParam().imagePicked)
        pickImage("image.bin");
    if (GetParam().portPicked)
        pick(form.cbbPort, "COM3");

    form.btnStartClick();

    expectRefusedWith("Please choose a firmware or an option");
}

// Each case lacks one thing Flash needs, and a missing port gives the same general message as a
// missing image.
INSTANTIATE_TEST_SUITE_P(Choices, FlashRefusalTest,
                         testing::Values(FlashRefusal{"no image in the folder", false, false, true},
                                         FlashRefusal{"image listed but none picked", true, false, true},
                                         FlashRefusal{"no port", true, true, false}));

// The first four fields are choices made in the boxes, the last four what the tool must receive
// for them. An empty choice leaves its box untouched.
struct FlashOptions : NamedCase<FlashOptions> {
    QString size; // empty: none chosen
    QString mode; // empty: the default
    QString frequency;
    QString speed;
    // The chosen number with MB behind it: "4" gives "4MB", and with no size chosen the bare "MB"
    // is sent.
    QByteArray sizeArgument;
    QByteArray modeArgument;
    QByteArray frequencyArgument;
    QByteArray rateArgument;
};

// Blanks and quotes stay one argument. Windows allows no quotes in file names: there, blanks alone.
#ifdef _WIN32
const QString kImageToQuote = QStringLiteral("my v2  fw.bin");
#else
const QString kImageToQuote = QStringLiteral("my \"v2\" fw.bin");
#endif

class FlashArgumentsTest : public CommandsTest, public testing::WithParamInterface<FlashOptions> {};

TEST_P(FlashArgumentsTest, SendsTheOptionsAndThePickedImageLast) {
    const FlashOptions& options = GetParam();
    const QString image = kImageToQuote;
    // A second image in the folder shows that the picked one is sent, not just whichever the list
    // holds.
    writeFile("other.bin", applicationImage("other"));
    writeFile(image, applicationImage("firmware"));
    TForm1& form = createFormWithTool();
    pickImage(image);
    pick(form.cbbPort, "my port");
    if (!options.size.isEmpty())
        pick(form.cbbFlashSize, options.size);
    if (!options.mode.isEmpty())
        pick(form.cbbFlashMode, options.mode);
    if (!options.frequency.isEmpty())
        pick(form.cbbFrequency, options.frequency);
    if (!options.speed.isEmpty())
        pick(form.cbbSpeed, options.speed);

    form.btnStartClick();

    EXPECT_EQ(run().currentMode(), RunMode::Flash);
    // Thirteen arguments, with the image at index 12. The port and the image name contain blanks,
    // so a quoting error would split them and change the count.
    EXPECT_THAT(argumentsOfTheRun(),
                ElementsAre("--baud", options.rateArgument, "--port", "my port", "write_flash", "--flash_mode",
                            options.modeArgument, "--flash_size", options.sizeArgument, "--flash_freq",
                            options.frequencyArgument, "0x0", inWorkFolder(image)));
}

INSTANTIATE_TEST_SUITE_P(
    Options, FlashArgumentsTest,
    testing::Values(FlashOptions{"defaults and no size", "", "", "", "", "MB", "dio", "keep", "115200"},
                    FlashOptions{"all chosen", "4", "qio", "80m", "921600", "4MB", "qio", "80m", "921600"},
                    FlashOptions{"another speed", "1", "", "", "230400", "1MB", "dio", "keep", "230400"}));

// What the user typed into the firmware box after picking a.bin, without pressing Enter, and the image Flash
// then writes: the one the box shows, or none.
struct TypedImage {
    const char* name;
    QString typed;
    QString written; // empty: Flash refuses
};

TEST_F(CommandsTest, FlashWritesOnlyTheImageTheBoxShows) {
    writeFile("a.bin", applicationImage("a"));
    writeFile("b.bin", applicationImage("b"));
    // c.bin is a real file one folder below the working folder. Flash refuses it because it is not
    // in the list, not because it is missing.
    QDir elsewhere(workFolder.path());
    ASSERT_TRUE(elsewhere.mkdir("elsewhere"));
    writeFile("elsewhere/c.bin", applicationImage("c"));
    const std::vector<TypedImage> cases = {
        {"another listed image", inWorkingFolder("b.bin"), "b.bin"},
        {"the same image again", inWorkingFolder("a.bin"), "a.bin"},
        {"an image that is not listed", inWorkingFolder("elsewhere/c.bin"), ""},
        {"a listed image's name alone", "b.bin", ""},
        {"nothing", "", ""},
    };
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "COM3");
    for (const TypedImage& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one form. Clearing the messages and the run count and picking a.bin again
        // gives each row the same start, so a.bin reaching the tool in another row would mean the
        // earlier pick outlived the typed text.
        scripted.informations.clear();
        runsBegun = 0;
        pickImage("a.bin");

        retype(form.cbbFirmware->lineEdit(), c.typed);
        // Without Enter the box leaves the typed text alone: it neither completes b.bin to the
        // listed path nor goes back to a.bin.
        EXPECT_EQ(form.cbbFirmware->currentText(), c.typed);
        form.btnStartClick();

        if (c.written.isEmpty()) {
            expectRefusedWith("Please choose a firmware or an option");
        } else {
            // Index 12 is the image, the last argument of write_flash. QList::value returns an
            // empty array if the list is shorter, so a run with too few arguments fails the
            // comparison instead of reading past the end.
            EXPECT_EQ(argumentsOfTheRun().value(12), inWorkFolder(c.written));
        }
    }
}

// A path typed in other letter case, then Enter: on a system whose file names keep case it names another file,
// which the box keeps as typed; where names ignore case it is the listed image, which the box then selects.
struct TypedCase : NamedCase<TypedCase> {
    bool namesIgnoreCase;
    bool selectsTheListedImage;
};

class TypedCaseTest : public CommandsTest, public testing::WithParamInterface<TypedCase> {};

TEST_P(TypedCaseTest, BoxTurnsATypedPathIntoAListedImageOnlyWhenItNamesTheSameFile) {
    // Scripted rather than taken from the system, so both rules are checked on whichever system
    // runs the tests.
    scripted.namesIgnoreCase = GetParam().namesIgnoreCase;
    writeFile("b.bin", applicationImage("b"));
    TForm1& form = createFormWithTool();
    const QString listed = inWorkingFolder("b.bin");
    const QString typed = inWorkingFolder("B.BIN");

    retype(form.cbbFirmware->lineEdit(), typed);
    // Enter is what makes the box look for a listed image that matches the typed path.
    pressKey(form.cbbFirmware->lineEdit(), Qt::Key_Return);

    if (GetParam().selectsTheListedImage) {
        EXPECT_EQ(form.cbbFirmware->currentText(), listed);
        // b.bin is the sole image in the folder, hence index 0. In the other branch -1 means that
        // no list entry is selected although the box shows text.
        EXPECT_EQ(form.cbbFirmware->currentIndex(), 0);
    } else {
        EXPECT_EQ(form.cbbFirmware->currentText(), typed);
        EXPECT_EQ(form.cbbFirmware->currentIndex(), -1);
    }
}

// PrintToStringParamName makes these texts part of the test names, where googletest accepts
// letters, digits and underscores but no blanks.
INSTANTIATE_TEST_SUITE_P(FileSystems, TypedCaseTest,
                         testing::Values(TypedCase{"NamesKeepCase", false, false},
                                         TypedCase{"NamesIgnoreCase", true, true}),
                         testing::PrintToStringParamName());

TEST_F(CommandsTest, EraseWithoutPortAsksNothing) {
    TForm1& form = createFormWithTool();

    form.btnEraseClick();

    expectRefusedWith("Choose a com port");
    // The port is checked before the confirmation, so the user is not asked about an erase that
    // could not start.
    EXPECT_THAT(scripted.questions, IsEmpty());
}

TEST_F(CommandsTest, EraseAnsweredWithAnythingButYesIsCanceled) {
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "COM3");
    // The last entry is an empty optional: no answer is queued, and the question finds the script
    // empty. That too must count as a cancellation, and the trace shows it as -1.
    for (const std::optional<int> answer :
         {std::optional<int>(kAnswerNo), std::optional<int>(2), std::optional<int>()}) {
        SCOPED_TRACE(answer.value_or(-1));
        scripted.informations.clear();
        scripted.questions.clear();
        if (answer)
            scripted.questionAnswers.push_back(*answer);

        form.btnEraseClick();

        expectRefusedWith("Erase Canceled");
        // Fatal, because front() on an empty list is undefined; the check on the number of buttons
        // guards the two indexed reads in the same way.
        ASSERT_EQ(scripted.questions.size(), 1u);
        const ScriptedPlatform::Question& question = scripted.questions.front();
        EXPECT_EQ(question.caption, "Erase ESP");
        EXPECT_EQ(question.message, "Are you sure ?");
        ASSERT_EQ(question.buttons.size(), 2u);
        EXPECT_EQ(question.buttons[0].result, kAnswerYes);
        EXPECT_EQ(question.buttons[0].caption, "Yes");
        EXPECT_EQ(question.buttons[1].result, kAnswerNo);
        EXPECT_EQ(question.buttons[1].caption, "No");
        EXPECT_EQ(question.defaultResult, kAnswerYes);
    }
}

// Whatever the speed: the rate is Flash's and Backup's alone.
TEST_F(CommandsTest, EraseConfirmedErasesThroughTheChosenPort) {
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "my port");
    pick(form.cbbSpeed, "921600");
    scripted.questionAnswers = {kAnswerYes};

    form.btnEraseClick();

    EXPECT_EQ(run().currentMode(), RunMode::Erase);
    // No --baud here, although a speed was picked above.
    EXPECT_THAT(argumentsOfTheRun(), ElementsAre("--port", "my port", "erase_flash"));
    EXPECT_THAT(scripted.informations, IsEmpty());
}

TEST_F(CommandsTest, BackupChecksThePortFirstThenTheSize) {
    TForm1& form = createFormWithTool();

    // Port and size are both missing at this press, yet the port alone is reported. Once a port is
    // picked, the size is the next thing asked for.
    form.btnBackupClick();
    expectRefusedWith("Choose a com port");

    scripted.informations.clear();
    pick(form.cbbPort, "COM3");
    form.btnBackupClick();
    expectRefusedWith("Choose ram size");
    // Both refusals come before the save dialog is opened.
    EXPECT_THAT(scripted.saveRequests, IsEmpty());
}

// A size in megabytes and the byte count read_flash must get for it: 1 MB is 0x100000 bytes, so
// "4" gives 0x400000.
struct BackupSize {
    QString size;
    QByteArray length;
};

TEST_F(CommandsTest, BackupReadsTheWholeFlashOfTheChosenSizeIntoTheChosenFile) {
    const std::vector<BackupSize> sizes = {{"1", "0x100000"}, {"2", "0x200000"}, {"4", "0x400000"}, {"8", "0x800000"}};
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "my port");
    for (const BackupSize& size : sizes) {
        SCOPED_TRACE(size.size.toStdString());
        pick(form.cbbFlashSize, size.size);
        // Blanks and quotes in the name check that the path still arrives as one argument. No file
        // is created, since the helper merely prints what it was given.
        const QByteArray path = inWorkFolder("saved \"" + size.size + "\" copy.bin");
        scripted.saveAnswers = {QString::fromLocal8Bit(path)};

        form.btnBackupClick();

        EXPECT_EQ(run().currentMode(), RunMode::Backup);
        EXPECT_THAT(argumentsOfTheRun(),
                    ElementsAre("--baud", "115200", "--port", "my port", "read_flash", "0x0", size.length, path));
        EXPECT_THAT(scripted.questions, IsEmpty()); // a new file asks nothing
    }
}

TEST_F(CommandsTest, BackupReadsAtTheChosenSpeed) {
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "COM3");
    pick(form.cbbFlashSize, "2");
    pick(form.cbbSpeed, "460800");
    scripted.saveAnswers = {QDir::current().absoluteFilePath("fast.bin")};

    form.btnBackupClick();

    EXPECT_THAT(argumentsOfTheRun(), ElementsAre("--baud", "460800", "--port", "COM3", "read_flash", "0x0", "0x200000",
                                                 inWorkFolder("fast.bin")));
}

TEST_F(CommandsTest, BackupDialogStartsAfreshAtEveryPress) {
    QDir().mkdir("elsewhere");
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "COM3");
    pick(form.cbbFlashSize, "1");

    // The first press saves to another folder under another name. The second request must again
    // propose the working folder and backup.bin, not that last choice.
    scripted.saveAnswers = {QDir::current().absoluteFilePath("elsewhere/other.bin")};
    form.btnBackupClick();
    ASSERT_TRUE(waitForRunEnd());
    // The single prepared answer went to the first press, so the dialog finds none now and counts
    // as cancelled.
    form.btnBackupClick(); // cancelled

    ASSERT_EQ(scripted.saveRequests.size(), 2u);
    for (const SaveDialogRequest& request : scripted.saveRequests) {
        EXPECT_EQ(request.initialDir, QDir::currentPath());
        EXPECT_EQ(request.fileName, "backup.bin");
        EXPECT_EQ(request.defaultExt, ".bin");
        EXPECT_EQ(request.filter, "bin files (*.bin)");
        EXPECT_EQ(request.title, "Save firmware ...");
    }
    // The dialog object keeps label and pattern apart with a bar; the request shows the same pair
    // as a label with the pattern in brackets, so "bin files|*.bin" becomes "bin files (*.bin)".
    EXPECT_EQ(form.console().SaveDialog1.Filter, "bin files|*.bin");
    EXPECT_EQ(form.console().SaveDialog1.DefaultExt(), ".bin");
}

TEST_F(CommandsTest, BackupCancelledOrNotAllowedToReplaceDoesNothingAtAll) {
    writeFile("existing.bin", "keep me");
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "COM3");
    pick(form.cbbFlashSize, "4");

    form.btnBackupClick(); // the save dialog cancelled
    scripted.saveAnswers = {QDir::current().absoluteFilePath("existing.bin")};
    scripted.questionAnswers = {kAnswerNo};
    // This press gets as far as the overwrite question and is answered No. The cancelled one
    // before it asked nothing, which is why one question is expected for two presses.
    form.btnBackupClick();

    EXPECT_THAT(scripted.informations, IsEmpty());
    EXPECT_TRUE(noRunStarted());
    EXPECT_EQ(runsBegun, 0);
    ASSERT_EQ(scripted.questions.size(), 1u);
    EXPECT_EQ(scripted.questions[0].caption, "Overwrite file");
    EXPECT_EQ(scripted.questions[0].message, "Are you sure ?");
    EXPECT_EQ(readFile("existing.bin"), "keep me");
}

TEST_F(CommandsTest, BackupAllowedToReplaceHandsTheFileToTheTool) {
    writeFile("existing.bin", "old backup");
    TForm1& form = createFormWithTool();
    pick(form.cbbPort, "COM3");
    pick(form.cbbFlashSize, "4");
    scripted.saveAnswers = {QDir::current().absoluteFilePath("existing.bin")};
    scripted.questionAnswers = {kAnswerYes};

    form.btnBackupClick();

    EXPECT_THAT(argumentsOfTheRun(), testing::Contains(inWorkFolder("existing.bin")));
    EXPECT_EQ(readFile("existing.bin"), "old backup"); // the command itself leaves the file to the tool
}

// The same commands against the simulated chip: the bytes really go there and come back.
class CommandsOnSimulatedChipTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({"SIM0"});
        installSimulatedTool();
    }

    // Needs a form with a port chosen, and leaves the size box at "1", so a test that flashes
    // afterwards must set the size again. The ASSERT leaves this helper, not the calling test,
    // which has to check the file itself.
    void backUpOneMegabyteTo(const QString& fileName) {
        form->cbbFlashSize->setCurrentIndex(form->cbbFlashSize->findText("1"));
        scripted.saveAnswers = {QDir::current().absoluteFilePath(fileName)};
        // A new file raises no question and leaves this Yes in the script. Assigning the list,
        // rather than adding to it, keeps such a leftover from piling up for the next question.
        scripted.questionAnswers = {kAnswerYes}; // replace an earlier backup
        form->btnBackupClick();
        ASSERT_TRUE(waitForRunEnd());
    }
};

TEST_F(CommandsOnSimulatedChipTest, FlashedImageComesBackInTheBackupAndEraseLeavesOnlyOnes) {
    // 65636 pattern bytes, 100 past 64 KiB, so the pattern does not end on a round block boundary.
    const QByteArray image = applicationImage(QByteArray::fromStdString(patternBytes(0, 64 * 1024 + 100)));
    writeFile("app.bin", image);
    TForm1& form = createShownForm();
    form.cbbPort->setCurrentIndex(0);
    form.cbbFirmware->setCurrentIndex(0);
    form.cbbFlashSize->setCurrentIndex(form.cbbFlashSize->findText("4"));

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());
    backUpOneMegabyteTo("backup.bin");

    const QByteArray backup = readFile("backup.bin");
    ASSERT_EQ(backup.size(), 1024 * 1024);
    // Flash writes at 0x0 and Backup reads from 0x0, so the image must stand at the very start of
    // the backup.
    EXPECT_EQ(backup.left(image.size()), image);

    scripted.questionAnswers = {kAnswerYes};
    form.btnEraseClick();
    ASSERT_TRUE(waitForRunEnd());
    backUpOneMegabyteTo("backup.bin");

    // Erased flash reads as 0xFF in every byte. The file still held the first backup with the
    // image in it, so a second backup that wrote nothing would fail here as well.
    EXPECT_EQ(readFile("backup.bin"), QByteArray(1024 * 1024, '\xFF'));
    EXPECT_THAT(scripted.informations, IsEmpty());
}

// The command leaves the size to the tool, which rejects the empty one: its words stay in the log and the run ends
// as a failure, with advice in plain words.
TEST_F(CommandsOnSimulatedChipTest, FlashWithoutASizeEndsWithTheToolsRejection) {
    writeFile("app.bin", applicationImage("firmware"));
    TForm1& form = createShownForm();
    pick(form.cbbPort, "SIM0");
    // Port and image are chosen and the size is left out on purpose: the tool then gets the bare
    // "MB".
    form.cbbFirmware->setCurrentIndex(0);

    form.btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    const QString log = form.memLog->toPlainText();
    EXPECT_TRUE(log.contains("argument --flash_size: invalid choice: 'MB'")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\nesptool.exe failed (exit status 2).\nThe tool rejected the flash size \"MB\": choose "
                             "a flash size, or press Detect first."))
        << log.toStdString();
    EXPECT_EQ(form.prgAvance->value(), 0);
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    // The four action buttons are visible again, so the user can correct the size and retry.
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    EXPECT_THAT(scripted.informations, IsEmpty());
}

} // namespace
