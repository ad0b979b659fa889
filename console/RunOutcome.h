#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct TRunEnd;

// The line that closes the log of a run whose tool failed: stopped by a signal, ended with a status other than
// 0, or ended with a status that could not be read. Nothing when the tool succeeded, or was never started (the
// log already says why).
std::optional<QString> toolFailureLine(const QString& toolName, const TRunEnd& end);
