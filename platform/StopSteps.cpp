#include "platform/StopSteps.h"

namespace {
TStopStepsSettings installed;
} // namespace

TStopStepsOverride::TStopStepsOverride(TStopStepsSettings replacement)
    : ScopedOverride(installed, std::move(replacement)) {}

void TStopSteps::Begin(const TStopStepTaker& takeStep) {
    settings_ = installed;
    take(takeStep);
}

bool TStopSteps::FollowUp(const std::function<bool()>& ended, const TStopStepTaker& takeStep) {
    if (!UnderWay())
        return false;
    if (ended()) {
        over_ = true;
        return false;
    }
    if (TClock::now() - lastStep_ < settings_.Grace)
        return true;
    if (taken_ == steps_) {
        over_ = true;
        givenUp_ = true;
        return false;
    }
    take(takeStep);
    return true;
}

void TStopSteps::take(const TStopStepTaker& takeStep) {
    (settings_.TakeStep ? settings_.TakeStep : takeStep)(taken_++);
    lastStep_ = TClock::now();
}
