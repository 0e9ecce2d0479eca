/*
 * Drives the player's cart around an emptied market by tapping counters, then checks its stops,
 * its queue and which nodes are shown. Each test starts in the state SetUp leaves; taps queue
 * counters, and visits() runs the engine and returns the names the cart passes, which the tests
 * compare with an expected list. Tests that depend on an earlier stop, such as being parked at a
 * station, drive there first.
 */
#include <gtest/gtest.h>

#include "MarketFixture.h"
#include "market/CustomerGeneration.h"
#include "market/cartHandling.h"
#include "market/waypointMover.h"

using namespace qm;

class PlayerFloor : public MarketFixture {
protected:
    // The instance pointer below is used unchecked, so CustomerGeneration must exist by the end of
    // the 0.1 s run. Its sequence is stopped before play() so that no customers disturb the
    // counts.
    void SetUp() override {
        MarketFixture::SetUp();
        returningPlayer();
        open(5);
        run(0.1);
        CustomerGeneration::instance->stopSequence("sendCustomers");  // an empty market
        play();
    }
    // The counters the cart stands at, in order, until it has nothing queued and stands still.
    std::vector<std::string> visits(double seconds) {
        // Neighbouring repeats collapse into one entry, but a later return to the same name is
        // listed again. The first entry is the place the cart stands at after the first tick.
        std::vector<std::string> seen;
        // The time is only an upper limit: when it runs out, the names seen so far are returned
        // with no failure here.
        for (long i = 0; i < std::lround(seconds / Engine::kTick); ++i) {
            run(Engine::kTick);
            const std::string& at = player()->currentCounterName;
            if (seen.empty() || seen.back() != at) seen.push_back(at);
            // The stop is allowed only from the twelfth tick (i = 11), so a cart that has not set
            // off yet is not taken for one that has finished.
            if (player()->selectedCountersList.empty() && !player()->isMoving() && i > 10) break;
        }
        return seen;
    }
    Vec3 at(const std::string& path) { return eng->find(path)->worldPosition(); }
};

TEST_F(PlayerFloor, DrivesToTheTappedCountersInTurn) {
    tap("Counters/counter5");
    tap("Counters/counter7");
    tap("Counters/counter9");
    EXPECT_EQ(visits(30), (std::vector<std::string>{"initial", "counter5", "counter7", "counter9"}));
    EXPECT_FALSE(shown("Counters/counter9/counterLabel"));
}

TEST_F(PlayerFloor, UndoTakesBackTheLastTapButNeverTheTarget) {
    tap("Counters/counter5");
    tap("Counters/counter7");
    tap("UI Root/undo_btn");
    // The queue held 5 and 7; undo drops 7 and leaves 5, the counter being driven to.
    ASSERT_EQ(player()->selectedCountersList.size(), 1u);
    EXPECT_EQ(player()->firstQueued(), counter(5));
    EXPECT_FALSE(shown("Counters/counter7/counterLabel"));
    tap("UI Root/undo_btn");  // a single queued counter stays
    EXPECT_EQ(player()->selectedCountersList.size(), 1u);
    // The queue still takes taps after an undo: 9 follows 5 and the withdrawn 7 is never visited.
    tap("Counters/counter9");
    EXPECT_EQ(visits(30), (std::vector<std::string>{"initial", "counter5", "counter9"}));
}

TEST_F(PlayerFloor, TheStopBeforeACounterIsNudgedDownExceptAtTheBackCorner) {
    struct Case {
        int counter;
        float nudge;
    } cases[] = {{4, 0.2f}, {14, 0.f}};
    for (auto& k : cases) {
        tap("Counters/counter" + std::to_string(k.counter));
        ASSERT_TRUE(player()->isMoving());
        // The route is read after the tap has set the cart moving. At least two waypoints are
        // needed, or size() - 2 would wrap round.
        const auto route = player()->WPH->waypoints;
        ASSERT_GE(route.size(), 2u);
        wayPoint* beforeLast = route[route.size() - 2];
        const float home = beforeLast->initialPos.y;
        float lowest = home;
        // Sampled on each tick, because the waypoint is back at its home height once the cart
        // arrives and the dip could no longer be measured.
        while (player()->isMoving()) {
            run(Engine::kTick);
            lowest = std::min(lowest, beforeLast->node()->worldPosition().y);
        }
        EXPECT_NEAR(home - lowest, k.nudge, 1e-4) << "counter" << k.counter;
        EXPECT_NEAR(beforeLast->node()->worldPosition().y, home, 1e-5) << "put back on arrival";
        // Gives the stop time to finish before the next counter is tapped.
        run(2);
    }
}

TEST_F(PlayerFloor, StandingAtTheCounterAlreadyServesAtOnce) {
    tap("Counters/counter5");
    visits(20);
    // The cart already stands at counter 5 with an empty queue, so the second tap must serve
    // without a drive; the test calls no run() before checking.
    player()->CH->addOne(5);
    tap("Counters/counter5");
    EXPECT_FALSE(player()->isMoving());
    EXPECT_EQ(counter(5)->CurrentQuantity, 1);
    EXPECT_TRUE(player()->selectedCountersList.empty());
}

