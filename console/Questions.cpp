#include "console/Questions.h"

#include "console/ResourceStrings.h"
#include "platform/qt/Platform.h"

#include <vector>

namespace {
// The result numbers Windows gives a message box's Yes and No buttons (IDYES, IDNO): the questions keep them,
// so an answer means the same on every system.
constexpr int kYes = 6;
constexpr int kNo = 7;
} // namespace

bool answeredYes(const QString& caption, const QString& text, bool defaultYes) {
    const std::vector<QuestionButton> buttons{{kYes, unit1::yes()}, {kNo, unit1::no()}};
    return platform().askQuestion(caption, text, buttons, defaultYes ? kYes : kNo) == kYes;
}
