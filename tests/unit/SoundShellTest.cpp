/*
 * Checks the shell's sound, its settings panel and the drawing order of its texts and particles.
 * Effects go through SoundController, which looks at the effects setting in the AlStateKey mirror
 * and picks one of two output channels; music goes through changeRandomBGSOUND and is listed with
 * a "muted:" prefix when it starts muted. Most tests boot the game, clear the list of played
 * sounds, act, and then read the list or the state of the output. The two settings differ: effects
 * play only at exactly 1, while music is on at any value but 0.
 */
#include "ShellFixture.h"
#include "farm/Farm_UIHandling.h"
#include "shell/SoundController.h"
#include "shell/changeRandomBGSOUND.h"
#include "shell/particlesortingorder.h"
#include "shell/text_layer.h"
#include "state/AlStateKey.h"

using namespace qm;

namespace {

// An output whose channels are busy when the test says so; records which channel each effect took.
class ScriptedAudio : public AudioOut {
public:
    // Set by the test and left alone by playEffect(), so each case decides by itself which
    // channels look busy.
    bool busy[2] = {false, false};
    std::vector<std::pair<int, std::string>> effects;
    void playEffect(int channel, const std::string& event) override { effects.emplace_back(channel, event); }
    bool channelBusy(int channel) const override { return busy[channel]; }
    void playMusic(const std::string&, bool) override {}
    void setMusicMuted(bool) override {}
    bool musicMuted() const override { return false; }
    std::string currentMusic() const override { return {}; }
};

class SoundShellTest : public ShellFixture {};

TEST_F(SoundShellTest, AnEffectTakesChannelZeroElseChannelOneAndNeverCutsIn) {
    store.setText("privacyPolicy", "true");
    boot();
    ScriptedAudio out;
    // Provided after boot, so that the effects played from here on land in this output.
    eng->provide<AudioOut>(&out);
    ASSERT_NE(SoundController::Static, nullptr);
    struct Case {
        bool busy0, busy1;
        // Channel 0 is preferred whenever it is free, even if 1 is busy. With both busy the effect
        // is still handed over, to channel 1.
        int channel;
    } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 1}};
    for (auto& c : cases) {
        out.busy[0] = c.busy0;
        out.busy[1] = c.busy1;
        out.effects.clear();
        SoundController::play("errorSound");
        ASSERT_EQ(out.effects.size(), 1u);
        EXPECT_EQ(out.effects[0].first, c.channel) << c.busy0 << c.busy1;
        EXPECT_EQ(out.effects[0].second, "errorSound");
    }
}

TEST_F(SoundShellTest, EffectsPlayOnlyWhenTheEffectsSettingIsExactlyOne) {
    store.setText("privacyPolicy", "true");
    boot();
    struct Case {
        int isSfx;
        bool plays;
    } cases[] = {{1, true}, {0, false}, {7, false}, {-1, false}};
    // The value goes straight into the mirror and not into the store, which shows that play() goes
    // by the mirror.
    for (auto& c : cases) {
        AlStateKey::instance->isSfx = c.isSfx;
        played.clear();
        // What the output has recorded is emptied together with the fixture's list, so that a
        // sound from the boot or the previous case is not counted.
        audio.takePlayed();
        SoundController::play("coinCollectSound");
        run(Engine::kTick);
        EXPECT_EQ(count("coinCollectSound"), c.plays ? 1 : 0) << "isSfx " << c.isSfx;
    }
}

TEST_F(SoundShellTest, TwoQuickEffectsUseBothChannelsOfTheSilentOutput) {
    store.setText("privacyPolicy", "true");
    boot();
    // No time passes between the two effects, so the first still holds channel 0 when the second
    // one asks.
    SoundController::play("errorSound");
    EXPECT_TRUE(audio.channelBusy(0));
    EXPECT_FALSE(audio.channelBusy(1));
    SoundController::play("cropTap");
    EXPECT_TRUE(audio.channelBusy(1));
}

TEST_F(SoundShellTest, UnknownEventsAndAMissingPlayerAreLogged) {
    // The capture is in place before boot because the first message can only come while no player
    // exists.
    LogCapture log;
    SoundController::play("errorSound");  // no engine at all yet
    EXPECT_TRUE(log.contains("no SoundController to play errorSound"));
    store.setText("privacyPolicy", "true");
    boot();
    SoundController::play("fanfareSound");
    EXPECT_TRUE(log.contains("unknown sound event fanfareSound"));
}

