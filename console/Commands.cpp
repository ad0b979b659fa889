#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/RunState.h"
#include "console/ToolCommands.h"
#include "platform/qt/Platform.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The result numbers Windows gives a message box's Yes and No buttons (IDYES, IDNO): the questions keep them,
// so an answer means the same on every system.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kSizeFactor = 100000; // 1, 2, 4, 8 become 0x100000 ... 0x800000: the size in bytes, read as hex

// Anything but Yes, closing the question included, counts as No.
bool confirmed(const QString& caption) {
    const std::vector<QuestionButton> buttons{{kYes, unit1::yes()}, {kNo, unit1::no()}};
    return platform().askQuestion(caption, unit1::areyousure(), buttons, kYes) == kYes;
}

QByteArray backupLength(const QByteArray& sizeText) {
    return "0x" + QByteArray::number(sizeText.toInt() * kSizeFactor);
}
} // namespace

void TForm1::btnStartClick() {
    if (!runState_->idle())
        return;
    const int image = cbbFirmware->currentIndex();
    if (consoleState.firmwareList.isEmpty() || image < 0 || image >= consoleState.firmwareList.size() ||
        cbbPort->currentIndex() < 0 || cbbFlashMode->currentIndex() < 0) {
        platform().showInformation(unit1::chooseoption());
        return;
    }
    const QByteArrayList arguments =
        transferArguments(chosenPort()) +
        QByteArrayList{subcommandOf(RunMode::Flash),       "--flash_mode", textOf(cbbFlashMode), "--flash_size",
                       textOf(cbbFlashSize) + "MB",        "--flash_freq", textOf(cbbFrequency), "0x0",
                       consoleState.firmwareList.at(image)};
    runState_->currentMode = RunMode::Flash;
    Exec(consoleState.toolName, arguments);
}

void TForm1::btnEraseClick() {
    if (!runState_->idle())
        return;
    if (chosenPort().isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        return;
    }
    if (!confirmed(unit1::eraseesp())) {
        platform().showInformation(unit1::cancelerase());
        return;
    }
    runState_->currentMode = RunMode::Erase;
    Exec(consoleState.toolName, portArguments(chosenPort()) << subcommandOf(RunMode::Erase));
}

void TForm1::btnBackupClick() {
    if (!runState_->idle())
        return;
    if (cbbPort->currentIndex() < 0) {
        platform().showInformation(unit1::choosecomport());
        return;
    }
    if (cbbFlashSize->currentIndex() < 0) {
        platform().showInformation(unit1::chooseram());
        return;
    }
    prepareBackupDialog();
    if (!SaveDialog1.Execute())
        return;
    // The tool itself replaces the file; only the user can allow that.
    if (QFileInfo(SaveDialog1.FileName).isFile() && !confirmed(unit1::writeesp()))
        return;
    const QByteArrayList arguments =
        transferArguments(chosenPort()) + QByteArrayList{subcommandOf(RunMode::Backup), "0x0",
                                                         backupLength(textOf(cbbFlashSize)),
                                                         SaveDialog1.FileName.toLocal8Bit()};
    runState_->currentMode = RunMode::Backup;
    Exec(consoleState.toolName, arguments);
}

// Nothing of an earlier backup is reused: every press starts in the working folder with "backup.bin".
void TForm1::prepareBackupDialog() {
    SaveDialog1.InitialDir = QDir::currentPath();
    SaveDialog1.setDefaultExt(QStringLiteral("bin"));
    SaveDialog1.FileName = QStringLiteral("backup.bin");
    SaveDialog1.Filter = QStringLiteral("bin files|*.bin");
    SaveDialog1.Title = QStringLiteral("Save firmware ...");
}
