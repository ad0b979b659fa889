#include "platform/qt/Dialogs.h"

#include "platform/qt/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
// "bin files|*.bin" as the file dialog writes it: "bin files (*.bin)".
QString fileDialogFilter(const QString& pairs) {
    const QStringList parts = pairs.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return filters.join(QStringLiteral(";;"));
}

// The default extension appended to a name typed without one.
QString withDefaultExtension(const QString& path, const QString& defaultExt) {
    if (defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + defaultExt;
}
} // namespace

bool TSelectDirectoryDialog::Execute() {
    const std::optional<QString> folder = platform().selectDirectory(InitialDir, Title);
    if (!folder)
        return false;
    FileName = QDir::toNativeSeparators(*folder);
    return true;
}

void TSaveDialog::setDefaultExt(const QString& extension) {
    defaultExt_ = extension.isEmpty() || extension.startsWith('.') ? extension : '.' + extension;
}

bool TSaveDialog::Execute() {
    const std::optional<QString> chosen =
        platform().selectSaveFile({InitialDir, defaultExt_, FileName, fileDialogFilter(Filter), Title});
    if (!chosen)
        return false;
    FileName = QDir::toNativeSeparators(withDefaultExtension(*chosen, defaultExt_));
    return true;
}
