#include "farm/FarmCustomerTurn.h"

#include "engine/Clock.h"

namespace qm {

namespace {
constexpr int kMaxOnTheirWay = 3;  // a fourth is never sent
constexpr int kAway = 0, kWalkingAway = 3;
} // namespace

int hoursComponent(int64_t fromTicks, int64_t toTicks) {
    if (toTicks <= fromTicks) return 0;
    return int(((toTicks - fromTicks) / (kTicksPerSecond * 3600)) % 24);
}

FarmCustomerTurn::Decision FarmCustomerTurn::decide() const {
    Decision d;
    if (inFarm <= kMaxOnTheirWay && startDate) {
        // Until the tutorial has shown the first customer, one comes at once.
        if (tutorialShown && hoursComponent(*startDate, now) < wait) return d;
        d.send = nextStatus == kAway || nextStatus == kWalkingAway;
        d.renewDate = true;
    } else if (inFarm > kMaxOnTheirWay) {
        d.renewDate = true;
    }
    return d;
}

} // namespace qm
