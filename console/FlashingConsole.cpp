#include "console/FlashingConsole.h"

#include "console/PortAccess.h"
#include "console/Questions.h"
#include "console/ResourceStrings.h"
#include "console/RunOutcome.h"
#include "console/ToolLocation.h"
#include "console/ToolRun.h"
#include "platform/CommandLine.h"
#include "platform/qt/Platform.h"
#include "platform/qt/PortChanges.h"

#include <QEventLoop>

#include <string>
#include <utility>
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
    // One tool of ours at a time, whatever asks for another; a chain's steps come here one after the other.
    if (refusedWhile(run_ != nullptr))
        return false;
    const std::optional<QByteArray> tool = locateTool(toolName);
    const std::optional<QString> refusal = tool ? portAccessRefusal(arguments) : unit1::esptoolnotavailable();
    if (refusal) {
        platform().showInformation(*refusal);
        // A detection chain cannot go on without its run: it ends here, and its hidden buttons come back.
        endDetectionChain();
        return false;
    }
    beginRun(new ToolRun(mode, *tool, portOf(arguments), this));
    run_->start(joinCommandLine(tool->toStdString(), toStdStrings(arguments)), kPlainTextEnvironment);
    return true;
}

void FlashingConsole::ProcessOutput(const char* chunk, int32_t count) {
    if (run_ != nullptr)
        run_->ProcessOutput(chunk, count);
}

void FlashingConsole::beginRun(ToolRun* run) {
    run_ = run;
    connect(run, &ToolRun::output, this, &FlashingConsole::logOutput);
    connect(run, &ToolRun::progress, this, &FlashingConsole::progressChanged);
    connect(run, &ToolRun::finished, this, &FlashingConsole::runFinished);
    connect(run, &ToolRun::handlerFailed, this, &FlashingConsole::logLine);
    emit progressChanged(0);
    emit logStarted();
    // The port box stays as it is during a run.
    portChanges_->pause();
    publishActivity();
}

// A failed run leaves the bar empty, so that it does not read as a success, and the log's last lines say how
// it ended and what to do about it.
void FlashingConsole::runFinished(const RunOutcome& outcome) {
    ToolRun* finished = std::exchange(run_, nullptr);
    const RunMode mode = finished->mode();
    lastOutput_ = finished->keptOutput();
    lastEnd_ = finished->end();
    finished->deleteLater(); // it is still in its own call
    emit logOutputEnded();
    if (const DetectionStep* step = detectionStepOf(mode); step != nullptr && outcome.succeeded)
        showDetectedValue(*step, outcome.value);
    emit progressChanged(outcome.succeeded ? 100 : 0);
    for (const QString& line : outcome.closingLines)
        emit logLine(line);
    // The next step waits while the user is asked whether to stop the chain.
    if (chain_.stepFinished(outcome.succeeded) && !stopQuestionOpen_)
        detectAll();
    publishActivity();
}

ConsoleActivity FlashingConsole::activity() const {
    if (chain_.active())
        return ConsoleActivity::ChainStep;
    return run_ != nullptr ? ConsoleActivity::Running : ConsoleActivity::Idle;
}

RunMode FlashingConsole::currentMode() const {
    return run_ != nullptr ? run_->mode() : RunMode::None;
}

const RunOutput& FlashingConsole::shownOutput() const {
    return run_ != nullptr ? run_->keptOutput() : lastOutput_;
}

// Said at every end as well, so that a window that hid its buttons for a chain shows them again.
void FlashingConsole::publishActivity() {
    const ConsoleActivity now = activity();
    if (now == ConsoleActivity::Idle)
        portChanges_->resume();
    emit activityChanged(now);
}

bool FlashingConsole::askToStop() {
    if (idle())
        return true;
    stopQuestionOpen_ = true;
    const bool yes = answeredYes(unit1::stoprun(), unit1::stopquestion(), false);
    stopQuestionOpen_ = false;
    if (yes) {
        stopEverything();
        return true;
    }
    // A chain whose step ended while the question was open goes on where it paused.
    if (chain_.active() && run_ == nullptr)
        detectAll();
    return false;
}

void FlashingConsole::stopEverything() {
    chain_.end();
    if (run_ != nullptr)
        run_->stop(); // the run's end makes the console idle
    else
        publishActivity();
}

void FlashingConsole::stopBeforeExit() {
    if (idle())
        return;
    QEventLoop untilIdle;
    connect(this, &FlashingConsole::activityChanged, &untilIdle, [&untilIdle](ConsoleActivity now) {
        if (now == ConsoleActivity::Idle)
            untilIdle.quit();
    });
    stopEverything();
    // The runner ends the tool's whole group, asking ever harder, so the run ends in a few seconds at most. A
    // request to end the application meanwhile ends this loop as well: it is entered again.
    while (!idle())
        untilIdle.exec();
}

// Tells the user, so that a command that does not run does not pass unnoticed.
bool FlashingConsole::refusedWhile(bool busy) {
    if (busy)
        platform().showInformation(unit1::commandrefused());
    return busy;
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
