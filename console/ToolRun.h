#pragma once

#include "console/RunOutcome.h"
#include "console/ToolCommands.h"
#include "console/ToolOutput.h"
#include "runner/ShellCommandRunner.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

// One run of the flashing tool, from its start to its outcome: it starts the worker and is its only holder, takes
// the output chunk by chunk, keeps the output and how the tool ended, stops the tool on request, and says once
// how the run went. Its owner lets it go once it has finished. UI thread only.
class ToolRun : public QObject {
    Q_OBJECT

public:
    // A run of `tool` (as found) in `mode`, on `port`, the argument after "--port".
    ToolRun(RunMode mode, const QByteArray& tool, const QByteArray& port, QObject* parent = nullptr);

    // Starts the tool on a worker; the run goes on until `finished`.
    void start(const std::string& commandLine, const TEnvironmentOverrides& environment);
    // Asks the tool to stop as a terminal's Ctrl-C would; the run then finishes as a stopped one. Safe at any time
    // until `finished`; a second request does nothing.
    void stop();

    // The runner's output handler: each chunk as read, then count 0 once the tool has ended.
    void ProcessOutput(const char* chunk, int32_t count);

    RunMode mode() const { return mode_; }
    // A worker runs the tool: from start until the end call.
    bool toolRunning() const { return worker_ != nullptr; }
    const RunOutput& keptOutput() const { return output_; }
    const TRunEnd& end() const { return end_; }

signals:
    void output(const QByteArray& chunk);
    void progress(int percent);
    // The run is over: the tool has ended and its output is read. Emitted once, last.
    void finished(const RunOutcome& outcome);
    // A handler of this run raised an error, which the run survived; comes after `finished`, if at all.
    void handlerFailed(const QString& line);

private:
    friend class ConsoleProbe; // tests feed a run's output and end without a worker

    void finish();
    std::optional<QString> busyPortAdvice() const;

    RunMode mode_;
    QByteArray tool_;
    QByteArray port_;
    RunOutput output_;
    TRunEnd end_;
    // Frees itself once its end call has returned; it cannot outlive the run, which ends only in that call.
    TShellCommandRunnerThread* worker_ = nullptr;
};
