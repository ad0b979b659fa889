#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The signal that ended the current run's tool, 0 when none did: beside consoleState.exitStatus, which for such
// a tool holds 128 plus the signal's number, it tells a killed tool from one that ended with that status. Set
// at the end of every run, in the same hand-over as the exit status; touched on the UI thread only.
extern int32_t toolTermSignal;

// The line that closes the log of a run whose tool failed: stopped by a signal, ended with a status other than
// 0, or ended with a status that could not be read. Nothing when the tool succeeded, or was never started (the
// log already says why).
std::optional<QString> toolFailureLine(const QString& toolName, int32_t exitStatus, int32_t termSignal);
