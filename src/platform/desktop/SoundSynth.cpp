/*
 * Turns sound descriptions in JSON into samples. The two FromJson readers check an object and fill
 * a parameter struct, or give nullopt and a reason. The renderers compute the struct into mono
 * floats, sample by sample: a running phase feeds the oscillator, an envelope shapes each note,
 * and a last pass scales the whole buffer to the wanted peak. toPcm16 then makes device samples of
 * the result. Phase and noise state live inside one render call, so renders don't affect each
 * other.
 */
#include "platform/desktop/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

namespace qm::synth {

using nlohmann::json;

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
// Every note fades out over its last few milliseconds so that nothing clicks.
constexpr float kRelease = 0.008f;
constexpr float kTuneAttack = 0.005f;
constexpr float kTuneRelease = 0.015f;
constexpr float kDrumLength = 0.06f;

std::optional<Wave> waveFromName(const std::string& s) {
    if (s == "sine") return Wave::Sine;
    if (s == "square") return Wave::Square;
    if (s == "triangle") return Wave::Triangle;
    if (s == "saw") return Wave::Saw;
    if (s == "noise") return Wave::Noise;
    return std::nullopt;
}

float frac(double x) { return float(x - std::floor(x)); }

// The phase counts cycles, not radians, and just its fraction matters. The triangle runs from -1
// at 0 up to 1 at 0.5 and back. Noise gives 0 here because the renderers take it from the Noise
// struct, which needs state.
float oscillator(Wave w, double phase, float duty) {
    float f = frac(phase);
    switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * f);
    case Wave::Square: return f < duty ? 1.f : -1.f;
    case Wave::Triangle: return 1.f - 4.f * std::fabs(f - 0.5f);
    case Wave::Saw: return 2.f * f - 1.f;
    case Wave::Noise: return 0.f;
    }
    return 0.f;
}

// Seeded white noise with a one-pole low-pass for darker hisses.
struct Noise {
    uint32_t state = 0x9e3779b9u;
    float low = 0;
    float next(float tone) {
        // The unsigned product wraps modulo 2^32, which the generator relies on. The upper 24 bits
        // divided by 2^23 give 0 up to just below 2, so white lies in [-1, 1).
        state = state * 1664525u + 1013904223u;
        float white = float(state >> 8) / float(1u << 23) - 1.f;
        // The lower bound on tone matters: at 0 the filter would stay at its starting 0 and the
        // noise would be silent.
        low += std::clamp(tone, 0.01f, 1.f) * (white - low);
        return low;
    }
};

// Scales up as well as down, so the loudest sample lands on peakWanted, capped at 0.98. A silent
// buffer is left alone, since there is no peak to divide by.
void normalise(std::vector<float>& s, float peakWanted) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    float k = std::clamp(peakWanted, 0.f, 0.98f) / peak;
    for (float& v : s) v *= k;
}

// The three stages multiply, so a short note can be in attack and release at once. The release
// reaches 0 exactly at length: with length 0.2 and release 0.008, t = 0.196 gives a factor of 0.5.
float envelope(float t, float length, float attack, float decay, float release) {
    float e = attack > 0 ? std::min(1.f, t / attack) : 1.f;
    if (decay > 0) e *= std::exp(-t / decay);
    if (release > 0) e *= std::clamp((length - t) / release, 0.f, 1.f);
    return e;
}

// A missing key or a value that is not a number leaves the default in out and raises no error.
template <class T> void readNumber(const json& j, const char* key, T& out) {
    if (j.contains(key) && j[key].is_number()) out = j[key].get<T>();
}

} // namespace

float midiToHz(int midi) { return 440.f * std::pow(2.f, float(midi - 69) / 12.f); }

std::optional<int> noteFromName(const std::string& name) {
    if (name == ".") return Voice::kRest;
    if (name == "-") return Voice::kHold;
    if (name.size() < 2) return std::nullopt;
    // Semitones above C, because octave numbers change at C and not at A.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semis = base[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') semis += 1, ++i;
    else if (name[i] == 'b') semis -= 1, ++i;
    // Exactly one octave digit must remain, and the length test comes first so that "C#" is not
    // read past its end. "Bb5" gives (5 + 1) * 12 + 10 = 82. The lowest result is 11 for "Cb0", so
    // a pitch can't collide with the negative kRest and kHold.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
    int octave = name[i] - '0';
    return (octave + 1) * 12 + semis;
}

