/*
 * Tests the search for .bin files in a folder, and then the firmware box that shows what the
 * search found. The search tests fill a temporary folder and call searchFirmware directly. The box
 * tests drive a form's buttons, with `scripted` answering the dialogs and recording what was asked
 * or told, so answers are set before a click and records read after it. When a file is made
 * matters: before createForm it is found at the start, later only once the list is rebuilt.
 */
#include "console/FirmwareSearch.h"
#include "tests/support/ComboBoxes.h"
#include "tests/support/FormFixture.h"

#include <QFile>

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace {

using testing::UnorderedElementsAreArray;

// A file system lists a folder in an order of its own, which the search keeps: ext4 by a hash seeded anew for
// each file system, tmpfs by creation. So the search is compared without regard to order, and the box with the
// list the search gave.

void createFile(const QString& path) {
    // An empty file is enough, as only names and kinds matter here. ASSERT_TRUE returns from this
    // function alone, so the calling test goes on after a failure.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList asText(const QByteArrayList& paths) {
    QStringList texts;
    for (const QByteArray& path : paths)
        texts << QString::fromLocal8Bit(path);
    return texts;
}

class FirmwareSearchTest : public testing::Test {
protected:
    QTemporaryDir folder;

    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QByteArray folderBytes() const { return QFile::encodeName(folder.path()); }
};

TEST_F(FirmwareSearchTest, ListsOnlyFilesNamedBinInAnyCase) {
    for (const char* name :
         {"a.bin", "B.BIN", "c.txt", ".x.bin", ".bin", "fw.bin.bak", "fw.binx", "\xc3\xa9t\xc3\xa9.bin"})
        createFile(folder.filePath(QString::fromUtf8(name)));
    // Names that match but are no regular files: a folder, a link to it and a named pipe. The file
    // inside the folder must stay out as well, since the search does not go down into subfolders.
    ASSERT_TRUE(QDir(folder.path()).mkdir("d.bin"));
    createFile(folder.filePath("d.bin/e.bin"));
    ASSERT_TRUE(QFile::link(folder.filePath("d.bin"), folder.filePath("link.bin")));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath("pipe.bin")).constData(), 0600), 0);

    EXPECT_THAT(
        searchFirmware(folderBytes()),
        UnorderedElementsAreArray({folderBytes() + "/a.bin", folderBytes() + "/B.BIN", folderBytes() + "/.x.bin",
                                   folderBytes() + "/.bin", folderBytes() + "/\xc3\xa9t\xc3\xa9.bin"}));
}

TEST_F(FirmwareSearchTest, JoinsWithOneSeparator) {
    createFile(folder.filePath("a.bin"));
    const QByteArrayList expected{folderBytes() + "/a.bin"};

    EXPECT_EQ(searchFirmware(folderBytes()), expected);
    // With the slash already there, simply adding "/a.bin" would give two in a row.
    EXPECT_EQ(searchFirmware(folderBytes() + '/'), expected);
}

TEST_F(FirmwareSearchTest, FolderThatCannotBeListedHasNoImages) {
    createFile(folder.filePath("a.bin"));

    // One path does not exist and the other is a file; a.bin is not listed even though its own
    // name would match.
    for (const QByteArray& path : {folderBytes() + "/missing", folderBytes() + "/a.bin"})
        EXPECT_TRUE(searchFirmware(path).isEmpty()) << path.constData();
}

class FirmwareBoxTest : public FormFixture {
protected:
    static QString workingFolder() { return QDir::currentPath(); }

    static void expectPromptWithoutSelection(const QComboBox& box) {
        // An index of -1 means that no item is selected, so the prompt is only the text in the
        // edit field.
        EXPECT_EQ(box.currentIndex(), -1);
        EXPECT_EQ(box.currentText(), "Choose a firmware");
    }

    static QByteArray inWorkingFolder(const QString& name) { return QFile::encodeName(workingFolder() + '/' + name); }

    // Compares in two steps: the console's list with the expected images in any order, then the
    // box with that list in exact order, so that an index in the box stands for the same entry in
    // the list. The fixture's own form is read, so createForm must come first.
    void expectBoxListsExactly(const QComboBox& box, const QByteArrayList& images) const {
        EXPECT_THAT(form->console().firmwareList(), UnorderedElementsAreArray(images));
        EXPECT_EQ(itemsOf(box), asText(form->console().firmwareList()));
    }
};

