#include "platform/fake/SilentAudio.h"

namespace qm {

static constexpr double kDefaultEffectLength = 0.35;

void SilentAudio::playEffect(int channel, const std::string& event) {
    if (channel < 0 || channel > 1) return;
    auto it = lengths_.find(event);
    busy_[channel] = it == lengths_.end() ? kDefaultEffectLength : it->second;
    recordPlayed(event);
}

bool SilentAudio::channelBusy(int channel) const { return channel >= 0 && channel <= 1 && busy_[channel] > 0; }

void SilentAudio::playMusic(const std::string& track, bool) {
    music_ = track;
    // A track that starts muted is not heard: it is logged apart, as a device output does.
    recordPlayed(muted_ ? "muted:" + track : track);
}

void SilentAudio::setMusicMuted(bool muted) {
    if (muted_ && !muted && !music_.empty()) recordPlayed(music_);
    muted_ = muted;
}

void SilentAudio::advance(double seconds) {
    for (double& b : busy_) b = b > seconds ? b - seconds : 0;
}

} // namespace qm
