#pragma once

#include "console/FailureCause.h"
#include "console/ToolCommands.h"
#include "console/ToolOutput.h"
#include "runner/ShellCommandRunner.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>

#include <cstdint>

// The life of the window's tool runs, in one place: idle, one run, or the detection chain, whose steps are
// runs that follow one another. At most one tool of ours runs at a time: the window asks here before it starts
// one and tells here when one is over, and this object says when the window has finished with a run.
class RunState : public QObject {
    Q_OBJECT

public:
    enum class Phase { Idle, Running, ChainStep };

    Phase phase() const { return phase_; }
    // No run and no chain: a command may start.
    bool idle() const { return phase_ == Phase::Idle; }
    // The worker of the run now active; none between runs, so no stale pointer outlives its run.
    TShellCommandRunnerThread* runnerThread() const { return runnerThread_; }
    // Whether the end of the current run goes on with the detection chain.
    bool detectActive() const { return phase_ == Phase::ChainStep; }

    // The detection chain, from its first step; a chain that stops ends for good.
    void beginChain();
    void endChain();

    // A run has started on `worker`: its output starts empty.
    void runStarted(TShellCommandRunnerThread* worker);
    // The current run's tool has ended and its output is read; true when the chain goes on with its next step.
    bool runFinished(bool stepSucceeded);
    // The window has finished with the run, including whatever its end started.
    void announceRunEnd();

    RunMode currentMode = RunMode::None; // the operation of the run about to start or active
    int32_t detectStep = 0;              // the detection chain's next step
    QByteArray outputText;               // the start of the current run's output (its first MiB)
    OutputEnd outputEnd;                 // and its end, where a failing tool says why
    QByteArrayList outputLines;          // outputText cut into lines, at the end of the run
    KeyedLines outputKeys;               // the current run's value lines, found by key
    ProgressReader outputProgress;       // the current run's percentages, across chunk boundaries
    TRunEnd runEnd;                      // how the current run's tool ended, known at its end

signals:
    void runEnded();

private:
    Phase phase_ = Phase::Idle;
    TShellCommandRunnerThread* runnerThread_ = nullptr;
};
