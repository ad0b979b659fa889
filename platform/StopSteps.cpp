#include "platform/StopSteps.h"

namespace {
TStopStepsSettings installed;
} // namespace

TStopStepsOverride::TStopStepsOverride(TStopStepsSettings replacement)
    : ScopedOverride(installed, std::move(replacement)) {}

void TStopSteps::Begin(const TStopStepTaker& takeStep) {
    settings_ = installed;
    progress_ = TStopProgress::UnderWay;
    take(takeStep);
}

TStopProgress TStopSteps::FollowUp(const std::function<bool()>& ended, const TStopStepTaker& takeStep) {
    if (!UnderWay())
        return progress_;
    if (ended())
        progress_ = TStopProgress::None;
    else if (TClock::now() - lastStep_ < settings_.Grace)
        return progress_;
    else if (taken_ == steps_)
        progress_ = TStopProgress::GivenUp;
    else
        take(takeStep);
    return progress_;
}

void TStopSteps::take(const TStopStepTaker& takeStep) {
    (settings_.TakeStep ? settings_.TakeStep : takeStep)(taken_++);
    lastStep_ = TClock::now();
}
