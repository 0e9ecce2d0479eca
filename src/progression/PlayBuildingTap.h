#pragma once
#include "engine/Component.h"

namespace qm {

// The farm's "play" building: a tap on it opens the level screen of the farm's "UI Root".
class PlayBuildingTap : public Component {
public:
    static constexpr const char* kLevelScreenOwner = "UI Root";
    void describe(Fields& f) override;
    void onTap() override;
};

} // namespace qm