TEST_F(FirmwareBoxTest, StartingWithoutImagesTellsBeforeTheWindowShows) {
    // Starts as true so that the test also fails if the message never comes.
    bool windowShownAtMessage = true;
    // The window is still being made: it is found among the application's windows.
    scripted.onInformation = [&](const QString&) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        windowShownAtMessage = std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
            return qobject_cast<TForm1*>(window) != nullptr && window->isVisible();
        });
    };

    TForm1& form = createForm();

    EXPECT_EQ(scripted.informations, QStringList{"No firmware detected in the Folder : " + workingFolder()});
    EXPECT_FALSE(windowShownAtMessage);
    EXPECT_EQ(form.console().firmwareFolder(), QFile::encodeName(workingFolder()));
    expectBoxListsExactly(*form.cbbFirmware, {});
    EXPECT_EQ(form.cbbFirmware->currentText(), "");
}

TEST_F(FirmwareBoxTest, StartingWithImagesPromptsWithoutSelection) {
    createFile("a.bin");
    createFile("b.BIN");

    TForm1& form = createForm();

    EXPECT_TRUE(scripted.informations.isEmpty());
    expectBoxListsExactly(*form.cbbFirmware, {inWorkingFolder("a.bin"), inWorkingFolder("b.BIN")});
    expectPromptWithoutSelection(*form.cbbFirmware);
}

TEST_F(FirmwareBoxTest, RefreshDropsTheSelectionAndFindsNewImages) {
    createFile("a.bin");
    TForm1& form = createForm();
    form.cbbFirmware->setCurrentIndex(0);
    createFile("b.bin");

    form.btnBrowse->click();

    expectBoxListsExactly(*form.cbbFirmware, {inWorkingFolder("a.bin"), inWorkingFolder("b.bin")});
    expectPromptWithoutSelection(*form.cbbFirmware);
}

TEST_F(FirmwareBoxTest, CancelledDialogRebuildsFromTheSameFolder) {
    createFile("a.bin");
    TForm1& form = createForm();
    createFile("b.bin");

    // No answer is scripted, which stands for a cancelled dialog; b.bin, made after the form,
    // shows that the list was still rebuilt.
    form.btnChange->click();

    ASSERT_EQ(scripted.directoryRequests.size(), 1u);
    EXPECT_EQ(scripted.directoryRequests[0], std::make_pair(workingFolder(), QString("Select a directory")));
    EXPECT_EQ(form.console().firmwareFolder(), QFile::encodeName(workingFolder()));
    expectBoxListsExactly(*form.cbbFirmware, {inWorkingFolder("a.bin"), inWorkingFolder("b.bin")});
}

TEST_F(FirmwareBoxTest, ChosenFolderIsListedWhileTheWorkingFolderStays) {
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    createFile(chosen.filePath("x.bin"));
    const QString startFolder = workingFolder();
    TForm1& form = createForm();
    // The second answer cancels; that dialog is opened only to see that it starts in the folder
    // chosen before.
    scripted.directoryAnswers = {chosen.path(), std::nullopt};

    form.btnChange->click();
    form.btnChange->click();

    EXPECT_EQ(scripted.directoryRequests.at(1).first, chosen.path());
    EXPECT_EQ(form.console().firmwareFolder(), QFile::encodeName(chosen.path()));
    expectBoxListsExactly(*form.cbbFirmware, {QFile::encodeName(chosen.filePath("x.bin"))});
    expectPromptWithoutSelection(*form.cbbFirmware);
    EXPECT_EQ(workingFolder(), startFolder);
}

TEST_F(FirmwareBoxTest, MissingFolderTellsAndEmptiesTheBox) {
    createFile("a.bin");
    TForm1& form = createForm();
    const QString missing = workingFolder() + "/gone";
    scripted.directoryAnswers = {missing};

    form.btnChange->click();

    EXPECT_EQ(scripted.informations, QStringList{"No firmware detected in the Folder : " + missing});
    // The images of the old folder must go too, and with no items the box shows no prompt.
    expectBoxListsExactly(*form.cbbFirmware, {});
    EXPECT_EQ(form.cbbFirmware->currentText(), "");
}

TEST_F(FirmwareBoxTest, TypingNeverAddsItems) {
    createFile("a.bin");
    TForm1& form = createForm();
    // Removes the prompt first, so that the box holds the typed text alone.
    form.cbbFirmware->clearEditText();

    typeInto(*form.cbbFirmware, "typed.bin");

    EXPECT_EQ(form.cbbFirmware->currentText(), "typed.bin");
    expectBoxListsExactly(*form.cbbFirmware, {inWorkingFolder("a.bin")});
}

} // namespace
