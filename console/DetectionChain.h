#pragma once

#include "console/ToolCommands.h"

#include <cstdint>

// The detection chain: its steps are runs that follow one another, each reading one fact of the chip. It knows
// whether it goes on and which step comes next; the runs themselves are the console's.
class DetectionChain {
public:
    bool active() const { return active_; }
    // The chain's next step, counted from 0; where a chain that ended early left it.
    int32_t detectStep() const { return detectStep_; }
    bool hasStepLeft() const { return detectStep_ < static_cast<int32_t>(kDetectionSteps.size()); }
    // The run mode of the next step; only while one is left.
    RunMode stepMode() const { return kDetectionSteps[static_cast<size_t>(detectStep_)].mode; }

    // From the first step.
    void begin();
    // For good, whatever step runs: the runs that follow are the user's own.
    void end() { active_ = false; }
    // A run has finished; whether the chain goes on with its next step. A step that failed ends the chain there,
    // where its log tells why.
    bool stepFinished(bool succeeded);

private:
    bool active_ = false;
    int32_t detectStep_ = 0;
};
