#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/ComboBoxes.h"
#include "console/FirmwareSearch.h"
#include "platform/qt/Platform.h"

#include <QDir>
#include <QFile>

#include <utility>

void TForm1::findFirmware() {
    clearItemsAndText(*cbbFirmware);
    if (consoleState.firmwareFolder.isEmpty())
        consoleState.firmwareFolder = QFile::encodeName(QDir::toNativeSeparators(QDir::currentPath()));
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
        consoleState.firmwareFolder = QFile::encodeName(SelectDirectoryDialog1.FileName);
    findFirmware();
}
