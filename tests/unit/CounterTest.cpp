/*
 * Checks the market counters, first the plain rules for capacity, price and number, and then
 * counters in an opened level. The CounterFloor tests write stored upgrades before open, because
 * the level start reads them, and then act by taps or by calling the counter directly. Goods pass
 * from the cart to a counter, either at once through PlayerFilledCounter or after the timed
 * service that startFilling begins. Expected sounds are counted from the last open.
 */
#include <gtest/gtest.h>

#include "MarketFixture.h"
#include "market/cartHandling.h"
#include "market/customerHandler.h"

using namespace qm;

namespace {

// Looks at the slots' own active flags, so the count holds even when the holder itself is hidden.
int shownSlots(Node* holder) {
    int n = 0;
    for (auto& s : holder->children()) n += s->activeSelf();
    return n;
}

} // namespace

TEST(CounterRules, CapacitiesByLevel) {
    struct Case {
        int counter, level, capacity;
    } cases[] = {{1, 1, 3}, {7, 2, 6}, {15, 3, 9}, {18, 1, 4}, {18, 2, 6}, {18, 3, 8}};
    // Counter 18 has its own row of 4, 6 and 8, where the other counters tried here follow 3, 6
    // and 9.
    for (auto& c : cases) EXPECT_EQ(countersDetail::capacityFor(c.counter, c.level), c.capacity) << c.counter << "@" << c.level;
    struct CartCase {
        int level, capacity;
    } carts[] = {{1, 8}, {2, 12}, {3, 16}, {0, 0}, {4, 0}};
    // Levels outside 1 to 3 give a cart that holds nothing.
    for (auto& c : carts) EXPECT_EQ(cartHandling::capacityFor(c.level), c.capacity) << c.level;
}

TEST(CounterRules, AGrassCounterPaysAFifthRoundedDown) {
    struct Case {
        int item;
        bool grass;
        int pays;
    } cases[] = {{3, false, 20}, {3, true, 4}, {1, true, 2}, {2, true, 3}, {14, false, 15}, {16, false, 0}};
    // Item 3 pays 20, and 20 / 5 = 4 on grass.
    for (auto& c : cases) EXPECT_EQ(countersDetail::unitPrice(c.item, c.grass), c.pays) << c.item << (c.grass ? " on grass" : "");
}

TEST(CounterRules, NumberFromTheObjectName) {
    EXPECT_EQ(countersDetail::numberFromName("counter17"), 17);
    // A result of 0 stands for a name without a number.
    EXPECT_EQ(countersDetail::numberFromName("counter"), 0);
    EXPECT_EQ(countersDetail::numberFromName("stand"), 0);
}

class CounterFloor : public MarketFixture {
protected:
    void SetUp() override {
        MarketFixture::SetUp();
        returningPlayer();
    }
};

TEST_F(CounterFloor, LevelStartShowsTheLevelsHolderEmpty) {
    store.setInt("counter4_upgradeNo", 2);
    store.setInt("counter18_upgradeNo", 3);
    open(5);
    run(0.1);
    countersDetail* c = counter(4);
    EXPECT_EQ(c->MaxQuantity, 6);
    EXPECT_EQ(c->CurrentQuantity, 0);
    EXPECT_TRUE(shown("Counters/counter4/item2"));
    EXPECT_FALSE(shown("Counters/counter4/item1"));
    EXPECT_TRUE(shown("Counters/counter4/iconIndication"));
    EXPECT_TRUE(shown("Counters/counter4/upgrade2_extra"));
    EXPECT_FALSE(shown("Counters/counter4/counterLabel"));
    // Every basket starts on the returned side.
    EXPECT_EQ(shownSlots(eng->find("Counters/counter18/upgrade1_exit")), 8);
    EXPECT_EQ(shownSlots(eng->find("Counters/counter18/upgrade1_entry")), 0);
    EXPECT_EQ(counter(18)->CurrentQuantity, 0);
    // Larger row + column draws behind.
    EXPECT_GT(eng->find("Counters/counter1/upgradeImg")->order, eng->find("Counters/counter15/upgradeImg")->order);
}

