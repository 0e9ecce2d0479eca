#pragma once
#include <string>
#include <vector>

namespace qm {

// The sound device as the game sees it: two effect channels and one music player.
// Every implementation also keeps a log of what was started, which the script driver's
// "expect sound" reads.
class AudioOut {
public:
    virtual ~AudioOut() = default;
    virtual void playEffect(int channel, const std::string& event) = 0;
    virtual bool channelBusy(int channel) const = 0;
    virtual void playMusic(const std::string& track, bool loop) = 0;
    virtual void setMusicMuted(bool muted) = 0;
    virtual bool musicMuted() const = 0;
    virtual std::string currentMusic() const = 0;
    // Called once per tick with the real time that passed (silent outputs time their "sounds").
    virtual void advance(double /*seconds*/) {}

    // Everything played since the last call, then forgotten (effects by event name, music by track).
    std::vector<std::string> takePlayed() {
        auto out = std::move(played_);
        played_.clear();
        return out;
    }

protected:
    void recordPlayed(const std::string& what) { played_.push_back(what); }

private:
    std::vector<std::string> played_;
};

} // namespace qm
