#pragma once

#include "console/ToolCommands.h"
#include "console/ToolOutput.h"
#include "runner/ShellCommandRunner.h"

#include <cstdint>

// The life of the console's tool runs: idle, one run, or the detection chain, whose steps are runs that follow
// one another. At most one tool of ours runs at a time; a run's mode, output and end belong to it alone.
class RunState {
public:
    // No run and no chain: a command may start.
    bool idle() const { return phase_ == Phase::Idle; }
    // The worker of the run now active; none between runs, so no stale pointer outlives its run.
    TShellCommandRunnerThread* runnerThread() const { return runnerThread_; }
    RunMode currentMode() const { return currentMode_; }
    int32_t detectStep() const { return detectStep_; }
    RunOutput& output() { return output_; }
    const RunOutput& output() const { return output_; }
    const TRunEnd& end() const { return end_; }

    // The detection chain, from its first step; a chain that stops ends for good.
    void beginChain();
    void endChain();

    // A run in `mode` has started on `worker`: its output starts empty.
    void runStarted(TShellCommandRunnerThread* worker, RunMode mode);
    // How the current run's tool ended.
    void toolEnded(const TRunEnd& end);
    // The current run is over and its output read; true when the chain goes on with its next step.
    bool runFinished(bool stepSucceeded);

private:
    enum class Phase { Idle, Running, ChainStep };

    Phase phase_ = Phase::Idle;
    TShellCommandRunnerThread* runnerThread_ = nullptr;
    RunMode currentMode_ = RunMode::None; // the operation of the active run
    int32_t detectStep_ = 0;              // the detection chain's next step
    RunOutput output_;
    TRunEnd end_;
};
