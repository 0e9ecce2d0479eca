#pragma once
#include <map>
#include <string>

#include "platform/AudioOut.h"

namespace qm {

// No sound device (headless, CI): nothing is heard, but every effect keeps its channel busy
// for its length, so the two-channel rules behave exactly as with a device. Music that starts
// while muted is logged as "muted:" + track, and the track is logged again when unmuted.
class SilentAudio : public AudioOut {
public:
    explicit SilentAudio(std::map<std::string, double> lengths = {}) : lengths_(std::move(lengths)) {}
    void playEffect(int channel, const std::string& event) override;
    bool channelBusy(int channel) const override;
    void playMusic(const std::string& track, bool loop) override;
    void setMusicMuted(bool muted) override;
    bool musicMuted() const override { return muted_; }
    std::string currentMusic() const override { return music_; }
    void advance(double seconds) override;

private:
    std::map<std::string, double> lengths_;
    double busy_[2] = {0, 0};
    std::string music_;
    bool muted_ = false;
};

} // namespace qm
