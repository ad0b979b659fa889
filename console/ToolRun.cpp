#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/PortAccess.h"
#include "console/RunOutcome.h"
#include "console/RunState.h"
#include "console/ToolCommands.h"
#include "console/ToolLocation.h"
#include "console/ToolLog.h"
#include "console/ToolOutput.h"
#include "platform/CommandLine.h"
#include "platform/qt/Platform.h"
#include "runner/ShellCommandRunner.h"

#include <optional>
#include <string>
#include <vector>

namespace {
// Far more than the lines the values are read at by position.
constexpr qsizetype kKeptOutputBytes = 1 << 20;

// Asks the tool for plain text: one that sees a terminal's TERM, as when the application was started from a
// terminal, may write colours and line erases even into a pipe.
const TEnvironmentOverrides kPlainTextEnvironment = {{"TERM", "dumb"}, {"NO_COLOR", "1"}};

std::vector<std::string> toStdStrings(const QByteArrayList& list) {
    std::vector<std::string> strings;
    strings.reserve(static_cast<size_t>(list.size()));
    for (const QByteArray& entry : list)
        strings.push_back(entry.toStdString());
    return strings;
}

QString displayText(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes);
}

// The start of the output is enough for the values read by position; the rest is not kept, so a tool that
// floods its output costs no memory here.
void keepStartOfOutput(QByteArray& kept, const QByteArray& chunk) {
    const qsizetype room = kKeptOutputBytes - kept.size();
    if (room > 0)
        kept += chunk.left(room);
}
} // namespace

void TForm1::Exec(const QByteArray& toolName, const QByteArrayList& arguments) {
    // One tool of ours at a time, whatever asks for another.
    if (runState_->runnerThread() != nullptr)
        return;
    const std::optional<QByteArray> tool = locateTool(toolName);
    const std::optional<QString> refusal = tool ? portAccessRefusal(arguments) : unit1::esptoolnotavailable();
    if (refusal) {
        platform().showInformation(*refusal);
        // A detection chain cannot go on without its run: it ends here, and its hidden buttons come back.
        runState_->endChain();
        setActionButtonsVisible(true);
        return;
    }
    prgAvance->setValue(0);
    setRunningStatus();
    const std::string commandLine = joinCommandLine(tool->toStdString(), toStdStrings(arguments));
    auto* worker = new TShellCommandRunnerThread; // frees itself once its run is over
    worker->SetCommandLine(commandLine);
    worker->SetEnvironmentOverrides(kPlainTextEnvironment);
    worker->OnOutputChunk = [this](const char* chunk, int32_t count) { ProcessOutput(chunk, count); };
    worker->OnRunEnd = [this, tool = *tool](const TRunEnd& end) {
        runState_->runEnd = end;
        if (end.StartError)
            toolLog_->appendLine(
                unit1::toolnotstarted().arg(displayText(tool), QString::fromStdString(*end.StartError)));
    };
    worker->OnHandlerError = [this](const std::string& message) {
        toolLog_->appendLine(unit1::handlererror().arg(QString::fromStdString(message)));
    };
    toolLog_->startRun();
    runState_->runStarted(worker);
    setActionButtonsVisible(false);
    worker->Start();
}

void TForm1::ProcessOutput(const char* chunk, int32_t count) {
    const QByteArray chunkText = QByteArray::fromStdString(TShellCommandRunner::ChunkToString(chunk, count));
    if (chunkText.isEmpty()) {
        toolLog_->endOutput();
        endRun();
        return;
    }
    keepStartOfOutput(runState_->outputText, chunkText);
    runState_->outputEnd.add(chunkText);
    runState_->outputKeys.add(chunkText);
    toolLog_->showOutput(chunkText);
    if (factsOf(runState_->currentMode).readsProgress) {
        if (const std::optional<int> progress = runState_->outputProgress.add(chunkText))
            prgAvance->setValue(*progress);
    }
}

// A detection step stands only on a value its run found; otherwise the chain must not go on as if it had.
void TForm1::endRun() {
    RunState& run = *runState_;
    run.outputLines = cutIntoLines(run.outputText);
    run.outputKeys.finish();
    const DetectionStep* step = detectionStepOf(run.currentMode);
    const QByteArray value = step ? detectedValue(*step, run.outputLines, run.outputKeys) : QByteArray();
    const bool stepFailed = step != nullptr && (runFailed() || value.isEmpty());
    if (step != nullptr && !stepFailed)
        showDetectedValue(*step, value);
    setStoppedStatus();
    showOutcome(stepFailed);
    adviseOnFailure();
    if (run.runFinished(!stepFailed))
        detectAll();
    else
        setActionButtonsVisible(true);
    run.announceRunEnd();
}

void TForm1::showDetectedValue(const DetectionStep& step, const QByteArray& value) {
    if (step.mode == RunMode::FlashSize)
        cbbFlashSize->setCurrentIndex(cbbFlashSize->findText(displayText(value)));
    setChipCaption(this->*step.label, step.labelPrefix + displayText(value) + step.unit);
    memLog->clear();
}

bool TForm1::runFailed() const {
    return !runState_->runEnd.Succeeded();
}

// A failed run leaves the bar empty, so that it does not read as a success, and the log's last line says how
// it ended; a tool that could not be started has already said why.
void TForm1::showOutcome(bool detectionStepFailed) {
    prgAvance->setValue(runFailed() || detectionStepFailed ? 0 : 100);
    const QString toolName = displayText(consoleState.toolName);
    if (const std::optional<QString> failure = toolFailureLine(toolName, runState_->runEnd))
        toolLog_->appendLine(*failure);
    else if (!runFailed() && detectionStepFailed)
        toolLog_->appendLine(unit1::novalue().arg(toolName));
}
