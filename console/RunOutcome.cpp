#include "console/RunOutcome.h"

#include "app/ResourceStrings.h"
#include "platform/Process.h"
#include "runner/ShellCommandRunner.h"

std::optional<QString> toolFailureLine(const QString& toolName, int32_t exitStatus, int32_t termSignal) {
    if (exitStatus == 0 || exitStatus == TShellCommandRunner::kNotStarted)
        return std::nullopt;
    if (exitStatus == TShellCommandRunner::kStatusUnreadable)
        return unit1::toolstatusunreadable().arg(toolName);
    if (termSignal != 0)
        return unit1::toolsignalled().arg(toolName, QString::number(termSignal),
                                          QString::fromStdString(signalDescription(termSignal)));
    return unit1::toolfailed().arg(toolName, QString::number(exitStatus));
}