TEST_F(SoundShellTest, MusicSwitchesBetweenStoryFarmAndMarketTracks) {
    store.setText("privacyPolicy", "true");
    boot();
    auto* bg = changeRandomBGSOUND::find(*eng);
    ASSERT_NE(bg, nullptr);
    bg->storySound();
    EXPECT_EQ(audio.currentMusic(), "storyMusic");
    bg->playHomeSound();
    EXPECT_EQ(audio.currentMusic(), "farmMusic");
    std::set<std::string> market;
    // The market track is picked at random. If the three are equally likely, 40 picks miss one of
    // them about three times in ten million runs, and the set comparison also fails on a track
    // that does not belong.
    for (int i = 0; i < 40; ++i) {
        bg->playBgSound_after();
        market.insert(audio.currentMusic());
    }
    EXPECT_EQ(market, (std::set<std::string>{"marketMusic1", "marketMusic2", "marketMusic3"}));
}

TEST_F(SoundShellTest, TheMusicPlayerStartsMutedOnlyWhenMusicIsZero) {
    struct Case {
        const char* stored;  // "" = missing, "text" = a text value
        // Used only by the "int" cases. Text under isSound counts like a missing key: the music
        // stays on.
        int value;
        bool muted;
    } cases[] = {{"", 0, false}, {"int", 1, false}, {"int", 0, true}, {"int", 7, false}, {"int", -1, false},
                 {"text", 0, false}};
    for (auto& c : cases) {
        // This also wipes the privacy answer, which is why it is stored again before the boot.
        store.deleteAll();
        store.setText("privacyPolicy", "true");
        if (std::string(c.stored) == "int") store.setInt("isSound", c.value);
        if (std::string(c.stored) == "text") store.setText("isSound", "off");
        // The output is the same one for all cases, so the mute left by the case with 0 has to be
        // lifted before the next boot.
        audio.setMusicMuted(false);
        boot();
        run(Engine::kTick);
        EXPECT_EQ(audio.musicMuted(), c.muted) << c.stored << " " << c.value;
    }
}

// A tap turns any value but 0 into 0, and 0 into 1, so 7 and -1 both read ON first and are stored
// as 0 after.
TEST_F(SoundShellTest, SettingsLabelsAndTogglesTreatAnythingButZeroAsOn) {
    struct Case {
        const char* key;
        const char* button;
        int stored;
        const char* shownBefore;  // "" where the panel does not refresh the label
        int storedAfter;
        const char* shownAfter;
    } cases[] = {
        {"isSound", "musicBtn", 1, "ON", 0, "OFF"},  {"isSound", "musicBtn", 0, "OFF", 1, "ON"},
        {"isSound", "musicBtn", 7, "ON", 0, "OFF"},  {"isSound", "musicBtn", -1, "ON", 0, "OFF"},
        {"isSfx", "sfxBtn", 1, "ON", 0, "OFF"},      {"isSfx", "sfxBtn", 0, "OFF", 1, "ON"},
        {"isSfx", "sfxBtn", 7, "ON", 0, "OFF"},      {"isVibration", "vibeBtn", 1, "", 0, "OFF"},
        {"isVibration", "vibeBtn", 0, "", 1, "ON"},
    };
    for (auto& c : cases) {
        store.deleteAll();
        store.setInt(c.key, c.stored);
        // Stores the privacy answer and the finished tutorial again after the wipe, and leaves the
        // setting under test as it was written.
        openFarm();
        const std::string btn = std::string("UI Root/setting_panel/prompt/") + c.button;
        run(4);
        tap("UI Root/HUD/SettingPrompt");
        ASSERT_TRUE(shown("UI Root/setting_panel")) << c.key;
        if (*c.shownBefore) {
            EXPECT_EQ(text(btn + "/Label"), c.shownBefore) << c.key << " " << c.stored;
        }
        tap(btn);
        // The default of -99 tells a key that was never written from one stored as 0.
        EXPECT_EQ(store.getInt(c.key, -99), c.storedAfter) << c.key << " " << c.stored;
        EXPECT_EQ(text(btn + "/Label"), c.shownAfter) << c.key << " " << c.stored;
        // Each setting has its own field in the mirror, and it must follow the store at once,
        // without another boot.
        int mirror = std::string(c.key) == "isSound" ? AlStateKey::instance->isSound
                     : std::string(c.key) == "isSfx" ? AlStateKey::instance->isSfx
                                                     : AlStateKey::instance->isVibration;
        EXPECT_EQ(mirror, c.storedAfter) << c.key;
        if (std::string(c.key) == "isSound") {
            EXPECT_EQ(audio.musicMuted(), c.storedAfter == 0);
        }
    }
}

