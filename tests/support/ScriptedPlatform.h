#pragma once

#include "console/Questions.h"
#include "platform/Paths.h"
#include "platform/qt/Platform.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>

// A platform whose dialogs answer from a script and whose messages are recorded, so a test can
// drive the windows without anything modal on screen.
class ScriptedPlatform : public Platform {
public:
    struct Question {
        QString caption;
        QString message;
        std::vector<QuestionButton> buttons;
        int defaultResult;
    };

    QSize screenSize{1920, 1080};
    std::function<void()> beforeScreenSize; // may throw, to make a caller fail

    QStringList informations;                          // every information message, in order
    QStringList errors;                                // every error message, in order
    std::function<void(const QString&)> onInformation; // runs while the message would be on screen

    std::deque<int> questionAnswers; // answers to the next questions; none left: the dialog is closed
    std::vector<Question> questions;
    // Runs while a question, or the save dialog, would be open, as the event loop goes on behind a modal dialog.
    std::function<void()> whileDialogOpen;

    std::deque<std::optional<QString>> directoryAnswers;        // none left: cancelled
    std::vector<std::pair<QString, QString>> directoryRequests; // initial folder, title

    std::deque<std::optional<QString>> saveAnswers; // none left: cancelled
    std::vector<SaveDialogRequest> saveRequests;

    QString clipboard;
    QStringList openedUrls;
    bool urlHandlerWorks = true;

    std::map<QString, QString> deviceGroups; // device files the user may not open, with the group that may
    QStringList checkedDevices;              // every device file whose access was checked, in order

    QSize primaryScreenSize() override;
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    int askQuestion(const QString& caption, const QString& message, const std::vector<QuestionButton>& buttons,
                    int defaultResult) override;
    std::optional<QString> selectDirectory(const QString& initialDir, const QString& title) override;
    std::optional<QString> selectSaveFile(const SaveDialogRequest& request) override;
    void setClipboardText(const QString& text) override;
    bool openUrl(const QString& url) override;
    std::optional<QString> groupNeededForDevice(const QString& path) override;
    bool fileNamesIgnoreCase() override { return namesIgnoreCase; }

    bool namesIgnoreCase = kFileNamesIgnoreCase; // as the system's file names, unless a test says otherwise
};
