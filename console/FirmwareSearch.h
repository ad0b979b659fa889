#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The full paths of the files directly in `folder` whose whole name matches "*.bin" in any letter case, hidden
// ones included, in the order the file system lists them. Each is the folder, one separator unless the folder
// already ends in one, and the file name. A folder that is missing or cannot be read has none.
QByteArrayList searchFirmware(const QByteArray& folder);
