#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOut.h"

struct Mix_Chunk;

namespace qm {

class AssetDb;

// Real sound through SDL_mixer. The sounds of the asset table are synthesised on a thread of
// their own once the device opens, the effects first, so the game starts drawing meanwhile: an
// effect asked for before the effects are made waits for them, a tune starts once it is made.
// The device takes mono samples (the sounds are mono; SDL spreads them over the speakers), half
// the memory of stereo copies. Effect channel 0 is one mixer channel; effect channel 1 is a small pool, so that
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
    void advance(double seconds) override;

private:
    struct Sound {
        std::vector<int16_t> pcm;  // owned here; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    struct Made {
        std::string name, why;  // why: the reason when pcm is empty
        std::vector<int16_t> pcm;
    };
    SdlAudio() = default;
    void synthesise(nlohmann::json table, int rate, int channels);
    void install();  // on the game's thread: chunks for what the worker has made
    void startMusic(Mix_Chunk* chunk);
    Mix_Chunk* chunkFor(const std::string& name) const;

    std::map<std::string, Sound> sounds_;
    std::string music_;
    bool muted_ = false;
    bool musicWaiting_ = false;  // music_ is asked for and not made yet
    bool loop_ = false;
    bool reported_ = false;

    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Made> made_;  // guarded by mu_
    bool effectsMade_ = false, allMade_ = false;  // guarded by mu_
};

} // namespace qm
