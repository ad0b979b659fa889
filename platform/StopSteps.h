#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// A stop that asks ever harder, as a terminal's user does: each step (a request, then a harder one, then a kill)
// is taken once the one before has had its grace, and once the last step's grace has passed as well, the stop
// gives up on a child that does not end even then (one stuck in the kernel). What a step does, and how the end
// is seen, is each system's own. Not guarded: its owner's lock is held around every call.
class TStopSteps {
public:
    using TClock = std::chrono::steady_clock;
    using StepTaker = std::function<void(std::size_t step)>;

    static constexpr auto kGrace = std::chrono::seconds(2);

    explicit TStopSteps(std::size_t steps) : steps_(steps) {}

    bool Begun() const { return taken_ > 0; }
    // Begun, and neither ended nor given up on.
    bool UnderWay() const { return Begun() && !over_; }

    // Takes the first step.
    void Begin(const StepTaker& takeStep);
    // Whether the stop goes on: false once `ended()` says so or the last grace has passed; otherwise the next
    // step is taken when its grace has passed. `ended` is asked only while the stop is under way.
    bool FollowUp(const std::function<bool()>& ended, const StepTaker& takeStep);

private:
    void take(const StepTaker& takeStep);

    std::size_t steps_;
    std::size_t taken_ = 0;
    TClock::time_point lastStep_;
    bool over_ = false;
};
