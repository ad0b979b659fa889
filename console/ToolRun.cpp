#include "console/ToolRun.h"

#include "console/PortAccess.h"
#include "console/ResourceStrings.h"
#include "platform/CommandLine.h"
#include "platform/PortHolder.h"

#include <QPointer>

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

ToolRun::ToolRun(RunMode mode, const QByteArray& tool, const QByteArrayList& arguments, QObject* parent)
    : CommandRun(parent), mode_(mode), tool_(tool), arguments_(arguments), output_(factsOf(mode).readsProgress) {}

void ToolRun::start() {
    worker_ = new TShellCommandRunnerThread; // frees itself once its run is over
    worker_->SetCommandLine(joinCommandLine(tool_.toStdString(), toStdStrings(arguments_)));
    worker_->SetEnvironmentOverrides(kPlainTextEnvironment);
    worker_->OnOutputChunk = [this](const char* chunk, int32_t count) { ProcessOutput(chunk, count); };
    // In the end call's hand-over, just before it.
    worker_->OnRunEnd = [this](const TRunEnd& end) { end_ = end; };
    // Reported after the end call, by which time the run may be gone.
    worker_->OnHandlerError = [run = QPointer<ToolRun>(this)](const std::string& message) {
        if (run)
            emit run->handlerFailed(unit1::handlererror().arg(QString::fromStdString(message)));
    };
    worker_->Start();
}

void ToolRun::stop() {
    if (worker_ != nullptr)
        worker_->RequestStop();
}

void ToolRun::ProcessOutput(const char* chunk, int32_t count) {
    const QByteArray chunkText = QByteArray::fromStdString(TShellCommandRunner::ChunkToString(chunk, count));
    if (chunkText.isEmpty()) {
        finish();
        return;
    }
    const std::optional<int> percent = output_.add(chunkText);
    emit output(chunkText);
    if (percent)
        emit progress(*percent);
}

void ToolRun::finish() {
    worker_ = nullptr; // frees itself once the end call returns
    output_.finish();
    emit finished(runOutcome(end_, output_, mode_, tool_, [this] { return busyPortAdvice(); }));
}

// Asked only when the tool found the port busy, while the other program still holds it.
std::optional<QString> ToolRun::busyPortAdvice() const {
    const std::optional<PortHolder> holder = findPortHolder(portOf(arguments_).toStdString());
    if (!holder)
        return std::nullopt;
    return unit1::adviceportbusyheldby().arg(QString::fromLocal8Bit(holder->name.c_str()),
                                             QString::number(holder->pid));
}
