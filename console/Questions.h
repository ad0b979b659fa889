#pragma once

#include <QString>

// The result numbers Windows gives a message box's Yes and No buttons (IDYES, IDNO): our questions keep them, so an
// answer means the same on every system.
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// A Yes/No question of ours with `defaultYes` saying which button Enter presses; whether the user answered Yes.
// Anything else, closing the question included, counts as No.
bool answeredYes(const QString& caption, const QString& text, bool defaultYes);
