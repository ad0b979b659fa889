/*
 * Searches a folder for firmware images and announces them for the window's list. The folder and
 * the images found stay in the console, where the flash command later picks an image by index.
 */
#include "console/FirmwareSearch.h"
#include "console/FlashingConsole.h"
#include "console/ResourceStrings.h"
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

void FlashingConsole::findFirmware() {
    if (firmwareFolder_.isEmpty())
        firmwareFolder_ = asNativeFolder(QDir::currentPath());
    // The index the user chooses is looked up in this list, so the announced names must keep its
    // order.
    firmwareList_ = searchFirmware(firmwareFolder_);
    QStringList images;
    for (const QByteArray& image : std::as_const(firmwareList_))
        images << QString::fromLocal8Bit(image);
    emit firmwareListed(images, unit1::choosefirmware());
    if (firmwareList_.isEmpty())
        platform().showInformation(unit1::nofirmwaredetected() + ' ' + QString::fromLocal8Bit(firmwareFolder_));
}

void FlashingConsole::changeFirmwareFolder() {
    SelectDirectoryDialog1.InitialDir = QString::fromLocal8Bit(firmwareFolder_);
    SelectDirectoryDialog1.Title = unit1::selectdirectory();
    if (SelectDirectoryDialog1.Execute())
        firmwareFolder_ = asNativeFolder(SelectDirectoryDialog1.FileName);
    // Runs even when the dialog was not accepted: the folder kept from before is then searched
    // again.
    findFirmware();
}
