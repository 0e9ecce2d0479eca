/*
 * Opens the SDL sound output with a driver chosen through SDL_AUDIODRIVER and checks effects,
 * muting and music that is asked for early. The variable must be set before open, as SDL reads it
 * when audio starts, and TearDown puts it back because it holds for the whole process.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <thread>
#include <cstdlib>

#include "engine/AssetDb.h"
#include "platform/desktop/SdlAudio.h"

using namespace qm;

namespace {

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(assets.load(QM_SOURCE_DIR "/assets", &err)) << err;
        const char* old = std::getenv("SDL_AUDIODRIVER");
        // Copied at once, since a later setenv may make the pointer from getenv invalid. The flag
        // below keeps an unset variable apart from an empty one.
        saved = old ? old : "";
        hadDriver = old != nullptr;
    }
    void TearDown() override {
        if (hadDriver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    AssetDb assets;
    std::string saved;
    bool hadDriver = false;
};

TEST_F(SdlAudioTest, NoDeviceMeansNullWithAReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string err;
    auto audio = SdlAudio::open(assets, &err);
    EXPECT_EQ(audio, nullptr);
    EXPECT_NE(err.find("audio"), std::string::npos) << err;
}

TEST_F(SdlAudioTest, PlaysEffectsOnTwoChannelsAndMutesMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string err;
    auto audio = SdlAudio::open(assets, &err);
    if (!audio) GTEST_SKIP() << "no dummy audio driver: " << err;
    audio->playEffect(0, "levelcompleteSound");
    EXPECT_TRUE(audio->channelBusy(0));
    EXPECT_FALSE(audio->channelBusy(1));
    audio->playEffect(1, "levelFailSound");
    EXPECT_TRUE(audio->channelBusy(1));
    audio->setMusicMuted(true);
    audio->playMusic("farmMusic", true);
    EXPECT_EQ(audio->currentMusic(), "farmMusic");
    EXPECT_TRUE(audio->musicMuted());
    audio->setMusicMuted(false);
    auto played = audio->takePlayed();
    // The tune is listed twice: with "muted:" when it is asked for in silence, and plainly when
    // lifting the mute starts it.
    std::vector<std::string> want = {"levelcompleteSound", "levelFailSound", "muted:farmMusic", "farmMusic"};
    EXPECT_EQ(played, want);
}

// The sounds are made on a thread of their own: a tune asked for before it exists starts by
// itself once made, and one the table lacks is only logged.
TEST_F(SdlAudioTest, MusicAskedForBeforeItIsMadeStartsOnceMade) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string err;
    auto audio = SdlAudio::open(assets, &err);
    if (!audio) GTEST_SKIP() << "no dummy audio driver: " << err;
    audio->playMusic("farmMusic", true);
    // The limit turns a tune that never starts into a failure instead of an endless loop.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // With -1 SDL_mixer counts the playing channels, so 0 means silence.
    while (Mix_Playing(-1) == 0 && std::chrono::steady_clock::now() < until) {
        audio->advance(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(Mix_Playing(-1), 0) << "the tune never started";
    audio->playMusic("noSuchTune", true);
    // Asking for an unknown tune still ends the one before, and its name becomes the current one.
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(audio->currentMusic(), "noSuchTune");
}

} // namespace
