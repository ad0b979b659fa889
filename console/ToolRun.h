#pragma once

#include "console/CommandRun.h"
#include "console/ToolOutput.h"
#include "runner/ShellCommandRunner.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <optional>

// One run of the flashing tool, from its start to its outcome: it starts the worker and is its only holder, takes
// the output chunk by chunk, keeps the output and how the tool ended, stops the tool on request, and says once
// how the run went. UI thread only.
class ToolRun : public CommandRun {
    Q_OBJECT

public:
    // A run of `tool` (as found) with `arguments`, each of which reaches it as one, in `mode`.
    ToolRun(RunMode mode, const QByteArray& tool, const QByteArrayList& arguments, QObject* parent = nullptr);

    // Starts the tool on a worker, asking it for plain text.
    void start() override;
    void stop() override;
    void ProcessOutput(const char* chunk, int32_t count) override;

    RunMode mode() const override { return mode_; }
    const QByteArrayList& arguments() const override { return arguments_; }
    // From start until the end call.
    bool toolRunning() const override { return worker_ != nullptr; }
    const RunOutput& keptOutput() const override { return output_; }
    const TRunEnd& end() const override { return end_; }

private:
    friend class ConsoleProbe; // tests feed a run's output and end without a worker

    void finish();
    std::optional<QString> busyPortAdvice() const;

    RunMode mode_;
    QByteArray tool_;
    QByteArrayList arguments_;
    RunOutput output_;
    TRunEnd end_;
    // Frees itself once its end call has returned; it cannot outlive the run, which ends only in that call.
    TShellCommandRunnerThread* worker_ = nullptr;
};
