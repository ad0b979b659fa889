#include "console/RunState.h"

void RunState::beginChain() {
    phase_ = Phase::ChainStep;
    detectStep_ = 0;
}

void RunState::endChain() {
    if (phase_ == Phase::ChainStep && runnerThread_ == nullptr)
        phase_ = Phase::Idle;
}

void RunState::runStarted(TShellCommandRunnerThread* worker, RunMode mode) {
    runnerThread_ = worker;
    currentMode_ = mode;
    if (phase_ == Phase::Idle)
        phase_ = Phase::Running;
    output_ = RunOutput(factsOf(mode).readsProgress);
    end_ = TRunEnd();
}

void RunState::toolEnded(const TRunEnd& end) {
    end_ = end;
}

// A step that failed ends the chain there, where its log tells why: the runs that follow are the user's own.
bool RunState::runFinished(bool stepSucceeded) {
    runnerThread_ = nullptr;
    currentMode_ = RunMode::None;
    if (phase_ == Phase::ChainStep && stepSucceeded) {
        ++detectStep_;
        return true;
    }
    phase_ = Phase::Idle;
    return false;
}
