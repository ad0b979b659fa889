#include "console/FlashingConsole.h"

#include "console/PortAccess.h"
#include "console/Questions.h"
#include "console/ResourceStrings.h"
#include "console/RunOutcome.h"
#include "console/ToolLocation.h"
#include "platform/CommandLine.h"
#include "platform/PortHolder.h"
#include "platform/qt/Platform.h"
#include "platform/qt/PortChanges.h"
#include "runner/ShellCommandRunner.h"

#include <QEventLoop>

#include <string>
#include <vector>

namespace {
// Asks the tool for plain text: one that sees a terminal's TERM, as when the application was started from a
// terminal, may write colours and line erases even into a pipe. Release 5 wraps its error box at the width
// COLUMNS gives; at a narrow one the words the advice is read from land on different lines.
const TEnvironmentOverrides kPlainTextEnvironment = {{"TERM", "dumb"}, {"NO_COLOR", "1"}, {"COLUMNS", "80"}};

std::vector<std::string> toStdStrings(const QByteArrayList& list) {
    std::vector<std::string> strings;
    strings.reserve(static_cast<size_t>(list.size()));
    for (const QByteArray& entry : list)
        strings.push_back(entry.toStdString());
    return strings;
}

} // namespace

FlashingConsole::FlashingConsole(const ChoiceSource& choices, QObject* parent)
    : QObject(parent), choices_(choices), portChanges_(new PortChangeNotifier(this)) {
    connect(portChanges_, &PortChangeNotifier::portsMayHaveChanged, this, &FlashingConsole::followSystemPorts);
}

FlashingConsole::~FlashingConsole() = default;

void FlashingConsole::FormCreate() {
    toolName_ = "esptool.exe";
    firmwareList_.clear();
}

void FlashingConsole::showStartCaptions() {
    for (const DetectionStep& step : kDetectionSteps)
        setChipCaption(step, step.startCaption);
}

const QString& FlashingConsole::chipCaption(RunMode step) const {
    return chipCaptions_[indexOf(*detectionStepOf(step))];
}

bool FlashingConsole::Exec(const QByteArray& toolName, const QByteArrayList& arguments, RunMode mode) {
    // One tool of ours at a time, whatever asks for another.
    if (refusedWhileRunning())
        return false;
    const std::optional<QByteArray> tool = locateTool(toolName);
    const std::optional<QString> refusal = tool ? portAccessRefusal(arguments) : unit1::esptoolnotavailable();
    if (refusal) {
        platform().showInformation(*refusal);
        // A detection chain cannot go on without its run: it ends here, and its hidden buttons come back.
        endDetectionChain();
        return false;
    }
    const std::string commandLine = joinCommandLine(tool->toStdString(), toStdStrings(arguments));
    auto* worker = new TShellCommandRunnerThread; // frees itself once its run is over
    worker->SetCommandLine(commandLine);
    worker->SetEnvironmentOverrides(kPlainTextEnvironment);
    worker->OnOutputChunk = [this](const char* chunk, int32_t count) { ProcessOutput(chunk, count); };
    worker->OnRunEnd = [this](const TRunEnd& end) { run_.toolEnded(end); };
    worker->OnHandlerError = [this](const std::string& message) {
        emit logLine(unit1::handlererror().arg(QString::fromStdString(message)));
    };
    runPort_ = portOf(arguments);
    beginRun(worker, mode, *tool);
    worker->Start();
    return true;
}

void FlashingConsole::beginRun(TShellCommandRunnerThread* worker, RunMode mode, const QByteArray& tool) {
    emit progressChanged(0);
    emit statusChanged(true);
    runTool_ = tool;
    emit logStarted();
    // The port box stays as it is during a run.
    portChanges_->pause();
    run_.runStarted(worker, mode);
    emit actionButtonsVisibleChanged(false);
}

bool FlashingConsole::askToStop() {
    if (!running())
        return true;
    if (!answeredYes(unit1::stoprun(), unit1::stopquestion(), false))
        return false;
    // The run may have ended while the question was open.
    if (running())
        runnerThread()->RequestStop();
    return true;
}

void FlashingConsole::stopBeforeExit() {
    if (!running())
        return;
    QEventLoop untilEnded;
    connect(this, &FlashingConsole::runEnded, &untilEnded, &QEventLoop::quit);
    runnerThread()->RequestStop();
    // The runner ends the tool's whole group, asking ever harder, so the run ends in a few seconds at most.
    untilEnded.exec();
}

// Tells the user when a run is active, so that a command that does not run does not pass unnoticed.
bool FlashingConsole::refusedWhileRunning() {
    if (!running())
        return false;
    platform().showInformation(unit1::commandrefused());
    return true;
}

void FlashingConsole::ProcessOutput(const char* chunk, int32_t count) {
    const QByteArray chunkText = QByteArray::fromStdString(TShellCommandRunner::ChunkToString(chunk, count));
    if (chunkText.isEmpty()) {
        emit logOutputEnded();
        endRun();
        return;
    }
    const std::optional<int> progress = run_.output().add(chunkText);
    emit logOutput(chunkText);
    if (progress)
        emit progressChanged(*progress);
}

// A failed run leaves the bar empty, so that it does not read as a success, and the log's last lines say how
// it ended and what to do about it.
void FlashingConsole::endRun() {
    run_.output().finish();
    const RunOutcome outcome =
        runOutcome(run_.end(), run_.output(), run_.currentMode(), runTool_, [this] { return busyPortAdvice(); });
    if (const DetectionStep* step = detectionStepOf(run_.currentMode()); step != nullptr && outcome.succeeded)
        showDetectedValue(*step, outcome.value);
    emit statusChanged(false);
    emit progressChanged(outcome.succeeded ? 100 : 0);
    for (const QString& line : outcome.closingLines)
        emit logLine(line);
    if (run_.runFinished(outcome.succeeded))
        detectAll();
    else
        emit actionButtonsVisibleChanged(true);
    if (idle())
        portChanges_->resume();
    emit runEnded();
}

// Asked only when the tool found the port busy, while the other program still holds it.
std::optional<QString> FlashingConsole::busyPortAdvice() const {
    const std::optional<PortHolder> holder = findPortHolder(runPort_.toStdString());
    if (!holder)
        return std::nullopt;
    return unit1::adviceportbusyheldby().arg(QString::fromLocal8Bit(holder->name.c_str()),
                                             QString::number(holder->pid));
}

void FlashingConsole::showDetectedValue(const DetectionStep& step, const QByteArray& value) {
    const QString text = QString::fromLocal8Bit(value);
    if (step.mode == RunMode::FlashSize)
        emit flashSizeDetected(text);
    setChipCaption(step, step.labelPrefix + text + step.unit);
    emit logCleared();
}

void FlashingConsole::setChipCaption(const DetectionStep& step, const QString& caption) {
    chipCaptions_[indexOf(step)] = caption;
    emit chipCaptionChanged(step.mode, caption);
}
