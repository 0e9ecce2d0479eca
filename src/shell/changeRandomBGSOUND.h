#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

class AudioOut;

// The background-music player on "Engine/SoundController/BG": switches between the story, farm
// and market tracks. It mutes itself at start when music is switched off and keeps running
// muted; only the settings button unmutes it.
class changeRandomBGSOUND : public Component {
public:
    static constexpr const char* kPath = "Engine/SoundController/BG";
    // The run's music player, or null (every caller checks, as the player may not exist).
    static changeRandomBGSOUND* find(Engine& engine);

    std::vector<std::string> bgMusics;   // the first is the farm tune
    std::vector<std::string> innerMusic; // market tunes
    std::string storysound;
    bool loop = true;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void start() override;

    void storySound();
    void playHomeSound();
    void playBgSound_after();
    void mute();
    void unmute();

private:
    void play(const std::string& track, const char* what);
    AudioOut* out();
};

} // namespace qm