TEST_F(PlayerFloor, TheFirstVisitToTheBasketsSetsTheReturnedBasketsOut) {
    tap("Counters/counter18");
    visits(20);
    // The place is named "basket" here, not after its node counter18.
    EXPECT_EQ(player()->currentCounterName, "basket");
    EXPECT_EQ(counter(18)->CurrentQuantity, 4);
    EXPECT_EQ(player()->pickUpBasket, 0);
    EXPECT_FALSE(shown("Player/cloud"));
    int ready = 0, returned = 0;
    // activeSelf() adds 0 or 1, so each sum counts the direct children switched on: four ready,
    // matching CurrentQuantity, and none left among the returned.
    for (auto& s : eng->find("Counters/counter18/upgrade1_entry")->children()) ready += s->activeSelf();
    for (auto& s : eng->find("Counters/counter18/upgrade1_exit")->children()) returned += s->activeSelf();
    EXPECT_EQ(ready, 4);
    EXPECT_EQ(returned, 0);
}

TEST_F(PlayerFloor, TheStoreVisitOpensThePanelAndWaitsForItToClose) {
    tap("Counters/counter17");
    ASSERT_TRUE(runUntil([&] { return shown("UI Root/MarketStore_panel"); }, 20));
    EXPECT_FALSE(shown("Player/cartObj"));
    EXPECT_FALSE(shown("Player/playerImg"));
    EXPECT_FALSE(level().isCountersClickAble);
    // The position must be exactly equal two seconds later: nothing moves the cart while the panel
    // is open.
    const Vec3 parked = at("Player");
    run(2);
    EXPECT_EQ(at("Player"), parked);
    tap("UI Root/MarketStore_panel/prompt/crossBtn");
    visits(10);
    EXPECT_EQ(player()->currentCounterName, "store");
    EXPECT_TRUE(shown("Player/cartObj"));
    EXPECT_TRUE(shown("Player/playerImg"));
    EXPECT_TRUE(level().isCountersClickAble);
    EXPECT_EQ(player()->WPM->counter, 2);
}

TEST_F(PlayerFloor, ParkedAtTheStationWithGrassTheMachineCutsFirst) {
    tap("Counters/counter19");
    visits(10);
    ASSERT_EQ(player()->currentCountersDetail(), counter(19));
    // Grass is set on 8 before 3, yet 3 is cut first, so the route does not follow the order of
    // these calls.
    counter(8)->setGrass(true);
    counter(3)->setGrass(true);
    tap("Counters/counter5");
    EXPECT_TRUE(player()->isDropingGrass);
    EXPECT_FALSE(shown("Counters/counter19/upgrade1img"));
    EXPECT_TRUE(shown("Player/grassMachine"));
    // The machine's station appears twice, once at the start and once after the cutting; only then
    // does the cart go on to the tapped counter5.
    EXPECT_EQ(visits(60), (std::vector<std::string>{"grassMachine", "counter3", "counter8", "grassMachine", "counter5"}));
    EXPECT_FALSE(counter(3)->isGrassOn);
    EXPECT_FALSE(counter(8)->isGrassOn);
    EXPECT_FALSE(shown("Counters/counter8/grass"));
    EXPECT_FALSE(player()->isDropingGrass);
    EXPECT_TRUE(shown("Counters/counter19/upgrade1img"));
    EXPECT_TRUE(shown("Player/cartObj"));
    EXPECT_GE(count("grassMachineCutSound"), 2);
}

TEST_F(PlayerFloor, DirectionsPickTheDriversPictureAndFlip) {
    struct Case {
        int code;
        float flip;
        bool front;
    } cases[] = {{1, -1, true}, {2, -1, false}, {3, 1, false}, {4, 1, true}};
    for (auto& k : cases) {
        player()->resetPlayerDirection(k.code);
        EXPECT_EQ(eng->find("Player/playerImg")->transform.scale.x, k.flip) << k.code;
        EXPECT_EQ(shown("Player/cartObj/front"), k.front) << k.code;
        EXPECT_EQ(shown("Player/cartObj/back"), !k.front) << k.code;
    }
    // Code 4 ran last and left the flip at 1, which code 5 must not change. The item added here is
    // what the fill check relies on.
    player()->CH->addOne(1);
    player()->resetPlayerDirection(5);
    EXPECT_EQ(eng->find("Player/playerImg")->transform.scale.x, 1.f) << "5 keeps the flip";
    EXPECT_TRUE(shown("Player/cartObj/front/fill"));
    // Orders are offsets from the given base: 4000 puts the driver at 4501 and the cart one above,
    // at 4502.
    player()->resetPlayerLayering(4000);
    EXPECT_EQ(eng->find("Player/playerImg")->order, 4501);
    EXPECT_EQ(eng->find("Player/cartObj")->order, 4502);
    EXPECT_EQ(eng->find("Player/cloud/img")->order, 4505);
    EXPECT_EQ(eng->find("Player/cloud/no")->order, 4506);
}
