/*
 * Checks how market customers are made, served and sent away, first through rules on
 * customerHandler and then in a running level. The level tests follow the list of counters a
 * customer walks: basket stand 18, item counters, reception 16, stand again. Market_DataHandler
 * holds the two lists a new customer draws from, custOrderNO and allLevelItem_list, so a test that
 * wants a known customer overwrites them between opening the level and createCustomer. Results are
 * read from the level, the counters and the saved store.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "MarketFixture.h"
#include "market/CustomerGeneration.h"
#include "market/Market_DataHandler.h"
#include "market/cartHandling.h"
#include "market/customerHandler.h"
#include "market/dropedBasketHandling.h"
#include "market/waypointMoverCustomer.h"
#include "state/AlStateKey.h"

using namespace qm;

// chooseItems goes through the plan from the front and passes over a unit equal to the one just
// taken while a different one remains. With {4, 4, 7} and two orders it takes 4, skips the second
// 4, takes 7 and leaves {4}. What it takes is removed from the vector it is handed, so each case
// works on a copy.
TEST(CustomerRules, ChoosingItemsFromThePlan) {
    struct Case {
        const char* what;
        std::vector<int> plan;
        int orders;
        std::vector<int> taken, planAfter;
    } cases[] = {
        {"a repeat moves behind a different item", {4, 4, 7}, 2, {4, 7}, {4}},
        {"only repeats left: taken anyway", {4, 4}, 2, {4, 4}, {}},
        {"no repeat, taken in order", {4, 7, 4}, 3, {4, 7, 4}, {}},
        {"several repeats skipped at once", {2, 2, 2, 5}, 2, {2, 5}, {2, 2}},
        {"no orders take nothing", {1, 2}, 0, {}, {1, 2}},
        {"a dry plan stops the choosing", {5}, 3, {5}, {}},
        {"an empty plan gives nothing", {}, 2, {}, {}},
    };
    for (auto& c : cases) {
        std::vector<int> plan = c.plan;
        EXPECT_EQ(customerHandler::chooseItems(plan, c.orders), c.taken) << c.what;
        EXPECT_EQ(plan, c.planAfter) << c.what;
    }
}

TEST(CustomerRules, HeartsBonusAndPatienceAfterAnItem) {
    struct Band {
        float patience;
        int heart;
    } bands[] = {{0.f, 1}, {0.33f, 1}, {0.34f, 2}, {0.67f, 2}, {0.68f, 3}, {1.f, 3},
                 {1.01f, 4}, {1.33f, 4}, {1.34f, 5}, {1.65f, 5}};
    for (auto& b : bands) EXPECT_EQ(customerHandler::heartOf(b.patience), b.heart) << b.patience;
    struct Bonus {
        float patience;
        int coins;
    } bonuses[] = {{0.8f, 3}, {0.75f, 3}, {0.74f, 1}, {0.5f, 1}, {0.25f, 1}, {0.2f, 0}, {0.f, 0}};
    for (auto& b : bonuses) EXPECT_EQ(customerHandler::patienceBonus(b.patience), b.coins) << b.patience;
    struct After {
        float before, after;
    } afters[] = {{1.f, 1.1f}, {1.5f, 1.6f}, {1.59f, 1.65f}, {1.6f, 1.65f}, {1.65f, 1.65f}};
    for (auto& a : afters) EXPECT_NEAR(customerHandler::patienceAfterItem(a.before), a.after, 1e-5) << a.before;
}

class Customers : public MarketFixture {
protected:
    void SetUp() override {
        MarketFixture::SetUp();
        returningPlayer();
    }
    // The level in play with nobody sent: customers are made by the test.
    void openQuiet(int level) {
        // The 0.1 seconds let the level start before its sendCustomers sequence is stopped. The
        // stop is not final: tests whose customer gives up have to stop the sequence again.
        open(level);
        run(0.1);
        gen()->stopSequence("sendCustomers");
        play();
    }
    CustomerGeneration* gen() { return CustomerGeneration::instance; }
    Market_DataHandler* data() { return eng->find("GamePlay")->get<Market_DataHandler>(); }
    std::vector<int> counterNumbers(const customerHandler* c) {
        std::vector<int> out;
        for (auto* k : c->selectedCountersList) out.push_back(k->counterNo);
        return out;
    }
    // Null means the customer's node is gone, which is how the tests see that a customer has left.
    customerHandler* customerAt(const std::string& name) {
        Node* n = eng->find("Customers/" + name);
        return n ? n->get<customerHandler>() : nullptr;
    }
};

// Item 3, priced 20, shows the sum: on grass a fifth is 4, patience 0.2 adds nothing and the bill
// is 4, while 0.8 adds 3 for 7. Off grass the same patience gives 20 + 3 = 23.
TEST_F(Customers, PaysThePriceOrAFifthOnGrassWithThePatienceBonus) {
    struct Case {
        int item;
        bool grass;
        float patience;
        int bill;
    } cases[] = {{3, true, 0.2f, 4}, {3, true, 0.8f, 7}, {3, false, 0.8f, 23}, {1, false, 0.5f, 11}, {2, false, 0.2f, 15}};
    openQuiet(5);
    for (auto& k : cases) {
        customerHandler* c = gen()->createCustomer();
        countersDetail* at = counter(k.item);
        // takeUnit uses up the unit, so the counter is stocked again for each case; counter 3
        // comes up three times.
        at->resetCounterItems(0, 1);
        at->setGrass(k.grass);
        c->currentTime = k.patience;
        c->takeUnit(at);
        EXPECT_EQ(c->currentBill, k.bill) << k.item << (k.grass ? " grass " : " ") << k.patience;
        EXPECT_EQ(at->CurrentQuantity, 0);
        EXPECT_EQ(c->currentHoldItemNo, std::vector<int>{k.item});
    }
    EXPECT_EQ(store.getInt("sellInMarket_achievement"), 5);
    // Counts are kept at item number minus one, so index 2 is item 3, which began at 10.
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount")[2], 7);  // three pumpkins sold
    EXPECT_EQ(store.getInt("MarketStoreCurrentCount"), 150 - 5);
    EXPECT_EQ(AlStateKey::instance->MarketStoreItemsCount[2], 7);
}

// Patience starts at 1 and falls by 1/36 a second while waiting: after 35.5 seconds about 0.014 is
// left, and 0.7 seconds more take it past zero.
TEST_F(Customers, OneUnitOfPatienceLastsThirtySixSecondsOfWaiting) {
    open(5);
    play();
    // Nobody has set the baskets out: the first customer waits at the stand.
    customerHandler* c = nullptr;
    ASSERT_TRUE(runUntil([&] { return (c = customerAt("customer1")) && c->iswaiting; }, 30));
    run(35.5);
    EXPECT_FALSE(c->once);
    EXPECT_NEAR(c->currentTime, 1.f - 35.5f / 36.f, 0.01f);
    EXPECT_TRUE(shown("Customers/customer1/healthBar_pos/HealthBar/heart1"));
    run(0.7);
    EXPECT_TRUE(c->once);
    EXPECT_FALSE(c->iswaiting);
    // Giving up replaces the rest of the route with counter 20, and the customer drops out of the
    // stand's queue.
    ASSERT_EQ(counterNumbers(c), std::vector<int>{20});  // on its way out
    EXPECT_FALSE(counter(18)->isQueued(c));
    EXPECT_TRUE(runUntil([&] { return customerAt("customer1") == nullptr; }, 15));
}

TEST_F(Customers, LevelTwentyEightsThirteenthCustomerAsksForNothingAndStillPays) {
    openQuiet(28);
    ASSERT_EQ(data()->totalLevelCustomer, 13);
    // Thirteen customers share twelve order entries, so the first twelve are made and destroyed
    // just to use the entries up. The last finds none and its requestedItemNo is 0, which gives a
    // route with no item counter between stand and reception.
    ASSERT_EQ(data()->custOrderNO.size(), 12u);
    for (int i = 0; i < 12; ++i) eng->destroy(gen()->createCustomer()->node());
    run(0.1);
    customerHandler* last = gen()->createCustomer();
    EXPECT_EQ(last->requestedItemNo, 0);
    EXPECT_EQ(counterNumbers(last), (std::vector<int>{18, 16, 18}));

    tap("Counters/counter18");  // baskets out
    ASSERT_TRUE(runUntil([&] { return last->holdsBasket(); }, 30));
    ASSERT_TRUE(runUntil([&] { return last->iswaiting && last->firstCounter() == counter(16); }, 30));
    tap("Counters/counter16");
    ASSERT_TRUE(runUntil([&] { return last->isOrderCompleted; }, 30));
    EXPECT_EQ(level().currentServeCustomer, 1);
    // Nothing was bought, so the earnings stay 0, yet the customer counts as served in the level
    // and in the saved achievement.
    EXPECT_EQ(level().levelCurrentEarnings, 0);
    EXPECT_EQ(store.getInt("serveCustomerMarket_achievement"), 1);
    run(1);
    EXPECT_EQ(text("UI Root/remainingCustomer"), "1/13");
}

TEST_F(Customers, WhenTheItemPlanRunsDryCustomersShopForWhatIsLeft) {
    // Level 50's 20 customers draw 20 of its 21 order entries (46 orders) against 44 units: the
    // plan runs dry when the entry nobody draws is a single order. Find a seed that plays so.
    uint64_t seed = 1;
    // The seed changes which entry ends up at the back, the one the 20 customers leave undrawn.
    // With that entry at 1 they draw 45 orders against 44 units, so one order stays unmet.
    for (; seed < 200; ++seed) {
        open(50, seed);
        if (data()->custOrderNO.back() == 1) break;
    }
    ASSERT_LT(seed, 200u);
    run(0.1);
    gen()->stopSequence("sendCustomers");
    Market_DataHandler* mdh = data();
    ASSERT_EQ(mdh->allLevelItem_list.size(), 44u);
    int chosen = 0, unmet = 0;
    for (int i = 0; i < 20; ++i) {
        customerHandler* c = gen()->createCustomer();
        auto numbers = counterNumbers(c);
        ASSERT_GE(numbers.size(), 3u);
        EXPECT_EQ(numbers.front(), 18);
        EXPECT_EQ(numbers[numbers.size() - 2], 16);
        EXPECT_EQ(numbers.back(), 18);
        // Stand, reception and stand again take three places of a route; the rest are chosen
        // items. After creation requestedItemNo holds the orders the plan could not fill, so the
        // two sums come to 44 and 1.
        chosen += int(numbers.size()) - 3;
        unmet += c->requestedItemNo;
        eng->destroy(c->node());
        run(0.05);
    }
    EXPECT_EQ(chosen, 44);
    EXPECT_EQ(unmet, 1);
    EXPECT_TRUE(mdh->allLevelItem_list.empty());
}

TEST_F(Customers, AnEmptyPlanStillSendsTheCustomerRound) {
    openQuiet(5);
    data()->allLevelItem_list.clear();
    data()->custOrderNO = {3};
    // With no units left the customer keeps its 3 unmet orders but gets a route without item
    // counters, so it takes a basket and goes on to the reception instead of standing still.
    customerHandler* c = gen()->createCustomer();
    EXPECT_EQ(c->requestedItemNo, 3);
    EXPECT_EQ(counterNumbers(c), (std::vector<int>{18, 16, 18}));
    tap("Counters/counter18");
    EXPECT_TRUE(runUntil([&] { return c->holdsBasket() && c->firstCounter() == counter(16); }, 30));
}

TEST_F(Customers, TheTutorialAsksForCarrotsFirstThenBananas) {
    store.setInt("isTutorial_MarketActive", 1);
    openQuiet(1);
    ASSERT_TRUE(level().isTutorial);
    EXPECT_EQ(gen()->noOfCustomersOnScreen, 1);
    EXPECT_EQ(counterNumbers(gen()->createCustomer()), (std::vector<int>{18, 1, 16, 18}));
    EXPECT_EQ(counterNumbers(gen()->createCustomer()), (std::vector<int>{18, 7, 16, 18}));
}

TEST_F(Customers, GivingUpAtACounterLeavesTheBasketWithItsItems) {
    openQuiet(5);
    data()->custOrderNO = {2};
    data()->allLevelItem_list = {1, 5};
    customerHandler* c = gen()->createCustomer();
    ASSERT_EQ(counterNumbers(c), (std::vector<int>{18, 1, 5, 16, 18}));
    player()->CH->addOne(1);
    tap("Counters/counter18");
    tap("Counters/counter1");
    // Takes its carrot, then waits at the empty eggplant counter until it gives up.
    ASSERT_TRUE(runUntil([&] { return c->iswaiting && c->firstCounter() == counter(5); }, 40));
    EXPECT_EQ(c->currentHoldItemNo, std::vector<int>{1});
    // Read after the customer took its carrot, so the later + 1 stands for that carrot coming
    // back.
    const int carrotsInStore = getIntArray(store, "MarketStoreItemsCount")[0];
    ASSERT_TRUE(runUntil([&] { return c->once; }, 40));
    gen()->stopSequence("sendCustomers");  // the next customer would take a basket meanwhile
    EXPECT_EQ(counter(18)->CurrentQuantity, 3);
    EXPECT_TRUE(shown("Counters/counter5/basketPlace"));
    auto* basket = eng->find("Counters/counter5/basketPlace")->get<dropedBasketHandling>();
    EXPECT_EQ(basket->itemsCount[0], 1);
    EXPECT_FALSE(c->cart->activeSelf());

    // The cart collects the basket and brings it home; the carrot goes back into the store.
    tap("Counters/counter5/basketPlace");
    ASSERT_TRUE(runUntil([&] { return !shown("Counters/counter5/basketPlace"); }, 20));
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount")[0], carrotsInStore + 1);
    EXPECT_EQ(level().MarketStoreItemsCount_temp[0], 10 + 1);
    EXPECT_EQ(player()->firstQueued(), counter(18));
    // Home by the returned side: the basket lands on the ready side before the returned ones are taken.
    const auto& route = player()->WPH->waypoints;
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route[route.size() - 2]->node()->name, "waypoint 41");
    EXPECT_EQ(route.back()->node()->name, "waypoint 40");
    EXPECT_EQ(counter(18)->col_no, 2);
    ASSERT_TRUE(runUntil([&] { return player()->currentCountersDetail() == counter(18); }, 20));
    EXPECT_EQ(counter(18)->CurrentQuantity, 4);
}

// The cart already stands at the counter where the basket falls: a tap on the basket (or on
// the counter) still picks it up and heads home with it.
TEST_F(Customers, ABasketDroppedWhereTheCartStandsIsPickedUpByATap) {
    for (const char* tapped : {"Counters/counter5/basketPlace", "Counters/counter5"}) {
        openQuiet(5);
        data()->custOrderNO = {1};
        data()->allLevelItem_list = {5};
        customerHandler* c = gen()->createCustomer();
        ASSERT_EQ(counterNumbers(c), (std::vector<int>{18, 5, 16, 18}));
        tap("Counters/counter18");
        tap("Counters/counter5");
        // An empty queue together with standsAt means the cart has finished its trip, so the later
        // tap finds it with no move pending.
        ASSERT_TRUE(runUntil([&] { return player()->selectedCountersList.empty() && player()->standsAt(counter(5)); }, 40));
        ASSERT_TRUE(runUntil([&] { return c->once; }, 80));
        gen()->stopSequence("sendCustomers");
        ASSERT_TRUE(shown("Counters/counter5/basketPlace"));
        ASSERT_TRUE(player()->standsAt(counter(5)));
        tap(tapped);
        EXPECT_FALSE(shown("Counters/counter5/basketPlace")) << tapped;
        EXPECT_EQ(player()->pickUpBasket, 1) << tapped;
        EXPECT_EQ(player()->firstQueued(), counter(18)) << tapped;
        EXPECT_TRUE(player()->isMoving()) << tapped;
    }
}

// Nobody taps counter 16, so the customer waits at the reception until its patience ends. Taking
// the item had already lowered the stock from 10 to 9 and counted a sale; leaving undoes both, and
// neither the cash nor the served count moves.
TEST_F(Customers, LeavingTheReceptionUnpaidPutsTheItemsBack) {
    openQuiet(5);
    data()->custOrderNO = {1};
    data()->allLevelItem_list = {7};
    customerHandler* c = gen()->createCustomer();
    player()->CH->addOne(7);
    tap("Counters/counter18");
    tap("Counters/counter7");
    ASSERT_TRUE(runUntil([&] { return c->iswaiting && c->firstCounter() == counter(16); }, 40));
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount")[6], 9);
    EXPECT_EQ(store.getInt("sellInMarket_achievement"), 1);
    ASSERT_TRUE(runUntil([&] { return customerAt("customer1") == nullptr; }, 60));
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount")[6], 10);
    EXPECT_EQ(store.getInt("sellInMarket_achievement"), 0);
    EXPECT_EQ(level().currentServeCustomer, 0);
    EXPECT_EQ(store.getInt("Total_cash"), 500);
}
