#pragma once
#include "engine/Component.h"

namespace qm {

// The leaderboard drawn in-game, for platforms whose services have no screen of their own: the
// board's best scores, best first, and the player's running score.
class LeaderboardScreen : public Component {
public:
    static LeaderboardScreen* instance;  // the farm's, while it is open
    static constexpr int kRows = 10;

    Node* leaderboardPrompt = nullptr;  // the panel shown and hidden

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;

    void open();
    void close();
};

} // namespace qm
