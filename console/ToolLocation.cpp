#include "console/ToolLocation.h"

#include "platform/SearchPath.h"

#include <QDir>

#include <string>
#include <vector>

namespace {
// The tool file in the current working directory, its name compared without regard to case. Its own name
// is the one to start: on a case-sensitive file system the tool's name could name no file.
std::optional<QByteArray> toolFileInWorkingFolder(const QByteArray& toolName) {
    const QString wanted = QString::fromLocal8Bit(toolName);
    std::optional<QByteArray> found;
    // Hidden files too: the tool counts as present whatever its attributes.
    for (const QString& file : QDir::current().entryList(QDir::Files | QDir::Hidden)) {
        if (file == wanted)
            return file.toLocal8Bit();
        if (!found && file.compare(wanted, Qt::CaseInsensitive) == 0)
            found = file.toLocal8Bit();
    }
    return found;
}
} // namespace

std::optional<QByteArray> locateTool(const QByteArray& toolName) {
    if (std::optional<QByteArray> inWorkingFolder = toolFileInWorkingFolder(toolName))
        return inWorkingFolder;
    if (std::optional<std::string> installed = findInSearchPath(installedToolNames(), processSearchPath()))
        return QByteArray::fromStdString(*installed);
    return std::nullopt;
}
