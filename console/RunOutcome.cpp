#include "console/RunOutcome.h"

#include "console/FailureCause.h"
#include "console/ResourceStrings.h"
#include "console/ToolOutput.h"
#include "platform/Process.h"
#include "runner/ShellCommandRunner.h"

#include <QFileInfo>

namespace {
QString adviceFor(FailureCause cause) {
    switch (cause) {
    case FailureCause::NoAnswer:
        return unit1::advicenoanswer();
    case FailureCause::PortMissing:
        return unit1::adviceportmissing();
    case FailureCause::PortForbidden:
        return unit1::adviceportforbidden();
    case FailureCause::PortBusy:
        return unit1::adviceportbusy();
    case FailureCause::SizeRejected:
        return unit1::advicesizerejected();
    }
    return QString();
}

// The line that closes the log of a run whose tool failed: stopped by a signal, ended with a status other than
// 0, or ended with a status that could not be read.
std::optional<QString> toolFailureLine(const QString& toolName, const TRunEnd& end) {
    if (end.Succeeded() || !end.Started())
        return std::nullopt;
    if (end.StatusUnreadable)
        return unit1::toolstatusunreadable().arg(toolName);
    if (end.TermSignal != 0)
        return unit1::toolsignalled().arg(toolName, QString::number(end.TermSignal),
                                          QString::fromStdString(signalDescription(end.TermSignal)));
    return unit1::toolfailed().arg(toolName, QString::number(end.ExitStatus));
}

// The tool's file as it ran, whether from the working folder or the search path.
QString toolFileName(const QByteArray& toolPath) {
    return QFileInfo(QString::fromLocal8Bit(toolPath)).fileName();
}

// The line that says how the run went wrong, when it did.
std::optional<QString> endLine(const TRunEnd& end, const QByteArray& toolPath, bool valueMissing) {
    const QString toolName = toolFileName(toolPath);
    if (end.Stopped || end.StoppedBeforeStart)
        return unit1::runstopped().arg(toolName);
    if (end.StartError)
        return unit1::toolnotstarted().arg(QString::fromLocal8Bit(toolPath), QString::fromStdString(*end.StartError));
    if (std::optional<QString> failure = toolFailureLine(toolName, end))
        return failure;
    if (valueMissing)
        return unit1::novalue().arg(toolName);
    return std::nullopt;
}
} // namespace

// A detection step stands only on a value its run found; otherwise the chain must not go on as if it had.
RunOutcome runOutcome(const TRunEnd& end, const RunOutput& output, RunMode mode, const QByteArray& toolPath,
                      const BusyPortAdvice& busyPortAdvice) {
    RunOutcome outcome;
    const DetectionStep* step = detectionStepOf(mode);
    if (step != nullptr && end.Succeeded())
        outcome.value = detectedValue(*step, output.lines(), output.keyed());
    const bool valueMissing = step != nullptr && outcome.value.isEmpty();
    outcome.succeeded = end.Succeeded() && !valueMissing;
    if (const std::optional<QString> line = endLine(end, toolPath, valueMissing))
        outcome.closingLines << *line;
    // Plain words below the tool's own, which may be a Python traceback in English; a stopped tool's last words
    // are about the stop.
    if (end.Started() && !end.Stopped && !end.Succeeded()) {
        if (const std::optional<FailureCause> cause = failureCauseIn(output.end())) {
            const std::optional<QString> named =
                cause == FailureCause::PortBusy && busyPortAdvice ? busyPortAdvice() : std::nullopt;
            outcome.closingLines << named.value_or(adviceFor(*cause));
        }
    }
    // Last, since it outlasts the run: the user may have to end the tool, or unplug the board, before the next one.
    if (end.LeftRunning)
        outcome.closingLines << unit1::toolleftrunning().arg(toolFileName(toolPath), QString::number(end.ProcessId));
    return outcome;
}
