#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/FailureCause.h"
#include "console/RunState.h"
#include "console/ToolLog.h"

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
} // namespace

// One line in plain words below the tool's own, which may be a Python traceback in English: what to do about a
// cause its output shows. Nothing when the output shows none of them.
void TForm1::adviseOnFailure() {
    if (!runFailed())
        return;
    if (const std::optional<FailureCause> cause = failureCauseIn(runState_->outputEnd.bytes()))
        toolLog_->appendLine(adviceFor(*cause));
}
