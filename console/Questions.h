#pragma once

#include <QString>

// A Yes/No question of ours with `defaultYes` saying which button Enter presses; whether the user answered Yes.
// Anything else, closing the question included, counts as No.
bool answeredYes(const QString& caption, const QString& text, bool defaultYes);