TEST_F(SoundShellTest, WithEffectsOffNoEffectPlaysNotEvenTheSettingsClicks) {
    // Stored before the boot, so that effects are off from the first sound onwards.
    store.setInt("isSfx", 0);
    openFarm();
    run(4);
    tap("UI Root/HUD/SettingPrompt");
    tap("UI Root/setting_panel/prompt/musicBtn");
    tap("UI Root/setting_panel/prompt/vibeBtn");
    tap("UI Root/setting_panel/prompt/crossBtn");
    run(1);
    // rfind with position 0 tests for a prefix. Only the two tunes and entries that begin with
    // "muted:" may be in the list; anything else is an effect that got through.
    for (auto& p : played) EXPECT_TRUE(p == "titleSound" || p == "farmMusic" || p.rfind("muted:", 0) == 0) << p;
    // Turning effects off leaves the music alone: the farm tune was heard once.
    EXPECT_EQ(count("farmMusic"), 1);
    // Switching effects back on is itself heard.
    tap("UI Root/HUD/SettingPrompt");
    tap("UI Root/setting_panel/prompt/sfxBtn");
    // The tap that reopened the panel came while effects were still off, so the one click is the
    // switch's own. It must therefore play after the setting has changed.
    EXPECT_EQ(count("uibuttonClickSound"), 1);
}

TEST_F(SoundShellTest, MusicOffMutesAtOnceAndTheNextTrackStartsMuted) {
    openFarm();  // past the tutorial: no story, the farm tune plays on arrival
    EXPECT_FALSE(shown("UI Root/storyPanel"));
    EXPECT_EQ(audio.currentMusic(), "farmMusic");
    run(4);
    tap("UI Root/HUD/SettingPrompt");
    tap("UI Root/setting_panel/prompt/musicBtn");
    EXPECT_TRUE(audio.musicMuted());
    // The list is cleared after the mute, so the next entry can only be the track started here.
    played.clear();
    changeRandomBGSOUND::find(*eng)->playBgSound_after();
    run(Engine::kTick);
    ASSERT_EQ(played.size(), 1u);
    // Which of the market tracks comes is random, so just the start of the name is compared.
    EXPECT_EQ(played[0].rfind("muted:marketMusic", 0), 0u) << played[0];
    // Back on: the running track is heard again.
    tap("UI Root/setting_panel/prompt/musicBtn");
    run(Engine::kTick);
    EXPECT_FALSE(audio.musicMuted());
    // The same track is now listed under its plain name, without the prefix.
    EXPECT_EQ(count(audio.currentMusic()), 1) << audio.currentMusic();
}

TEST_F(SoundShellTest, SettingsPanelStaysShutDuringTheFarmTutorialAndClosesByItsCross) {
    openFarm();
    run(4);
    // The flag is changed while the farm is running: the settings button reads it at the tap, not
    // when the scene starts.
    store.setInt("isTutorialActive", 1);
    tap("UI Root/HUD/SettingPrompt");
    EXPECT_FALSE(shown("UI Root/setting_panel"));
    EXPECT_EQ(count("promptInSound"), 0);
    store.setInt("isTutorialActive", 0);
    tap("UI Root/HUD/SettingPrompt");
    EXPECT_TRUE(shown("UI Root/setting_panel"));
    EXPECT_EQ(count("promptInSound"), 1);
    tap("UI Root/setting_panel/prompt/crossBtn");
    EXPECT_EQ(count("promptOutSound"), 1);
    EXPECT_TRUE(shown("UI Root/setting_panel"));  // still playing its closing animation
    // The panel stays visible while it closes and is gone within 0.6 s.
    run(0.6);
    EXPECT_FALSE(shown("UI Root/setting_panel"));
    ASSERT_NE(Farm_UIHandling::FUM, nullptr);
    // The hub keeps hold of the panel that was closed last by its cross.
    EXPECT_EQ(Farm_UIHandling::FUM->crossedPrompt, eng->find("UI Root/setting_panel"));
}

