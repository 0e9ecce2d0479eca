/*
 * Checks how a number label counts towards a stored value, first the pure step rule and then the
 * running count on a real Engine with silent audio. A test sets total, builds a CountUpLabel with
 * count and starts it on owner under a sequence name. watch then ticks the engine and gathers the
 * label's changes and the played sounds. The count reads its goal through a callback, so a test
 * can change total while it runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/fake/SilentAudio.h"
#include "shell/CountUpLabel.h"
#include "shell/ShellComponents.h"
#include "shell/SoundController.h"

using namespace qm;

// The step is the largest of 1000, 100, 10 and 1 that is smaller than the distance left, and 1
// when just 1 is left. From 0 to 1001 it is 1000, but from 0 to 1000 it is 100, so the count slows
// down before its goal. Downwards the same rule holds: 120 to 95 is 25 away and moves by 10 to
// 110. At the goal the number stays.
TEST(CountUpStepTest, MovesByTheLargestStepThatFits) {
    struct Case {
        int shown, total, next;
    };
    const std::vector<Case> cases = {
        {500, 2750, 1500}, {1500, 2750, 2500}, {2500, 2750, 2600}, {2700, 2750, 2710}, {2740, 2750, 2741},
        {2749, 2750, 2750}, {0, 1001, 1000},   {0, 1000, 100},     {0, 100, 10},       {0, 10, 1},
        {120, 95, 110},     {105, 95, 104},    {100, 95, 99},      {5, 5, 5},          {-5, 5, -4},
        {2000, 0, 1000},    {1000, 0, 900},
    };
    for (const auto& c : cases) EXPECT_EQ(countUpStep(c.shown, c.total), c.next) << c.shown << " -> " << c.total;
}

namespace {

// An empty component, there to give the count's sequence something to run on.
class Owner : public Component {};

class CountUpLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        registerShellComponents(eng->registry());
        eng->provide<AudioOut>(&audio);
        eng->addComponent<SoundController>(eng->createNode("SoundController"));
        Node* root = eng->createNode("UI Root");
        owner = eng->addComponent<Owner>(root);
        label = eng->createNode("label", root);
        label->label.emplace();
        effect = eng->createNode("effect", root);
        // Starts hidden, so that finding it active later shows the count turned it on.
        effect->setActive(false);
    }

    // Writes the start number into the label, because the count begins from the label's text. The
    // callback captures the fixture and reads total at the time of the call, not a copy made here.
    CountUpLabel count(int from) {
        label->setText(std::to_string(from));
        CountUpLabel c;
        c.label = label;
        c.total = [this] { return total; };
        return c;
    }

    // Every value the label shows, with the time it first showed it.
    std::vector<std::pair<double, std::string>> watch(double seconds) {
        std::vector<std::pair<double, std::string>> seen;
        std::string last = label->text();
        // Rounds to whole ticks of a sixtieth of a second: 0.06 s is 3.6 ticks and runs 4. Values
        // that change within one tick show up as the last of them.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            eng->tick();
            for (auto& p : audio.takePlayed()) played.push_back(p);
            if (label->text() != last) seen.push_back({double(i + 1) / 60.0, last = label->text()});
        }
        return seen;
    }

    static std::vector<std::string> values(const std::vector<std::pair<double, std::string>>& seen) {
        std::vector<std::string> out;
        for (auto& s : seen) out.push_back(s.second);
        return out;
    }

    int heard(const std::string& sound) const {
        int n = 0;
        for (auto& p : played) n += p == sound;
        return n;
    }

    SilentAudio audio;
    std::unique_ptr<Engine> eng;
    Owner* owner = nullptr;
    Node* label = nullptr;
    Node* effect = nullptr;
    int total = 0;
    std::vector<std::string> played;
};

} // namespace

TEST_F(CountUpLabelTest, IncreaseWaitsForTheGainEffectThenCountsEveryTwentiethOfASecond) {
    total = 2750;
    CountUpLabel c = count(500);
    c.addAnim = effect;
    c.addSound = "coinCollectSound";
    startCountUp(*owner, "coins", std::move(c));
    EXPECT_TRUE(effect->activeSelf());
    auto seen = watch(2);
    std::vector<std::string> want = {"1500", "2500", "2600", "2700", "2710", "2720", "2730", "2740"};
    for (int v = 2741; v <= 2750; ++v) want.push_back(std::to_string(v));
    EXPECT_EQ(values(seen), want);
    ASSERT_FALSE(seen.empty());
    // The tolerance of 0.02 s leaves room for one tick, about 0.017 s.
    EXPECT_NEAR(seen.front().first, 0.3, 0.02);
    EXPECT_NEAR(seen[1].first - seen[0].first, 0.05, 0.02);
    EXPECT_EQ(heard("coinCollectSound"), 1);
    EXPECT_FALSE(owner->isSequenceRunning("coins"));
}

TEST_F(CountUpLabelTest, DecreaseShowsTheLossEffectAndCountsDown) {
    total = 95;
    CountUpLabel c = count(120);
    c.addAnim = effect;
    Node* loss = eng->createNode("loss", eng->find("UI Root"));
    loss->setActive(false);
    c.decreaseAnim = loss;
    startCountUp(*owner, "coins", std::move(c));
    EXPECT_TRUE(loss->activeSelf());
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(label->text(), "110");  // a decrease starts at once
    // The step to 110 came inside startCountUp, before the first tick, so watch does not report
    // it. From 110 there are 15 left, which allows one more step of 10, and then the count goes by
    // ones.
    EXPECT_EQ(values(watch(1)), (std::vector<std::string>{"100", "99", "98", "97", "96", "95"}));
}

TEST_F(CountUpLabelTest, GainEffectBeforeEveryStep) {
    struct Case {
        CountUpLabel::AddEffect effect;
        int sounds;
    };
    for (auto [mode, sounds] : {Case{CountUpLabel::AddEffect::BeforeEachStep, 3},
                                Case{CountUpLabel::AddEffect::BeforeEachStepWhileHidden, 1},
                                Case{CountUpLabel::AddEffect::Once, 1}}) {
        // The three modes share one fixture, so the sounds and the effect left by the mode before
        // must be cleared.
        played.clear();
        effect->setActive(false);
        total = 53;
        CountUpLabel c = count(50);
        c.addAnim = effect;
        c.addSound = "gemCollectSound";
        c.addWait = 0.7;
        c.addEffect = mode;
        startCountUp(*owner, "gems", std::move(c));
        auto seen = watch(3);
        EXPECT_EQ(values(seen), (std::vector<std::string>{"51", "52", "53"})) << int(mode);
        EXPECT_EQ(heard("gemCollectSound"), sounds) << int(mode);
        if (mode == CountUpLabel::AddEffect::BeforeEachStep) {
            ASSERT_EQ(seen.size(), 3u);
            // The 0.7 s wait for the effect comes again before the step, on top of the usual 0.05
            // s between steps.
            EXPECT_NEAR(seen[2].first - seen[1].first, 0.75, 0.03);
        }
    }
}

TEST_F(CountUpLabelTest, FollowsAChangeOfTheStoredValueDuringTheCount) {
    total = 30;
    startCountUp(*owner, "coins", count(0));
    // Four ticks start the count but are too few to reach 30, so the goal drops below it midway.
    watch(0.06);
    total = 5;
    watch(2);
    EXPECT_EQ(label->text(), "5");
}

TEST_F(CountUpLabelTest, TheFirstCountToEndStopsTheOthers) {
    total = 1000;
    startCountUp(*owner, "coins", count(0));
    watch(0.1);
    // From 995 there are five steps left, about a quarter of a second. The first count needs 28
    // steps from 0, about 1.4 s, so it would still be running after the next watch if the shorter
    // one had not stopped it.
    startCountUp(*owner, "coins", count(995));
    watch(0.5);
    EXPECT_EQ(label->text(), "1000");
    EXPECT_FALSE(owner->isSequenceRunning("coins"));
    watch(2);
    EXPECT_EQ(label->text(), "1000");
}

TEST_F(CountUpLabelTest, ALabelThatIsNotANumberIsSetStraightToTheValue) {
    LogCapture log;
    total = 40;
    label->setText("lots");
    CountUpLabel c = count(0);
    // count has just written "0" into the label, so the text that is no number has to go back in
    // before the start.
    label->setText("lots");
    startCountUp(*owner, "coins", std::move(c));
    EXPECT_EQ(label->text(), "40");
    EXPECT_TRUE(log.contains("not a number"));
}

TEST_F(CountUpLabelTest, AnInactiveOwnerSetsTheLabelAtOnce) {
    LogCapture log;
    total = 70;
    owner->enabled = false;
    startCountUp(*owner, "coins", count(10));
    // Checked without a tick: with its owner disabled the label must get its value inside
    // startCountUp.
    EXPECT_EQ(label->text(), "70");
    EXPECT_TRUE(log.contains("without counting"));
}
