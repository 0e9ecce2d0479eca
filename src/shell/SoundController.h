#pragma once
#include <array>
#include <map>
#include <string>

#include "engine/Component.h"

namespace qm {

// The sound-effect player on "Engine/SoundController": every part of the game plays its short
// sounds through it, by event name. Two effect channels; an effect goes to channel 0, or to
// channel 1 when channel 0 is still playing, and never cuts another off. Nothing plays unless
// the in-memory effects setting is exactly 1.
class SoundController : public Component {
public:
    static SoundController* Static;

    // The named events; each is given its sound in the scene (by default the sound of the same name).
    static const std::array<const char*, 43> kEvents;

    void describe(Fields& f) override;
    void awake() override;
    void onDestroy() override;

    // Plays one effect: `sound` is a sound id of the asset table.
    void PlayRequiredSound(const std::string& sound);
    // The sound set for an event; empty when the event is unknown.
    const std::string& clip(const std::string& event) const;

    // Plays an event's sound through the one instance; logs and does nothing without it.
    static void play(const std::string& event);

    // The channel an effect goes to, given whether channel 0 is busy.
    static int channelFor(bool channel0Busy) { return channel0Busy ? 1 : 0; }

private:
    std::map<std::string, std::string> clips_;
    bool warnedNoAudio_ = false;
    bool warnedNoSettings_ = false;
};

} // namespace qm
