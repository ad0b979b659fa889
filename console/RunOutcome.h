#pragma once

#include "console/ToolCommands.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TRunEnd;
class RunOutput;

// How a run ended, as the window tells it.
struct RunOutcome {
    bool succeeded = false; // the tool succeeded and, for a detection step, reported its value
    QByteArray value;       // the value a detection step's run reported, without its unit; empty otherwise
    // Lines of ours that close the log, in order: how the tool failed or why it could not be started, or that
    // a detection step found no value; then advice on a cause the output shows.
    QStringList closingLines;
};

// The advice on a busy port that names the program holding it; nothing when none can be found.
using BusyPortAdvice = std::function<std::optional<QString>()>;

// The outcome of a run of `toolPath` (the tool as found) in `mode`, from how the tool ended and what it wrote.
// `busyPortAdvice` is asked only when the output shows a busy port.
RunOutcome runOutcome(const TRunEnd& end, const RunOutput& output, RunMode mode, const QByteArray& toolPath,
                      const BusyPortAdvice& busyPortAdvice = {});
