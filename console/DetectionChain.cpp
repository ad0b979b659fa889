#include "console/DetectionChain.h"

void DetectionChain::begin() {
    active_ = true;
    detectStep_ = 0;
}

bool DetectionChain::stepFinished(bool succeeded) {
    if (!active_)
        return false;
    if (!succeeded) {
        end();
        return false;
    }
    ++detectStep_;
    return true;
}
