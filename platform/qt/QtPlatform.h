/*
 * Implements the desktop services through Qt; message boxes and file dialogs return only once the
 * user has closed them.
 */
#pragma once

#include "platform/qt/Platform.h"

class QtPlatform : public Platform {
public:
    QSize primaryScreenSize() override;
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    /* Closing the box without an answer gives 0, which a button's own result of 0 could not be
       told from. */
    int askQuestion(const QString& caption, const QString& message, const std::vector<QuestionButton>& buttons,
                    int defaultResult) override;
    std::optional<QString> selectDirectory(const QString& initialDir, const QString& title) override;
    std::optional<QString> selectSaveFile(const SaveDialogRequest& request) override;
    void setClipboardText(const QString& text) override;
    bool openUrl(const QString& url) override;
    std::optional<QString> groupNeededForDevice(const QString& path) override;
    bool fileNamesIgnoreCase() override;
};
