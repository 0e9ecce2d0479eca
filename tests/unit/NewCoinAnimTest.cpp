/*
 * Checks the timing and path of the coin flight by building small node trees in a bare engine and
 * ticking it by hand. Activating the parent starts the sequence, so each test finishes its setup
 * first and then counts time from that moment. The component's list of flying coins and the nodes'
 * positions and active flags show the outcome.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FarmComponents.h"
#include "farm/newCoinAnim.h"

using namespace qm;

namespace {

// Three coins under a parent fly to "targetPos", 100 units to the right, at 4 × 25 units a second.
class NewCoinAnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        registerFarmComponents(eng->registry());
        target = eng->createNode("targetPos");
        target->transform.pos = {100, 0, 0};
    }
    Node* coins(const std::string& name) {
        Node* parent = eng->createNode(name);
        // Inactive until the test switches it on, so the flight cannot begin before the component
        // is added and its speed set.
        parent->setActive(false);
        for (int i = 0; i < 3; ++i) {
            Node* c = eng->createNode("coin" + std::to_string(i), parent);
            c->setActive(name == "cropAnimation");  // a crop's icons are shown by the harvest
        }
        anim = eng->addComponent<newCoinAnim>(parent);
        anim->speed = 25;
        return parent;
    }
    void run(double seconds) {
        // Counts 60 ticks to a second, rounded to the nearest: 0.15 s gives 9 ticks.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) eng->tick();
    }
    std::unique_ptr<Engine> eng;
    Node* target = nullptr;
    newCoinAnim* anim = nullptr;
};

TEST_F(NewCoinAnimTest, EachCoinIsSentATenthApartFliesStraightAndHidesOnArrival) {
    Node* parent = coins("coin_animation");
    parent->setActive(true);
    run(0.15);
    ASSERT_EQ(anim->flying().size(), 1u);
    EXPECT_TRUE(parent->child(0)->activeSelf());
    EXPECT_FALSE(parent->child(2)->activeSelf());
    // Now at 0.35 s: the coins left at 0.1, 0.2 and 0.3 s, and none has finished its one-second
    // flight.
    run(0.2);
    EXPECT_EQ(anim->flying().size(), 3u);
    // The first left at 0.1 s: half way at 0.6 s, on the straight line.
    run(0.25);
    EXPECT_NEAR(parent->child(0)->worldPosition().x, 50, 2);
    EXPECT_FLOAT_EQ(parent->child(0)->worldPosition().y, 0);
    run(1.0);
    EXPECT_TRUE(anim->flying().empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(parent->child(size_t(i))->activeSelf()) << i;
        EXPECT_FLOAT_EQ(parent->child(size_t(i))->worldPosition().x, 100) << "no overshoot";
    }
}

TEST_F(NewCoinAnimTest, ACropsIconsWaitAndOnlyShownOnesFly) {
    Node* parent = coins("cropAnimation");
    parent->child(1)->setActive(false);
    parent->setActive(true);
    run(0.45);
    EXPECT_TRUE(anim->flying().empty()) << "the crop's icons wait 0.4 s";
    // At 0.85 s both shown icons have left and neither has had the second it needs to arrive.
    run(0.4);
    EXPECT_EQ(anim->flying().size(), 2u);
}

TEST_F(NewCoinAnimTest, WithoutATargetNothingFlies) {
    eng->destroy(target);
    run(0.1);
    Node* parent = coins("coin_animation");
    parent->setActive(true);
    // Longer than a whole flight of three coins. The first coin began hidden, so finding it active
    // at x 0 means it was switched on but never moved.
    run(2);
    EXPECT_TRUE(parent->child(0)->activeSelf());
    EXPECT_FLOAT_EQ(parent->child(0)->worldPosition().x, 0);
}

} // namespace
