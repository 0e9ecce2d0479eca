/*
 * Renders sounds from the game's asset table into sample buffers and measures them, so the
 * synthesizer and the table's data are tested together. An entry is parsed into parameters,
 * rendered at one shared rate, then checked for length, loudness, peak and a quiet end. The
 * finished buffers are compared in pairs, which catches two names that sound alike. Smaller tests
 * cover note names, refusal messages, 16-bit conversion and the length lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/AssetDb.h"
#include "platform/desktop/SoundSynth.h"
#include "shell/SoundController.h"

using namespace qm;
using namespace qm::synth;
using nlohmann::json;

namespace {

constexpr int kRate = 22050;

const json& soundTable() {
    static AssetDb db;
    // A function-local static loads the assets once per process, and the returned reference stays
    // valid for every test. If loading failed, the expectation below fails again in each test that
    // asks for the table.
    static bool loaded = [] {
        std::string err;
        return db.load(QM_SOURCE_DIR "/assets", &err);
    }();
    EXPECT_TRUE(loaded);
    return db.soundTable();
}

float rms(const std::vector<float>& s) {
    double sum = 0;
    // Summing in double keeps precision over many thousands of samples. For {0.3, -0.4} the sum is
    // 0.25, the mean 0.125 and the result about 0.354.
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.f : float(std::sqrt(sum / double(s.size())));
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// How far apart two sounds are: the mean difference of their samples (the shorter padded with silence).
float distance(const std::vector<float>& a, const std::vector<float>& b) {
    // At least one buffer must hold samples, since n is the divisor. {0.5} against {0.5, 0.25}
    // gives (0 + 0.25) / 2 = 0.125, so a difference in length counts too.
    size_t n = std::max(a.size(), b.size());
    double d = 0;
    for (size_t i = 0; i < n; ++i) d += std::fabs((i < a.size() ? a[i] : 0.f) - (i < b.size() ? b[i] : 0.f));
    return float(d / double(n));
}

TEST(SoundSynth, EveryEventHasItsOwnAudibleUnclippedSound) {
    std::vector<std::pair<std::string, std::vector<float>>> rendered;
    for (const char* event : SoundController::kEvents) {
        SCOPED_TRACE(event);
        // This must stop the test, because operator[] on a const json needs the key to exist.
        ASSERT_TRUE(soundTable().contains(event));
        const json& def = soundTable()[event];
        ASSERT_EQ(def.value("kind", ""), "effect");
        std::string err;
        auto p = effectFromJson(def.value("synth", json()), &err);
        ASSERT_TRUE(p) << err;
        auto s = renderEffect(*p, kRate);
        // The tolerance of 0.01 s is about 220 samples at this rate.
        EXPECT_NEAR(double(s.size()) / kRate, p->duration, 0.01);
        EXPECT_LE(p->duration, 1.5f);  // short effects, not tunes
        EXPECT_GT(rms(s), 0.05f);
        EXPECT_LE(peak(s), 0.98f);
        EXPECT_LT(std::fabs(s.back()), 0.02f);  // fades out, no click at the end
        rendered.emplace_back(event, std::move(s));
    }
    // Starting j after i visits each pair once and keeps a sound from being compared with itself,
    // which would give 0.
    for (size_t i = 0; i < rendered.size(); ++i)
        for (size_t j = i + 1; j < rendered.size(); ++j)
            EXPECT_GT(distance(rendered[i].second, rendered[j].second), 0.02f)
                << rendered[i].first << " sounds like " << rendered[j].first;
}

TEST(SoundSynth, TheTunesLoopCleanlyAndDiffer) {
    std::vector<std::pair<std::string, std::vector<float>>> rendered;
    for (const char* name : {"storyMusic", "farmMusic", "marketMusic1", "marketMusic2", "marketMusic3", "titleSound"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(soundTable().contains(name));
        std::string err;
        auto t = tuneFromJson(soundTable()[name].value("tune", json()), &err);
        ASSERT_TRUE(t) << err;
        for (auto& v : t->voices) EXPECT_EQ(v.notes.size(), t->voices.front().notes.size());
        auto s = renderTune(*t, kRate);
        EXPECT_GT(tuneLength(*t), 1.5);
        EXPECT_NEAR(double(s.size()) / kRate, tuneLength(*t), 0.01);
        EXPECT_GT(rms(s), 0.05f);
        EXPECT_LE(peak(s), 0.98f);
        // The last and first samples are near silence, so the loop point does not click.
        EXPECT_LT(std::fabs(s.back()), 0.05f);
        EXPECT_LT(std::fabs(s.front()), 0.05f);
        rendered.emplace_back(name, std::move(s));
    }
    for (size_t i = 0; i < rendered.size(); ++i)
        for (size_t j = i + 1; j < rendered.size(); ++j)
            EXPECT_GT(distance(rendered[i].second, rendered[j].second), 0.02f)
                << rendered[i].first << " sounds like " << rendered[j].first;
}

TEST(SoundSynth, RenderingIsPure) {
    EffectParams p;
    // Noise is the wave where a generator carrying state from one call to the next would show,
    // since the second buffer would then differ.
    p.wave = Wave::Noise;
    p.duration = 0.1f;
    EXPECT_EQ(renderEffect(p, kRate), renderEffect(p, kRate));
}

TEST(SoundSynth, NoteNames) {
    struct Case {
        const char* name;
        // Octave n starts at 12 * (n + 1): F#3 is 48 + 6 = 54 and Bb5 is 72 + 10 = 82. No value
        // means the name is refused, which is different from a rest or a hold.
        std::optional<int> midi;
    } cases[] = {{"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb5", 82}, {"C0", 12}, {".", Voice::kRest},
                 {"-", Voice::kHold}, {"H4", std::nullopt}, {"C", std::nullopt}, {"C#", std::nullopt},
                 {"C44", std::nullopt}, {"c4", std::nullopt}};
    for (auto& c : cases) EXPECT_EQ(noteFromName(c.name), c.midi) << c.name;
    EXPECT_NEAR(midiToHz(69), 440.f, 1e-3);
    EXPECT_NEAR(midiToHz(81), 880.f, 1e-2);
}

TEST(SoundSynth, BadParametersAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    } effects[] = {{R"({"wave": "kazoo"})", "unknown wave"},
                   {R"({"notes": []})", "notes"},
                   {R"({"notes": [440, -3]})", "not a frequency"},
                   {R"({"duration": 0})", "duration"},
                   {R"({"vibrato": [5]})", "vibrato"},
                   {R"([1, 2])", "not an object"}};
    for (auto& c : effects) {
        std::string err;
        EXPECT_FALSE(effectFromJson(json::parse(c.json), &err)) << c.json;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.json << ": " << err;
    }
    struct Case2 {
        const char* json;
        const char* reason;
    } tunes[] = {{R"({"voices": []})", "voices"},
                 {R"({"voices": [{"notes": "C4 Q9"}]})", "not a note: Q9"},
                 {R"({"bpm": 0, "voices": [{"notes": "C4"}]})", "bpm"},
                 {R"({"voices": [{"notes": "| |"}]})", "no notes"}};
    for (auto& c : tunes) {
        std::string err;
        EXPECT_FALSE(tuneFromJson(json::parse(c.json), &err)) << c.json;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.json << ": " << err;
    }
}

TEST(SoundSynth, PcmCopiesToEveryChannelAndClampsOutOfRangeInput) {
    // Four samples on two channels make eight values. 0.5 * 32767 = 16383.5 rounds to 16384, -1
    // maps to -32767 rather than -32768, and 2 is clamped to full scale.
    auto pcm = toPcm16({0.f, 0.5f, -1.f, 2.f}, 2);
    std::vector<int16_t> want = {0, 0, 16384, 16384, -32767, -32767, 32767, 32767};
    EXPECT_EQ(pcm, want);
}

TEST(SoundSynth, EffectLengthsComeFromTheTable) {
    auto lengths = effectLengths(soundTable());
    EXPECT_EQ(lengths.size(), SoundController::kEvents.size());
    EXPECT_NEAR(lengths.at("uibuttonClickSound"), soundTable()["uibuttonClickSound"]["synth"]["duration"].get<double>(),
                1e-6);
    // The table holds tunes as well, and those must not be listed among the effects.
    EXPECT_FALSE(lengths.count("farmMusic"));
}

} // namespace
