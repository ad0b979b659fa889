#include "platform/StopSteps.h"

void TStopSteps::Begin(const StepTaker& takeStep) {
    take(takeStep);
}

bool TStopSteps::FollowUp(const std::function<bool()>& ended, const StepTaker& takeStep) {
    if (!UnderWay())
        return false;
    if (ended()) {
        over_ = true;
        return false;
    }
    if (TClock::now() - lastStep_ < kGrace)
        return true;
    if (taken_ == steps_) {
        over_ = true;
        return false;
    }
    take(takeStep);
    return true;
}

void TStopSteps::take(const StepTaker& takeStep) {
    takeStep(taken_++);
    lastStep_ = TClock::now();
}
