#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioOut.h"

struct Mix_Chunk;

namespace qm {

class AssetDb;

// Real sound through SDL_mixer. Every sound of the asset table is synthesised once when the
// device opens. Effect channel 0 is one mixer channel; effect channel 1 is a small pool, so that
// effects arriving while both are busy layer instead of cutting each other off. Music has a
// mixer channel of its own, muted by volume so a muted track keeps running.
class SdlAudio : public AudioOut {
public:
    // Null (with the reason) when no audio device can be opened; the caller then uses SilentAudio.
    static std::unique_ptr<AudioOut> open(const AssetDb& assets, std::string* error);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void playEffect(int channel, const std::string& event) override;
    bool channelBusy(int channel) const override;
    void playMusic(const std::string& track, bool loop) override;
    void setMusicMuted(bool muted) override;
    bool musicMuted() const override { return muted_; }
    std::string currentMusic() const override { return music_; }

private:
    struct Sound {
        std::vector<int16_t> pcm;  // owned here; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    SdlAudio() = default;
    bool build(const AssetDb& assets, int rate, int channels, std::string* error);
    Mix_Chunk* chunkFor(const std::string& name) const;

    std::map<std::string, Sound> sounds_;
    std::string music_;
    bool muted_ = false;
};

} // namespace qm
