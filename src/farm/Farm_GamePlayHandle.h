#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

// Dresses the farm map when the farm opens: the market counters the player owns (at their
// upgrade's look), the broken buildings' grey overlays, the tutorial's destroyed field, and the
// farm customers once their level is open.
class Farm_GamePlayHandle : public Component {
public:
    static constexpr const char* kCounters = "MarketHandling";
    // Sprites of counters 1..19 at upgrade 2 and 3; a counter without one keeps its own.
    std::vector<std::string> countersUpg_SecImg, countersUpg_ThirdImg;
    Node* destroyedField = nullptr;

    void describe(Fields& f) override;
    void start() override;

    void resetOtherData();

private:
    void showCounters();
};

} // namespace qm
