#include "console/ToolRun.h"

#include "console/ResourceStrings.h"
#include "platform/PortHolder.h"

#include <QPointer>

ToolRun::ToolRun(RunMode mode, const QByteArray& tool, const QByteArray& port, QObject* parent)
    : QObject(parent), mode_(mode), tool_(tool), port_(port), output_(factsOf(mode).readsProgress) {}

void ToolRun::start(const std::string& commandLine, const TEnvironmentOverrides& environment) {
    worker_ = new TShellCommandRunnerThread; // frees itself once its run is over
    worker_->SetCommandLine(commandLine);
    worker_->SetEnvironmentOverrides(environment);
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
    const std::optional<PortHolder> holder = findPortHolder(port_.toStdString());
    if (!holder)
        return std::nullopt;
    return unit1::adviceportbusyheldby().arg(QString::fromLocal8Bit(holder->name.c_str()),
                                             QString::number(holder->pid));
}