std::optional<EffectParams> effectFromJson(const json& j, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<EffectParams> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!j.is_object()) return fail("synth parameters are not an object");
    EffectParams p;
    if (j.contains("wave")) {
        auto w = j["wave"].is_string() ? waveFromName(j["wave"].get<std::string>()) : std::nullopt;
        if (!w) return fail("unknown wave " + j["wave"].dump());
        p.wave = *w;
    }
    if (j.contains("notes")) {
        if (!j["notes"].is_array() || j["notes"].empty()) return fail("notes must be a list of frequencies");
        // Drops the default 440 Hz note, which would otherwise play first.
        p.notes.clear();
        for (auto& n : j["notes"]) {
            if (!n.is_number() || n.get<float>() <= 0) return fail("a note is not a frequency: " + n.dump());
            p.notes.push_back(n.get<float>());
        }
    }
    readNumber(j, "slide", p.slide);
    readNumber(j, "duration", p.duration);
    readNumber(j, "attack", p.attack);
    readNumber(j, "decay", p.decay);
    readNumber(j, "noise", p.noise);
    readNumber(j, "tone", p.tone);
    readNumber(j, "duty", p.duty);
    readNumber(j, "volume", p.volume);
    if (j.contains("vibrato")) {
        const json& v = j["vibrato"];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return fail("vibrato must be [rate Hz, depth semitones]");
        p.vibratoRate = v[0].get<float>();
        p.vibratoDepth = v[1].get<float>();
    }
    // The upper limit also bounds the buffer renderEffect allocates.
    if (p.duration <= 0 || p.duration > 5) return fail("duration must be between 0 and 5 seconds");
    if (p.slide <= 0) return fail("slide must be positive");
    // Keeps both mixing weights in renderEffect, noise and 1 - noise, between 0 and 1.
    p.noise = std::clamp(p.noise, 0.f, 1.f);
    return p;
}

std::optional<TuneParams> tuneFromJson(const json& j, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<TuneParams> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!j.is_object()) return fail("tune is not an object");
    TuneParams t;
    readNumber(j, "bpm", t.bpm);
    readNumber(j, "stepsPerBeat", t.stepsPerBeat);
    readNumber(j, "volume", t.volume);
    // Both values are divisors in tuneLength and renderTune.
    if (t.bpm <= 0 || t.stepsPerBeat <= 0) return fail("bpm and stepsPerBeat must be positive");
    if (!j.contains("voices") || !j["voices"].is_array() || j["voices"].empty()) return fail("a tune needs voices");
    for (auto& vj : j["voices"]) {
        Voice v;
        if (!vj.is_object() || !vj.contains("notes") || !vj["notes"].is_string()) return fail("a voice needs a notes text");
        if (vj.contains("wave")) {
            auto w = vj["wave"].is_string() ? waveFromName(vj["wave"].get<std::string>()) : std::nullopt;
            if (!w) return fail("unknown wave " + vj["wave"].dump());
            v.wave = *w;
        }
        readNumber(vj, "volume", v.volume);
        readNumber(vj, "duty", v.duty);
        readNumber(vj, "decay", v.decay);
        std::istringstream words(vj["notes"].get<std::string>());
        std::string w;
        while (words >> w) {
            if (w == "|") continue;  // bar lines, for the reader
            if (v.wave == Wave::Noise && w == "x") {
                // The wave has to be read before the notes for this test. The 60 is a placeholder:
                // a noise voice ignores pitch, and the number just has to be non-negative to count
                // as a note.
                v.notes.push_back(60);
                continue;
            }
            auto n = noteFromName(w);
            if (!n) return fail("not a note: " + w);
            v.notes.push_back(*n);
        }
        if (v.notes.empty()) return fail("a voice has no notes");
        t.voices.push_back(std::move(v));
    }
    return t;
}

