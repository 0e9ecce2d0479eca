#include "ads/BannerClearance.h"

#include "engine/Node.h"
#include "state/GameOutbound.h"

namespace qm {

void BannerClearance::lateUpdate(float) {
    float lift = outbound(engine()).ads().bottomBannerCover();
    if (lift == lift_) return;
    // Moved by the difference, so a position others give the node meanwhile is kept.
    node()->transform.pos.y += lift - lift_;
    lift_ = lift;
}

} // namespace qm
