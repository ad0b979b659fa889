#include "console/FirmwareSearch.h"

#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {
// Qt takes '/' as a separator on every system, the native one besides.
bool endsWithSeparator(const QByteArray& path) {
    return path.endsWith('/') || path.endsWith(kNativeSeparator);
}
} // namespace

QByteArrayList searchFirmware(const QByteArray& folder) {
    const QByteArray prefix = endsWithSeparator(folder) ? folder : folder + kNativeSeparator;
    // Files only: FIFOs, devices and sockets named *.bin are no images, nor are folders.
    QDirIterator entries(QFile::decodeName(folder), {QStringLiteral("*.bin")}, QDir::Files | QDir::Hidden);
    QByteArrayList images;
    while (entries.hasNext()) {
        entries.next();
        images << prefix + QFile::encodeName(entries.fileName());
    }
    return images;
}
