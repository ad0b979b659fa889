/*
 * Hands the platform a Yes and a No button, in that order, and turns the returned number into a
 * bool.
 */
#include "console/Questions.h"

#include "console/ResourceStrings.h"
#include "platform/qt/Platform.h"

#include <vector>

bool answeredYes(const QString& caption, const QString& text, bool defaultYes) {
    const std::vector<QuestionButton> buttons{{kAnswerYes, unit1::yes()}, {kAnswerNo, unit1::no()}};
    return platform().askQuestion(caption, text, buttons, defaultYes ? kAnswerYes : kAnswerNo) == kAnswerYes;
}
