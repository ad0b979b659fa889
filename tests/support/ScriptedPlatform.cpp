#include "tests/support/ScriptedPlatform.h"

namespace {
template <typename T> std::optional<T> takeFront(std::deque<std::optional<T>>& answers) {
    std::optional<T> answer;
    if (!answers.empty()) {
        answer.swap(answers.front());
        answers.pop_front();
    }
    return answer;
}
} // namespace

QSize ScriptedPlatform::primaryScreenSize() {
    if (beforeScreenSize)
        beforeScreenSize();
    return screenSize;
}

void ScriptedPlatform::showInformation(const QString& text) {
    informations << text;
    if (onInformation)
        onInformation(text);
}

void ScriptedPlatform::showError(const QString& text) {
    errors << text;
}

int ScriptedPlatform::askQuestion(const QString& caption, const QString& message,
                                  const std::vector<QuestionButton>& buttons, int defaultResult) {
    questions.push_back({caption, message, buttons, defaultResult});
    if (whileDialogOpen)
        whileDialogOpen();
    if (questionAnswers.empty())
        return 0;
    const int answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPlatform::selectDirectory(const QString& initialDir, const QString& title) {
    directoryRequests.emplace_back(initialDir, title);
    return takeFront(directoryAnswers);
}

std::optional<QString> ScriptedPlatform::selectSaveFile(const SaveDialogRequest& request) {
    saveRequests.push_back(request);
    if (whileDialogOpen)
        whileDialogOpen();
    return takeFront(saveAnswers);
}

void ScriptedPlatform::setClipboardText(const QString& text) {
    clipboard = text;
}

bool ScriptedPlatform::openUrl(const QString& url) {
    openedUrls << url;
    return urlHandlerWorks;
}

std::optional<QString> ScriptedPlatform::groupNeededForDevice(const QString& path) {
    checkedDevices << path;
    const auto refused = deviceGroups.find(path);
    if (refused == deviceGroups.end())
        return std::nullopt;
    return refused->second;
}