TEST_F(SoundShellTest, TheStoryStartRunsTheFarmLoadingBarThenClosesBothPanels) {
    store.setText("privacyPolicy", "true");  // a new player: the tutorial at its first step
    boot();
    run(6);
    ASSERT_EQ(eng->sceneName(), "home");
    Node* bar = eng->find("UI Root/loadingScreen_panel/bar/barFill");
    ASSERT_NE(bar, nullptr);
    // Without the reset the bar would still stand near 0.7, far above the 0.1 checked after the
    // tap.
    bar->setFill(0.7f);  // left over from an earlier load: the story resets it
    tap("UI Root/storyPanel/card/startGame");
    EXPECT_TRUE(shown("UI Root/loadingScreen_panel"));
    EXPECT_LT(bar->sprite->fill, 0.1f);
    // The tip may be any one of the list, so the test asks only whether the text shown belongs to
    // it.
    std::set<std::string> tips(AlStateKey::loadingTips.begin(), AlStateKey::loadingTips.end());
    EXPECT_TRUE(tips.count(text("UI Root/loadingScreen_panel/text")));
    run(3.4);
    EXPECT_TRUE(shown("UI Root/storyPanel"));
    // 3.4 s after the tap the story panel is still there and at 3.6 s both panels are gone, which
    // puts the end of the loading between the two.
    run(0.2);
    EXPECT_FALSE(shown("UI Root/storyPanel"));
    EXPECT_FALSE(shown("UI Root/loadingScreen_panel"));
}

TEST_F(SoundShellTest, TextsDrawJustAboveTheirSpriteAndParticlesAtOrderOne) {
    // A bare engine with no scene loaded is enough here, but the shell's components must be
    // registered before addComponent() can make them by name.
    eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
    registerShellComponents(eng->registry());
    Node* withSprite = eng->createNode("card");
    withSprite->sprite.emplace();
    withSprite->order = 3;
    Node* plain = eng->createNode("plain");
    struct Case {
        Node* parent;
        nlohmann::json fields;
        const char* layer;
        int order;
    } cases[] = {{withSprite, nlohmann::json::object(), "Default", 4},
                 {plain, nlohmann::json::object(), "Default", 5},
                 {plain, {{"SortingLayerName", "UI"}, {"SortingOrder", 9}}, "UI", 9}};
    // A text goes one above its parent's sprite: 3 + 1 = 4. Under a parent without a sprite it
    // gets 5, and layer and order given in the fields are taken as they stand.
    for (auto& c : cases) {
        Node* t = eng->createNode("text", c.parent);
        auto* tl = static_cast<text_layer*>(eng->addComponent(t, "text_layer", c.fields));
        EXPECT_EQ(t->layer, c.layer);
        EXPECT_EQ(t->order, c.order);
        // Set to a wrong value first, so that resetLayer() has to work the order out again.
        t->order = 0;
        tl->resetLayer();
        EXPECT_EQ(t->order, c.order);
    }
    withSprite->order = 10;
    // The first child is the text made in the first case. Its parent has moved to order 10, so the
    // reset gives 11, this time called by the operation's name.
    Node* t = withSprite->children().front().get();
    t->get<text_layer>()->callOp("resetLayer");
    EXPECT_EQ(t->order, 11);

    Node* fx = eng->createNode("sparkles");
    eng->addComponent(fx, "particlesortingorder");
    EXPECT_EQ(fx->order, 1);
}

TEST_F(SoundShellTest, TheShellScenesValidate) {
    boot();
    for (const char* scene : {"start", "home"}) {
        // An empty list means the scene is sound; on failure the first problem is printed with the
        // scene's name.
        auto problems = eng->validateScene(scene);
        EXPECT_TRUE(problems.empty()) << scene << ": " << (problems.empty() ? "" : problems.front());
    }
}

} // namespace
