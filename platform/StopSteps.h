#pragma once

#include "platform/Override.h"
#include "platform/Process.h"

#include <chrono>
#include <cstddef>
#include <functional>

// Takes a stop's step number `step`: each system's own request of that step.
using TStopStepTaker = std::function<void(std::size_t step)>;

// How stops take their steps: with each system's own requests, each given two seconds. A test puts in shorter graces,
// or a step taker that reaches no process, as no request reaches a child stuck in the kernel.
struct TStopStepsSettings {
    std::chrono::milliseconds Grace = std::chrono::seconds(2);
    TStopStepTaker TakeStep; // none: the system's own
};

// Installs `replacement` for the stops that begin while the guard lives.
class TStopStepsOverride : public ScopedOverride<TStopStepsSettings> {
public:
    explicit TStopStepsOverride(TStopStepsSettings replacement);
};

// A stop that asks ever harder, as a terminal's user does: each step (a request, then a harder one, then a kill)
// is taken once the one before has had its grace, and once the last step's grace has passed as well, the stop
// gives up on a child that does not end even then (one stuck in the kernel). What a step does, and how the end
// is seen, is each system's own. Not guarded: its owner's lock is held around every call.
class TStopSteps {
public:
    using TClock = std::chrono::steady_clock;

    explicit TStopSteps(std::size_t steps) : steps_(steps) {}

    bool Begun() const { return taken_ > 0; }
    // Begun, and neither ended nor given up on.
    bool UnderWay() const { return progress_ == TStopProgress::UnderWay; }

    // Takes the first step, with the settings installed now.
    void Begin(const TStopStepTaker& takeStep);
    // How the stop stands: over once `ended()` says so, given up once the last grace has passed; while it is under
    // way, the next step is taken when its grace has passed. `ended` is asked only while the stop is under way.
    TStopProgress FollowUp(const std::function<bool()>& ended, const TStopStepTaker& takeStep);

private:
    void take(const TStopStepTaker& takeStep);

    std::size_t steps_;
    TStopStepsSettings settings_;
    std::size_t taken_ = 0;
    TClock::time_point lastStep_;
    TStopProgress progress_ = TStopProgress::None;
};