std::vector<float> renderEffect(const EffectParams& p, int sampleRate) {
    size_t total = size_t(std::max(1.0, std::round(double(p.duration) * sampleRate)));
    std::vector<float> out(total, 0.f);
    size_t count = std::max<size_t>(1, p.notes.size());
    // The notes share the samples equally and the last one takes the remainder: 1600 samples for
    // three notes give 533, 533 and 534. The min below keeps the leftover sample on the last note.
    size_t seg = std::max<size_t>(1, total / count);
    float segLen = float(seg) / float(sampleRate);
    Noise noise;
    double phase = 0;
    for (size_t i = 0; i < total; ++i) {
        size_t k = std::min(count - 1, i / seg);
        float t = float(i - k * seg) / float(sampleRate);
        float len = k == count - 1 ? float(total - k * seg) / float(sampleRate) : segLen;
        float f = p.notes.empty() ? 440.f : p.notes[k];
        // The slide is even in pitch, not in Hz: with slide 2, half way through the note the
        // factor is 2^0.5, about 1.41.
        f *= std::pow(p.slide, std::min(1.f, t / len));
        // Vibrato runs on the time since the effect began, so it does not restart with each note.
        if (p.vibratoDepth != 0)
            f *= std::pow(2.f, p.vibratoDepth / 12.f * std::sin(kTwoPi * p.vibratoRate * float(i) / float(sampleRate)));
        // Adding up the phase, rather than computing it from f * t, keeps the wave continuous
        // while the pitch moves.
        phase += double(f) / sampleRate;
        float n = (p.noise > 0 || p.wave == Wave::Noise) ? noise.next(p.tone) : 0.f;
        float s = p.wave == Wave::Noise ? n : oscillator(p.wave, phase, p.duty) * (1.f - p.noise) + n * p.noise;
        out[i] = s * envelope(t, len, p.attack, p.decay, kRelease);
    }
    normalise(out, p.volume);
    return out;
}

// The longest voice decides; shorter ones end in silence. 16 steps at 120 bpm and 2 steps a beat
// last 4 seconds.
double tuneLength(const TuneParams& p) {
    size_t steps = 0;
    for (auto& v : p.voices) steps = std::max(steps, v.notes.size());
    return double(steps) * 60.0 / p.bpm / p.stepsPerBeat;
}

std::vector<float> renderTune(const TuneParams& p, int sampleRate) {
    double stepLen = 60.0 / p.bpm / p.stepsPerBeat;
    size_t total = size_t(std::max(1.0, std::round(tuneLength(p) * sampleRate)));
    std::vector<float> mix(total, 0.f);
    for (auto& v : p.voices) {
        Noise noise;
        for (size_t s = 0; s < v.notes.size(); ++s) {
            int note = v.notes[s];
            // Skips rests and holds. The holds after a note are counted into it below, so "C4 - -
            // E4" gives C4 three steps; a hold with no note before it is silent.
            if (note < 0) continue;
            size_t steps = 1;
            while (s + steps < v.notes.size() && v.notes[s + steps] == Voice::kHold) ++steps;
            float len = float(steps * stepLen);
            if (v.wave == Wave::Noise) len = std::min(len, kDrumLength);
            // Computed from the step index, not by adding rounded lengths, so the voices don't
            // drift apart.
            size_t start = size_t(double(s) * stepLen * sampleRate);
            size_t n = size_t(len * float(sampleRate));
            float f = midiToHz(note);
            double phase = 0;
            for (size_t i = 0; i < n && start + i < total; ++i) {
                float t = float(i) / float(sampleRate);
                phase += double(f) / sampleRate;
                float x = v.wave == Wave::Noise ? noise.next(0.6f) : oscillator(v.wave, phase, v.duty);
                float decay = v.wave == Wave::Noise ? 0.02f : v.decay;
                // Sums may pass 1 until normalise scales the mix, so voice volumes set the balance
                // between voices, not the loudness.
                mix[start + i] += x * v.volume * envelope(t, len, kTuneAttack, decay, kTuneRelease);
            }
        }
    }
    normalise(mix, p.volume);
    return mix;
}

std::vector<int16_t> toPcm16(const std::vector<float>& mono, int channels) {
    channels = std::max(1, channels);
    std::vector<int16_t> out(mono.size() * size_t(channels));
    for (size_t i = 0; i < mono.size(); ++i) {
        // Clamping comes before the cast, which could not hold a larger value; 1 becomes 32767 and
        // -1 becomes -32767.
        auto v = int16_t(std::lround(std::clamp(mono[i], -1.f, 1.f) * 32767.f));
        for (int c = 0; c < channels; ++c) out[i * size_t(channels) + size_t(c)] = v;
    }
    return out;
}

std::map<std::string, double> effectLengths(const json& soundTable) {
    std::map<std::string, double> out;
    if (!soundTable.is_object()) return out;
    for (auto& [name, def] : soundTable.items()) {
        if (!def.is_object() || def.value("kind", "") != "effect" || !def.contains("synth")) continue;
        // An effect whose parameters are refused is left out of the map without a message.
        if (auto p = effectFromJson(def["synth"], nullptr)) out[name] = p->duration;
    }
    return out;
}

} // namespace qm::synth
