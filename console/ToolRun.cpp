#include "app/ChipCaptions.h"
#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/PortAccess.h"
#include "console/RunOutcome.h"
#include "console/ToolLog.h"
#include "console/ToolOutput.h"
#include "platform/CommandLine.h"
#include "platform/qt/Platform.h"
#include "runner/ShellCommandRunner.h"

#include <QDir>

#include <optional>
#include <string>
#include <vector>

namespace {
// Far more than the lines the values are read at by position.
constexpr qsizetype kKeptOutputBytes = 1 << 20;

// Asks the tool for plain text: one that sees a terminal's TERM, as when the application was started from a
// terminal, may write colours and line erases even into a pipe.
const TEnvironmentOverrides kPlainTextEnvironment = {{"TERM", "dumb"}, {"NO_COLOR", "1"}};

// The tool file in the current working directory, its name compared without regard to case. Its own name
// is the one to start: on a case-sensitive file system the tool's name could name no file.
std::optional<QByteArray> findToolFile(const QByteArray& toolName) {
    const QString wanted = QString::fromLocal8Bit(toolName);
    std::optional<QByteArray> found;
    // Hidden files too: the tool counts as present whatever its attributes.
    for (const QString& file : QDir::current().entryList(QDir::Files | QDir::Hidden)) {
        if (file == wanted)
            return file.toLocal8Bit();
        if (!found && file.compare(wanted, Qt::CaseInsensitive) == 0)
            found = file.toLocal8Bit();
    }
    return found;
}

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

void showDetectionResult(TForm1& form, const DetectionResult& result) {
    switch (result.fact) {
    case DetectionResult::Fact::MacAddress:
        form.setChipCaption(form.lblMacAddress, chipCaptions::kMacAddressPrefix + displayText(result.value));
        break;
    case DetectionResult::Fact::FlashSize:
        form.cbbFlashSize->setCurrentIndex(form.cbbFlashSize->findText(displayText(result.value)));
        form.setChipCaption(form.lblFlashSize,
                            chipCaptions::kFlashSizePrefix + displayText(result.value) + QStringLiteral("MB"));
        break;
    case DetectionResult::Fact::ChipId:
        form.setChipCaption(form.lblChipid, chipCaptions::kChipIdPrefix + displayText(result.value));
        break;
    }
    form.memLog->clear();
}

// The start of the output is enough for the values read by position; the rest is not kept, so a tool that
// floods its output costs no memory here.
void keepStartOfOutput(const QByteArray& chunk) {
    const qsizetype room = kKeptOutputBytes - consoleState.outputText.size();
    if (room > 0)
        consoleState.outputText += chunk.left(room);
}

bool runFailed() {
    return consoleState.exitStatus != 0;
}

// A detection step stands only on a value its run found; otherwise the chain must not go on as if it had.
bool detectionStepFailed(const std::optional<DetectionResult>& result) {
    return result && (runFailed() || result->value.isEmpty());
}

bool readsProgress(const QByteArray& mode) {
    return mode == "flash" || mode == "backup";
}
} // namespace

void TForm1::Exec(const QByteArray& toolName, const QByteArrayList& arguments) {
    const std::optional<QByteArray> tool = findToolFile(toolName);
    const std::optional<QString> refusal = tool ? portAccessRefusal(arguments) : unit1::esptoolnotavailable();
    if (refusal) {
        platform().showInformation(*refusal);
        // Hidden, they belong to a detection chain that ends here: nothing else would show them again.
        setActionButtonsVisible(true);
        return;
    }
    prgAvance->setValue(0);
    setRunningStatus();
    const std::string commandLine = joinCommandLine(tool->toStdString(), toStdStrings(arguments));
    auto* worker = new TShellCommandRunnerThread; // frees itself once its run is over
    consoleState.runnerThread = worker;
    worker->SetCommandLine(commandLine);
    worker->SetEnvironmentOverrides(kPlainTextEnvironment);
    worker->OnOutputChunk = [this](const char* chunk, int32_t count) { ProcessOutput(chunk, count); };
    worker->OnStartError = [this, tool = *tool](const std::string& reason) {
        toolLog_->appendLine(unit1::toolnotstarted().arg(displayText(tool), QString::fromStdString(reason)));
    };
    worker->OnTermSignal = [](int32_t termSignal) { toolTermSignal = termSignal; };
    worker->OnExitStatus = [](int32_t exitStatus) { consoleState.exitStatus = exitStatus; };
    worker->OnHandlerError = [this](const std::string& message) {
        toolLog_->appendLine(unit1::handlererror().arg(QString::fromStdString(message)));
    };
    toolLog_->startRun();
    consoleState.outputLines = QByteArrayList();
    consoleState.outputText.clear();
    consoleState.exitStatus = 0;
    outputKeys_ = KeyedLines();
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
    keepStartOfOutput(chunkText);
    outputKeys_.add(chunkText);
    toolLog_->showOutput(chunkText);
    if (readsProgress(consoleState.currentMode)) {
        if (const std::optional<int> progress = progressOfChunk(chunkText))
            prgAvance->setValue(*progress);
    }
}

void TForm1::endRun() {
    consoleState.outputLines = cutIntoLines(consoleState.outputText);
    outputKeys_.finish();
    const std::optional<DetectionResult> result =
        detectionResult(consoleState.currentMode, consoleState.outputLines, outputKeys_);
    const bool stepFailed = detectionStepFailed(result);
    if (result && !stepFailed)
        showDetectionResult(*this, *result);
    setStoppedStatus();
    showOutcome(stepFailed);
    consoleState.currentMode.clear();
    // A failed detection step ends the chain here, where its log tells why.
    if (consoleState.detectActive && !stepFailed) {
        ++consoleState.detectStep;
        detectAll();
    } else {
        setActionButtonsVisible(true);
    }
}

// A failed run leaves the bar empty, so that it does not read as a success, and the log's last line says how
// it ended; a tool that could not be started has already said why.
void TForm1::showOutcome(bool detectionStepFailed) {
    prgAvance->setValue(runFailed() ? 0 : 100);
    const QString toolName = displayText(consoleState.toolName);
    if (const std::optional<QString> failure = toolFailureLine(toolName, consoleState.exitStatus, toolTermSignal))
        toolLog_->appendLine(*failure);
    else if (!runFailed() && detectionStepFailed)
        toolLog_->appendLine(unit1::novalue().arg(toolName));
}
