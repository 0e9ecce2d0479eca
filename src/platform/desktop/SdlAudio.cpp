#include "platform/desktop/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

#include "engine/AssetDb.h"
#include "engine/Log.h"
#include "platform/desktop/SoundSynth.h"

namespace qm {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;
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
        std::string why = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    Mix_AllocateChannels(kMixChannels);
    Mix_GroupChannels(1, kPool, kPoolTag);
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    std::string why;
    if (!audio->build(assets, kRate, kChannels, &why)) return fail(why);  // the destructor closes the device
    return audio;
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    for (auto& [name, s] : sounds_)
        if (s.chunk) Mix_FreeChunk(s.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::build(const AssetDb& assets, int rate, int channels, std::string* error) {
    for (auto& [name, def] : assets.soundTable().items()) {
        std::string why;
        std::vector<float> mono;
        if (def.contains("synth")) {
            auto p = synth::effectFromJson(def["synth"], &why);
            if (p) mono = synth::renderEffect(*p, rate);
        } else if (def.contains("tune")) {
            auto t = synth::tuneFromJson(def["tune"], &why);
            if (t) mono = synth::renderTune(*t, rate);
        } else {
            why = "no synth or tune parameters";
        }
        if (mono.empty()) {
            // One bad entry costs only its own sound.
            logWarn("sound " + name + " not made: " + why);
            continue;
        }
        Sound& s = sounds_[name];
        s.pcm = synth::toPcm16(mono, channels);
        s.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s.pcm.data()), Uint32(s.pcm.size() * sizeof(int16_t)));
        if (!s.chunk) {
            if (error) *error = "sound " + name + ": " + Mix_GetError();
            return false;
        }
    }
    logInfo("audio: " + std::to_string(sounds_.size()) + " sounds synthesised");
    return true;
}

Mix_Chunk* SdlAudio::chunkFor(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second.chunk;
}

void SdlAudio::playEffect(int channel, const std::string& event) {
    if (channel < 0 || channel > 1) return;
    recordPlayed(event);
    Mix_Chunk* chunk = chunkFor(event);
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
    Mix_Chunk* chunk = chunkFor(track);
    if (!chunk) {
        logWarn("no sound for music " + track);
        return;
    }
    Mix_Volume(kMusicChannel, muted_ ? 0 : kMusicVolume);
    Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0);
}

void SdlAudio::setMusicMuted(bool muted) {
    if (muted_ && !muted && !music_.empty() && Mix_Playing(kMusicChannel)) recordPlayed(music_);
    muted_ = muted;
    Mix_Volume(kMusicChannel, muted ? 0 : kMusicVolume);
}

} // namespace qm
