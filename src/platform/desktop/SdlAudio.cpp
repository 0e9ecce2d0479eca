#include "platform/desktop/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "engine/AssetDb.h"
#include "engine/Log.h"
#include "platform/desktop/SoundSynth.h"

namespace qm {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 1;
constexpr int kChunkSize = 1024;
// Mixer channels: 0 is effect channel 0, 1..kPool are effect channel 1, then the music.
constexpr int kPool = 6;
constexpr int kMusicChannel = kPool + 1;
constexpr int kMixChannels = kPool + 2;
constexpr int kPoolTag = 1;
constexpr int kMusicVolume = MIX_MAX_VOLUME * 3 / 4;

// libasound prints its own complaints on stderr (a machine without a sound card gets a screenful);
// they go to the debug log instead. SDL opens the same library, so the handler reaches its calls.
void alsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    logDebug(std::string("alsa: ") + text + " (" + (function ? function : "?") + ", " + (file ? file : "?") + ":" +
             std::to_string(line) + (err ? ", " + std::string(snd_strerror(err)) : std::string()) + ")");
}
} // namespace

std::unique_ptr<AudioOut> SdlAudio::open(const AssetDb& assets, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<AudioOut> {
        if (error) *error = why;
        return nullptr;
    };
    snd_lib_error_set_handler(alsaToLog);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio: ") + SDL_GetError());
    // No format changes allowed: SDL converts, so the synthesised PCM always matches the device.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, kChunkSize, nullptr, 0) != 0) {
        // The subsystem stays up: shutting it down again stalls the start, and SDL_Quit ends it.
        return fail(std::string("no audio device: ") + Mix_GetError());
    }
    Mix_AllocateChannels(kMixChannels);
    Mix_GroupChannels(1, kPool, kPoolTag);
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    SdlAudio* raw = audio.get();
    audio->worker_ = std::thread([raw, table = assets.soundTable()] { raw->synthesise(table, kRate, kChannels); });
    return audio;
}

SdlAudio::~SdlAudio() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    Mix_HaltChannel(-1);
    for (auto& [name, s] : sounds_)
        if (s.chunk) Mix_FreeChunk(s.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The worker: pure synthesis, nothing of SDL's. Effects go first, as a tap needs them soonest.
void SdlAudio::synthesise(nlohmann::json table, int rate, int channels) {
    for (bool effects : {true, false}) {
        for (auto& [name, def] : table.items()) {
            if (stop_) return;
            bool isEffect = !def.contains("tune");
            if (isEffect != effects) continue;
            Made m{name, {}, {}};
            std::vector<float> mono;
            if (def.contains("synth")) {
                auto p = synth::effectFromJson(def["synth"], &m.why);
                if (p) mono = synth::renderEffect(*p, rate);
            } else if (def.contains("tune")) {
                auto t = synth::tuneFromJson(def["tune"], &m.why);
                if (t) mono = synth::renderTune(*t, rate);
            } else {
                m.why = "no synth or tune parameters";
            }
            if (!mono.empty()) m.pcm = synth::toPcm16(mono, channels);
            std::lock_guard<std::mutex> lock(mu_);
            made_.push_back(std::move(m));
        }
        std::lock_guard<std::mutex> lock(mu_);
        (effects ? effectsMade_ : allMade_) = true;
        cv_.notify_all();
    }
}

void SdlAudio::install() {
    std::vector<Made> ready;
    bool all = false;
    {
        std::lock_guard<std::mutex> lock(mu_);
        ready.swap(made_);
        all = allMade_;
    }
    for (Made& m : ready) {
        if (m.pcm.empty()) {
            // One bad entry costs only its own sound.
            logWarn("sound " + m.name + " not made: " + m.why);
            continue;
        }
        Sound& s = sounds_[m.name];
        s.pcm = std::move(m.pcm);
        s.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s.pcm.data()), Uint32(s.pcm.size() * sizeof(int16_t)));
        if (!s.chunk) logWarn("sound " + m.name + ": " + Mix_GetError());
    }
    if (musicWaiting_)
        if (Mix_Chunk* chunk = chunkFor(music_)) startMusic(chunk);
    if (all && !reported_) {
        reported_ = true;
        if (musicWaiting_) {
            musicWaiting_ = false;
            logWarn("no sound for music " + music_);
        }
        logInfo("audio: " + std::to_string(sounds_.size()) + " sounds synthesised");
    }
}

void SdlAudio::advance(double) { install(); }

Mix_Chunk* SdlAudio::chunkFor(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second.chunk;
}

void SdlAudio::playEffect(int channel, const std::string& event) {
    if (channel < 0 || channel > 1) return;
    recordPlayed(event);
    install();
    Mix_Chunk* chunk = chunkFor(event);
    if (!chunk) {
        // Asked for in the first moments: the effects come first and take little time.
        std::unique_lock<std::mutex> lock(mu_);
        bool made = cv_.wait_for(lock, std::chrono::seconds(2), [this] { return effectsMade_; });
        lock.unlock();
        if (made) install();
        chunk = chunkFor(event);
    }
    if (!chunk) {
        logWarn("no sound for effect " + event);
        return;
    }
    int mixer = 0;
    if (channel == 1) {
        mixer = Mix_GroupAvailable(kPoolTag);
        if (mixer < 0) {
            logDebug("effect " + event + " dropped: every channel is busy");
            return;
        }
    }
    Mix_PlayChannel(mixer, chunk, 0);
}

bool SdlAudio::channelBusy(int channel) const {
    if (channel == 0) return Mix_Playing(0) != 0;
    if (channel == 1) return Mix_GroupNewer(kPoolTag) >= 0;
    return false;
}

void SdlAudio::playMusic(const std::string& track, bool loop) {
    music_ = track;
    // A muted track still starts, so unmuting brings it in where it has got to.
    recordPlayed(muted_ ? "muted:" + track : track);
    Mix_HaltChannel(kMusicChannel);
    loop_ = loop;
    musicWaiting_ = false;
    install();
    if (Mix_Chunk* chunk = chunkFor(track)) startMusic(chunk);
    else if (reported_) logWarn("no sound for music " + track);
    else musicWaiting_ = true;  // still being made: it starts from advance()
}

void SdlAudio::startMusic(Mix_Chunk* chunk) {
    musicWaiting_ = false;
    Mix_Volume(kMusicChannel, muted_ ? 0 : kMusicVolume);
    Mix_PlayChannel(kMusicChannel, chunk, loop_ ? -1 : 0);
}

void SdlAudio::setMusicMuted(bool muted) {
    if (muted_ && !muted && !music_.empty() && (Mix_Playing(kMusicChannel) || musicWaiting_)) recordPlayed(music_);
    muted_ = muted;
    Mix_Volume(kMusicChannel, muted ? 0 : kMusicVolume);
}

} // namespace qm