TEST_F(CounterFloor, ABadStoredLevelStandsAtLevelOne) {
    store.setText("counter2_upgradeNo", "two");
    store.setInt("counter3_upgradeNo", 7);
    // Has to exist before open, since the warning is logged while the level is being set up.
    LogCapture log;
    open(5);
    EXPECT_EQ(counter(2)->MaxQuantity, 3);
    EXPECT_EQ(counter(3)->MaxQuantity, 3);
    EXPECT_TRUE(log.contains("counter3_upgradeNo holds 7"));
}

// What moves is the smaller of the free room and the cart's load. With 4 of 6 on the counter and 5
// on the cart, 2 fit, which leaves 6 and 3. A full counter takes nothing and plays no fill sound.
TEST_F(CounterFloor, RefillMovesWhatFitsAndKeepsTheRest) {
    struct Case {
        int onCounter, onCart, moved, counterAfter, cartAfter;
    } cases[] = {{4, 5, 2, 6, 3}, {4, 1, 1, 5, 0}, {0, 6, 6, 6, 0}, {6, 2, 0, 6, 2}};
    for (auto& k : cases) {
        store.setInt("counter4_upgradeNo", 2);
        open(5);
        play();
        countersDetail* c = counter(4);
        cartHandling* cart = player()->CH;
        c->resetCounterItems(0, k.onCounter);
        for (int i = 0; i < k.onCart; ++i) cart->addOne(4);
        player()->enqueue(c);
        // Called directly, so the case tests the transfer without waiting for the service time.
        c->PlayerFilledCounter();
        EXPECT_EQ(c->CurrentQuantity, k.counterAfter) << k.onCounter << " + " << k.onCart;
        EXPECT_EQ(cart->countOf(4), k.cartAfter) << k.onCounter << " + " << k.onCart;
        // The cart holds nothing but item 4 here, so its total must equal the count of that item.
        EXPECT_EQ(cart->currentCartItemValue, k.cartAfter);
        EXPECT_EQ(shownSlots(c->counterItemHolder), k.counterAfter);
        EXPECT_EQ(count("counterFillSound"), k.moved > 0 ? 1 : 0);
    }
}

TEST_F(CounterFloor, ArrivingShowsWhyNothingIsFilled) {
    open(5);
    play();
    countersDetail* c = counter(1);
    cartHandling* cart = player()->CH;

    c->startFilling();  // an empty cart
    EXPECT_EQ(text("UI Root/Text_panel/text"), "Don't have required item");
    // With an empty cart the time stays at its maximum, while the full counter below leaves it at
    // 0.
    EXPECT_FLOAT_EQ(c->currentFillingTime, c->maxFillingTime);
    EXPECT_EQ(count("errorSound"), 1);

    // Cleared by hand so that the second call starts from an idle counter.
    c->isFilling = false;
    // Three is the full load of this counter at level 1.
    c->resetCounterItems(0, 3);
    cart->addOne(1);
    c->startFilling();
    EXPECT_EQ(text("UI Root/Text_panel/text"), "Counter Already Full");
    EXPECT_FLOAT_EQ(c->currentFillingTime, 0.f);
    EXPECT_EQ(count("errorSound"), 2);
    EXPECT_TRUE(shown("UI Root/Text_panel"));
    run(2);
    EXPECT_FALSE(shown("UI Root/Text_panel"));
}

// Every way the player stops the game holds a running service where it is; it runs on after.
TEST_F(CounterFloor, AServiceHoldsWhileTheGameIsPaused) {
    struct Case {
        const char* openTap;
        const char* closeTap;
    } cases[] = {
        {"UI Root/pause_btn", "UI Root/pause_Panel/prompt/resume_btn"},
        {"UI Root/marketStoreBtn", "UI Root/MarketStoreBtn_panel/prompt/cross_marketStore"},
    };
    for (const Case& k : cases) {
        open(5);
        play();
        countersDetail* c = counter(4);
        c->resetCounterItems(0, 0);
        player()->CH->addOne(4);
        player()->enqueue(c);
        c->startFilling();
        const float left = c->currentFillingTime;
        ASSERT_GT(left, 0.f);

        tap(k.openTap);
        // Runs two seconds longer than the service still needs, so a timer that went on during the
        // pause would have finished.
        run(left + 2.0);
        EXPECT_TRUE(c->isFilling) << k.openTap;
        EXPECT_FLOAT_EQ(c->currentFillingTime, left) << k.openTap;
        EXPECT_EQ(c->CurrentQuantity, 0) << k.openTap;

        tap(k.closeTap);
        // Half a second more than the time left is enough to finish, and the one unit on the cart
        // lands on the counter.
        run(left + 0.5);
        EXPECT_EQ(c->CurrentQuantity, 1) << k.openTap;
    }
}

