#pragma once

#include "platform/Override.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

// What the windows ask of the desktop: screen, modal dialogs, clipboard, URLs, access to devices.
// The Qt implementation serves unless a test installs a scripted one.

struct QuestionButton {
    int result;
    QString caption;
};

struct SaveDialogRequest {
    QString initialDir;
    QString defaultExt; // with its leading dot
    QString fileName;
    QString filter;
    QString title;
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual QSize primaryScreenSize() = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;
    // Returns the result number of the button pressed, or another number when the dialog is closed.
    virtual int askQuestion(const QString& caption, const QString& message, const std::vector<QuestionButton>& buttons,
                            int defaultResult) = 0;
    // The chosen folder, or nothing when the user cancels.
    virtual std::optional<QString> selectDirectory(const QString& initialDir, const QString& title) = 0;
    // The chosen full path, or nothing when the user cancels.
    virtual std::optional<QString> selectSaveFile(const SaveDialogRequest& request) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    // Hands the URL to the desktop's default handler; false when none took it.
    virtual bool openUrl(const QString& url) = 0;
    // The group the user must belong to for opening the device file at `path` for reading and writing; nothing
    // when the user may open it already, or when there is no such file.
    virtual std::optional<QString> groupNeededForDevice(const QString& path) = 0;
    // Whether the file system's names ignore letter case, so that a path typed in other case names the same file.
    virtual bool fileNamesIgnoreCase() = 0;
};

// The platform in use; the Qt one unless a test installed another.
Platform& platform();

// Installs `replacement` until the guard goes away (tests).
class PlatformOverride : public ScopedOverride<Platform*> {
public:
    explicit PlatformOverride(Platform& replacement);
};
