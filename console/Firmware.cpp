#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/ComboBoxes.h"
#include "console/FirmwareSearch.h"
#include "platform/Paths.h"
#include "platform/qt/Platform.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace {
// Folders are kept as the system writes them, whoever chose them: the dialog gives '/' on every system.
QByteArray asNativeFolder(const QString& folder) {
    return QByteArray::fromStdString(toNativeSeparators(QFile::encodeName(folder).toStdString()));
}
} // namespace

void TForm1::findFirmware() {
    clearItemsAndText(*cbbFirmware);
    if (consoleState.firmwareFolder.isEmpty())
        consoleState.firmwareFolder = asNativeFolder(QDir::currentPath());
    consoleState.firmwareList = searchFirmware(consoleState.firmwareFolder);
    if (consoleState.firmwareList.isEmpty())
        platform().showInformation(unit1::nofirmwaredetected() + ' ' +
                                   QString::fromLocal8Bit(consoleState.firmwareFolder));
    for (const QByteArray& image : std::as_const(consoleState.firmwareList)) {
        cbbFirmware->addItem(QString::fromLocal8Bit(image));
        // The first item added to the empty box selects itself, and the prompt must match no item. Deselecting
        // rewrites the text as well, which a folder of thousands of images feels, so it is done only then.
        if (cbbFirmware->currentIndex() != -1)
            cbbFirmware->setCurrentIndex(-1);
        cbbFirmware->setEditText(unit1::choosefirmware());
    }
}

void TForm1::btnBrowseClick() {
    findFirmware();
}

void TForm1::btnChangeClick() {
    SelectDirectoryDialog1.InitialDir = QString::fromLocal8Bit(consoleState.firmwareFolder);
    SelectDirectoryDialog1.Title = unit1::selectdirectory();
    if (SelectDirectoryDialog1.Execute())
        consoleState.firmwareFolder = asNativeFolder(SelectDirectoryDialog1.FileName);
    findFirmware();
}
