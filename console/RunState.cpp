#include "console/RunState.h"

void RunState::beginChain() {
    phase_ = Phase::ChainStep;
    detectStep = 0;
}

void RunState::endChain() {
    if (phase_ == Phase::ChainStep && runnerThread_ == nullptr)
        phase_ = Phase::Idle;
}

void RunState::runStarted(TShellCommandRunnerThread* worker) {
    runnerThread_ = worker;
    if (phase_ == Phase::Idle)
        phase_ = Phase::Running;
    outputText.clear();
    outputEnd = OutputEnd();
    outputLines = QByteArrayList();
    outputKeys = KeyedLines();
    outputProgress = ProgressReader();
    runEnd = TRunEnd();
}

// A step that failed ends the chain there, where its log tells why: the runs that follow are the user's own.
bool RunState::runFinished(bool stepSucceeded) {
    runnerThread_ = nullptr;
    currentMode = RunMode::None;
    if (phase_ == Phase::ChainStep && stepSucceeded) {
        ++detectStep;
        return true;
    }
    phase_ = Phase::Idle;
    return false;
}

void RunState::announceRunEnd() {
    emit runEnded();
}
