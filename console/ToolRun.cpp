#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/ToolOutput.h"
#include "platform/Platform.h"
#include "runner/CommandLine.h"
#include "runner/ShellCommandRunner.h"

#include <QDir>

#include <optional>
#include <string>
#include <vector>

namespace {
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

QString text(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes);
}

void showDetectionResult(TForm1& form, const DetectionResult& result) {
    switch (result.fact) {
    case DetectionResult::Fact::MacAddress:
        form.setChipCaption(form.lblMacAddress, QStringLiteral("Mac Address : ") + text(result.value));
        break;
    case DetectionResult::Fact::FlashSize:
        form.cbbFlashSize->setCurrentIndex(form.cbbFlashSize->findText(text(result.value)));
        form.setChipCaption(form.lblFlashSize,
                            QStringLiteral("Flash Size : ") + text(result.value) + QStringLiteral("MB"));
        break;
    case DetectionResult::Fact::ChipId:
        form.setChipCaption(form.lblChipid, QStringLiteral("Chip ID : ") + text(result.value));
        break;
    }
    form.memLog->clear();
}

// A failed run leaves the bar empty, so that it does not read as a success, and a tool that ran says in the
// last log line how it ended; one that could not be started has already said why.
void showOutcome(TForm1& form) {
    if (console.exitStatus == 0) {
        form.prgAvance->setValue(100);
        return;
    }
    form.prgAvance->setValue(0);
    if (console.exitStatus != TShellCommandRunner::kNotStarted)
        form.memLog->appendPlainText(
            unit1::toolfailed().arg(text(console.toolName), QString::number(console.exitStatus)));
}

void endRun(TForm1& form) {
    console.outputLines = cutIntoLines(console.outputText);
    if (const std::optional<DetectionResult> result = detectionResult(console.currentMode, console.outputLines))
        showDetectionResult(form, *result);
    form.setStoppedStatus();
    showOutcome(form);
    console.currentMode.clear();
    if (console.detectActive) {
        ++console.detectStep;
        form.detectAll();
    } else {
        form.setActionButtonsVisible(true);
    }
}

bool readsProgress(const QByteArray& mode) {
    return mode == "flash" || mode == "backup";
}
} // namespace

void TForm1::Exec(const QByteArray& toolName, const QByteArrayList& arguments) {
    const std::optional<QByteArray> tool = findToolFile(toolName);
    if (!tool) {
        platform().showInformation(unit1::esptoolnotavailable());
        // Hidden, they belong to a detection chain that ends here: nothing else would show them again.
        setActionButtonsVisible(true);
        return;
    }
    prgAvance->setValue(0);
    setRunningStatus();
    const std::string commandLine = joinCommandLine(tool->toStdString(), toStdStrings(arguments));
    auto* worker = new TShellCommandRunnerThread; // frees itself once its run is over
    console.runnerThread = worker;
    worker->SetCommandLine(commandLine);
    worker->SetEnvironmentOverrides(kPlainTextEnvironment);
    worker->OnOutputChunk = [this](const char* chunk, int32_t count) { ProcessOutput(chunk, count); };
    worker->OnStartError = [this, tool = *tool](const std::string& reason) {
        memLog->appendPlainText(unit1::toolnotstarted().arg(text(tool), text(QByteArray::fromStdString(reason))));
    };
    worker->OnExitStatus = [](int32_t exitStatus) { console.exitStatus = exitStatus; };
    worker->OnHandlerError = [this](const std::string& message) {
        memLog->appendPlainText(unit1::handlererror().arg(text(QByteArray::fromStdString(message))));
    };
    memLog->clear();
    console.outputLines = QByteArrayList();
    console.outputText.clear();
    console.exitStatus = 0;
    setActionButtonsVisible(false);
    worker->Start();
}

void TForm1::ProcessOutput(const char* chunk, int32_t count) {
    const QByteArray chunkText = QByteArray::fromStdString(TShellCommandRunner::ChunkToString(chunk, count));
    console.outputText += chunkText;
    memLog->appendPlainText(text(chunkText));
    if (readsProgress(console.currentMode)) {
        if (const std::optional<int> progress = progressOfChunk(chunkText))
            prgAvance->setValue(*progress);
    }
    if (chunkText.isEmpty())
        endRun(*this);
}
