#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qm::synth {

// The game's sounds are made here, not loaded: short enveloped tones and noise bursts for the
// effects, small step-sequenced chiptunes for the music. Everything is a pure function of its
// parameters (the noise generator is seeded), so the same table always gives the same samples.

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One effect: the notes play in turn, each sliding from its pitch to pitch * slide.
struct EffectParams {
    Wave wave = Wave::Sine;
    std::vector<float> notes{440.f};  // Hz
    float slide = 1.f;
    float duration = 0.2f;            // seconds, all notes together
    float attack = 0.005f;            // seconds
    float decay = 0.f;                // time constant of each note's fall, seconds; 0 = held
    float noise = 0.f;                // white noise mixed in, 0..1
    float tone = 1.f;                 // noise brightness: 1 raw, towards 0 darker
    float duty = 0.5f;                // square waves
    float vibratoRate = 0.f;          // Hz
    float vibratoDepth = 0.f;         // semitones
    float volume = 0.8f;              // peak, 0..1
};

// A tune: voices of equal length stepping together, `stepsPerBeat` steps a beat.
// Voice notes: MIDI numbers, kRest for silence, kHold to extend the note before.
struct Voice {
    static constexpr int kRest = -1;
    static constexpr int kHold = -2;
    Wave wave = Wave::Square;
    std::vector<int> notes;
    float volume = 0.5f;
    float duty = 0.5f;
    float decay = 0.f;  // seconds; 0 = held to the end of the note
};

struct TuneParams {
    float bpm = 120.f;
    int stepsPerBeat = 2;
    std::vector<Voice> voices;
    float volume = 0.7f;  // peak of the mix
};

// Reading the parameter objects of assets/sounds.json ("synth" for effects, "tune" for music).
std::optional<EffectParams> effectFromJson(const nlohmann::json& j, std::string* error);
std::optional<TuneParams> tuneFromJson(const nlohmann::json& j, std::string* error);
// "C4", "F#3", "Bb5" -> MIDI number (C4 = 60); "." -> kRest, "-" -> kHold; nullopt otherwise.
std::optional<int> noteFromName(const std::string& name);
float midiToHz(int midi);

// Mono samples in [-1, 1].
std::vector<float> renderEffect(const EffectParams& p, int sampleRate);
std::vector<float> renderTune(const TuneParams& p, int sampleRate);
double tuneLength(const TuneParams& p);

// Interleaved 16-bit PCM, the mono signal copied to every channel.
std::vector<int16_t> toPcm16(const std::vector<float>& mono, int channels);

// Seconds each effect of a sound table lasts (what a silent output keeps a channel busy for).
std::map<std::string, double> effectLengths(const nlohmann::json& soundTable);

} // namespace qm::synth
