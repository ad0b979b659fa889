#include "console/FlashingConsole.h"

#include "console/BoardMonitor.h"
#include "console/PortAccess.h"
#include "console/Questions.h"
#include "console/ResourceStrings.h"
#include "console/RunOutcome.h"
#include "console/StartCheck.h"
#include "console/ToolLocation.h"
#include "console/ToolRun.h"
#include "console/TransferRun.h"
#include "platform/qt/Platform.h"
#include "platform/qt/PortChanges.h"

#include <QEventLoop>

#include <string>
#include <utility>
#include <vector>

namespace {
// A Flash or a Backup falls back to slower rates; every other command is one run of the tool.
CommandRun* newRun(RunMode mode, const QByteArray& tool, const QByteArrayList& arguments, QObject* parent) {
    if (factsOf(mode).atChosenRate)
        return new TransferRun(mode, tool, arguments, parent);
    return new ToolRun(mode, tool, arguments, parent);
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
    beginRun(newRun(mode, *tool, arguments, this));
    run_->start();
    return true;
}

void FlashingConsole::ProcessOutput(const char* chunk, int32_t count) {
    if (run_ != nullptr)
        run_->ProcessOutput(chunk, count);
}

void FlashingConsole::beginRun(CommandRun* run) {
    adoptRun(run);
    connect(run, &CommandRun::progress, this, &FlashingConsole::progressChanged);
    connect(run, &CommandRun::restarted, this, &FlashingConsole::runRestarted);
    connect(run, &CommandRun::finished, this, &FlashingConsole::runFinished);
    connect(run, &CommandRun::handlerFailed, this, &FlashingConsole::logLine);
    startLog();
    publishActivity();
}

// The port box stays as it is while a run is active.
void FlashingConsole::adoptRun(CommandRun* run) {
    run_ = run;
    connect(run, &CommandRun::output, this, &FlashingConsole::logOutput);
    connect(run, &CommandRun::said, this, &FlashingConsole::runSaid);
    portChanges_->pause();
}

void FlashingConsole::startLog() {
    emit progressChanged(0);
    emit logStarted();
}

// The log keeps the output so far, says why the tool runs again, and goes on below; the bar starts again.
void FlashingConsole::runRestarted(const QString& line) {
    emit logOutputEnded();
    emit logLine(line);
    emit logResumed();
    emit progressChanged(0);
}

void FlashingConsole::runSaid(const QString& line) {
    emit logOutputEnded();
    emit logLine(line);
    emit logResumed();
}

// A failed run leaves the bar empty, so that it does not read as a success, and the log's last lines say how
// it ended and what to do about it.
void FlashingConsole::runFinished(const RunOutcome& outcome) {
    CommandRun* finished = std::exchange(run_, nullptr);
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
    if (mode == RunMode::Flash && outcome.succeeded)
        checkStart(*finished);
    // The next step waits while the user is asked whether to stop the chain.
    if (chain_.stepFinished(outcome.succeeded) && !stopQuestionOpen_)
        detectAll();
    publishActivity();
}

// The bar and the log keep what the run before showed. The window may stop the run as it hears that it began:
// the run is then over before it starts, and stays until the event loop lets it go.
void FlashingConsole::startListening(BoardListening* run) {
    adoptRun(run);
    connect(run, &CommandRun::finished, this, &FlashingConsole::listeningFinished);
    publishActivity();
    run->start();
}

void FlashingConsole::listeningFinished(const RunOutcome& outcome) {
    std::exchange(run_, nullptr)->deleteLater(); // it is still in its own call
    emit logOutputEnded();
    for (const QString& line : outcome.closingLines)
        emit logLine(line);
    publishActivity();
}

// The tool has reset the board as it ended, and the board's first lines say whether the new firmware runs.
void FlashingConsole::checkStart(const CommandRun& flash) {
    const QByteArray port = portOf(flash.arguments());
    if (port.isEmpty())
        return;
    startListening(new StartCheck(port, bootRomRate(lastOutput_.lines()), this));
}

void FlashingConsole::monitor() {
    if (!readyForCommand())
        return;
    const ConsoleChoices chosen = choices_.choices();
    if (chosen.portIndex < 0 || chosen.port.isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        return;
    }
    startLog();
    startListening(new BoardMonitor(chosen.port, rateAt(kMonitorRates, chosen.monitorRateIndex), this));
}

void FlashingConsole::resetBoard() {
    if (BoardListening* listened = listening())
        listened->resetBoard();
}

BoardListening* FlashingConsole::listening() const {
    return qobject_cast<BoardListening*>(run_);
}

ConsoleActivity FlashingConsole::activity() const {
    if (chain_.active())
        return ConsoleActivity::ChainStep;
    if (const BoardListening* listened = listening())
        return listened->leavesCommandsOpen() ? ConsoleActivity::Monitoring : ConsoleActivity::CheckingStart;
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
    // Listening writes nothing to the board: it ends at once.
    if (BoardListening* listened = listening()) {
        listened->stop();
        return true;
    }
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

bool FlashingConsole::readyForCommand() {
    if (BoardListening* listened = listening())
        listened->stop(); // the port is closed when it returns
    return !refusedWhile(!idle());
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
