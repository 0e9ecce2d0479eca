#pragma once
#include <string>

#include "engine/Component.h"

namespace qm {

// Starts a track on the music output whenever its node is switched on (the title sound,
// "Engine/SoundController/titleSound"). It follows the music switch: a muted output stays muted.
class MusicOnEnable : public Component {
public:
    std::string track;
    bool loop = false;

    void describe(Fields& f) override;
    void onEnable() override;
};

} // namespace qm