TEST_F(CounterFloor, QueueTapsAddRemoveAndRenumber) {
    open(5);
    play();
    for (int n : {5, 7, 9, 10}) tap("Counters/counter" + std::to_string(n));
    ASSERT_EQ(player()->selectedCountersList.size(), 4u);
    tap("Counters/counter9");  // the third of four
    // Counter 5 is first in the queue and so the one the cart is heading for; tapping it again
    // must not remove it.
    tap("Counters/counter5");  // the cart's target stays
    auto& q = player()->selectedCountersList;
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0], counter(5));
    EXPECT_EQ(q[1], counter(7));
    EXPECT_EQ(q[2], counter(10));
    EXPECT_EQ(text("Counters/counter5/counterLabel/text"), "1");
    EXPECT_EQ(text("Counters/counter7/counterLabel/text"), "2");
    EXPECT_EQ(text("Counters/counter10/counterLabel/text"), "3");
    EXPECT_FALSE(shown("Counters/counter9/counterLabel"));
    // Four taps to add and two more, including the one that changed nothing: the sound does not
    // depend on the result.
    EXPECT_EQ(count("counterTapSound"), 6);
}

TEST_F(CounterFloor, UntappableCountersOnlyPlayTheTapSound) {
    open(5);
    run(1);  // the target prompt is up
    level().isCountersClickAble = false;
    counter(5)->tap();
    EXPECT_TRUE(player()->selectedCountersList.empty());
    EXPECT_EQ(count("counterTapSound"), 1);
    level().isTutorial = true;
    // Let through although isCountersClickAble is still false. One accepted tap uses up the
    // permission, which is why the pointer must be null afterwards.
    level().tutorialCounter = counter(5);  // the one counter the tutorial lets through
    counter(5)->tap();
    EXPECT_EQ(player()->selectedCountersList.size(), 1u);
    EXPECT_EQ(level().tutorialCounter, nullptr);
}

TEST_F(CounterFloor, GrassMayGrowFromTheFourthCustomerAndAlwaysByTheEighth) {
    int grewAtFourth = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        open(5, seed);
        countersDetail* c = counter(8);
        // Sized once and not grown, because the counter is given pointers to the elements.
        std::vector<customerHandler> people(8);
        int grewAt = 0;
        for (int i = 0; i < 8 && !grewAt; ++i) {
            c->customerJoins(&people[size_t(i)]);
            if (c->isGrassOn) grewAt = i + 1;
        }
        // If no grass grew, grewAt is still 0 and this lower bound fails.
        ASSERT_GE(grewAt, 4) << "seed " << seed;
        ASSERT_LE(grewAt, 8) << "seed " << seed;
        EXPECT_TRUE(shown("Counters/counter8/grass"));
        // Growing grass also sets the counter's number of customers back to zero.
        EXPECT_EQ(c->totalCustomerOnCounter, 0);
        grewAtFourth += grewAt == 4;
        // The list points into people, which ends with this pass of the loop, so it must be empty
        // before the next open.
        c->waitingCustomerList.clear();
    }
    // Growth at the fourth customer is a matter of chance, so it must turn up in at least one of
    // the 30 fixed seeds.
    EXPECT_GT(grewAtFourth, 0);
}

TEST_F(CounterFloor, QueuePlacesStepAwayByCounterKind) {
    open(5);
    struct Case {
        int counter;
        Vec2 step;
    } cases[] = {{4, {-0.1f, 0.04f}}, {18, {0.2f, -0.1f}}, {16, {0.4f, 0.1f}}};
    for (auto& k : cases) {
        countersDetail* c = counter(k.counter);
        EXPECT_EQ(c->placeInQueue(0), c->customerPos);
        // Places count from 0 at customerPos, so index 2 lies two steps away: for counter 4 that
        // is -0.2 across and 0.08 up.
        Vec2 third = c->placeInQueue(2);
        EXPECT_NEAR(third.x, c->customerPos.x + 2 * k.step.x, 1e-4) << k.counter;
        EXPECT_NEAR(third.y, c->customerPos.y + 2 * k.step.y, 1e-4) << k.counter;
    }
}
