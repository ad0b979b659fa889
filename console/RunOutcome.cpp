#include "console/RunOutcome.h"

#include "app/ResourceStrings.h"
#include "platform/Process.h"
#include "runner/ShellCommandRunner.h"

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
