#include <string>
#include <vector>

#include "FarmFixture.h"
#include "engine/Node.h"
#include "farm/TruckHandling.h"
#include "farm/TruckLoad.h"
#include "platform/Notifications.h"
#include "state/ItemStock.h"

using namespace qm;

// The load put together in the loading prompt: a step adds (+n) or takes back (-n) one unit of
// item n and answers whether it was taken.
TEST(TruckLoadTest, NeverMoreThanTheStoreHoldsNorMoreThanTheTruckTakes) {
    struct Case {
        const char* what;
        std::vector<int> store;
        int capacity;
        std::vector<int> steps;
        std::vector<bool> taken;
        int total;
    };
    const std::vector<Case> cases = {
        {"the eleventh unit into a 10-unit truck", {12}, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {true, true, true, true, true, true, true, true, true, true, false}, 10},
        {"a unit taken back makes room again", {12}, 2, {1, 1, 1, -1, 1}, {true, true, false, true, true}, 2},
        {"no more of an item than the store holds", {2, 5}, 10, {1, 1, 1, 2}, {true, true, false, true}, 3},
        {"nothing taken back that is not on the truck", {3}, 10, {-1, 1, -2, -1, -1}, {false, true, false, true, false}, 0},
        {"items outside 1..15", {3}, 10, {0, 16, -16}, {false, false, false}, 0},
        {"negative store counts and capacity count as none", {-4, 3}, -1, {1, 2}, {false, false}, 0},
    };
    for (const Case& c : cases) {
        TruckLoad load(c.store, c.capacity);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            int s = c.steps[i];
            bool taken = s > 0 ? load.add(s) : load.remove(-s);
            EXPECT_EQ(taken, c.taken[i]) << c.what << ", step " << i;
        }
        EXPECT_EQ(load.total(), c.total) << c.what;
        int onTruck = 0, left = 0;
        for (int n = 1; n <= 15; ++n) {
            onTruck += load.onTruck(n);
            left += load.leftInStore(n);
            EXPECT_GE(load.leftInStore(n), 0) << c.what << ", item " << n;
        }
        EXPECT_EQ(onTruck, c.total) << c.what;
        EXPECT_EQ(load.storeLeft(), left) << c.what;
    }
}

// The truck on the game's own farm.
class TruckTest : public FarmFixture {
protected:
    TruckHandling& truck() { return *TruckHandling::instance; }
    Node* at(const std::string& path) { return eng->find(path); }
    Node* storeItem(int n) { return at("UI Root/FarmStore_panel/prompt/storeItem/UIGrid/item" + std::to_string(n)); }
    // A trip under way with `units` carrots, due in `seconds`.
    void tripOnTheRoad(int units, int seconds) {
        store.setInt("TruckInMarket", 1);
        ItemStock::truck.write(store, {units});
        scheduleNotification(host, "trip", seconds, 1001);
    }
    void stock(std::vector<int> units) { ItemStock::farmStore.write(store, std::move(units)); }
    // Opens the loading prompt and loads `units` of item n.
    void load(int n, int units) {
        truck().TruckBtn_farm();
        run(0.5);
        for (int i = 0; i < units; ++i) truck().addItemToTruck(storeItem(n));
    }
};

// A refused unit shakes its button; the prompt's buttons do nothing once it is closing.
TEST_F(TruckTest, ARefusedUnitShakesItsButtonAndAClosingPromptIgnoresItsButtons) {
    stock({1});
    enter();
    load(1, 1);
    truck().addItemToTruck(storeItem(1));
    EXPECT_EQ(storeItem(1)->animator->clip, "scale2");
    EXPECT_EQ(truck().load().total(), 1);
    Farm_UIHandling::FUM->cross_Prompt(at("UI Root/FarmStore_panel/prompt/crossBtn"));
    truck().subItemFromTruck(at("UI Root/FarmStore_panel/prompt/truckItem/UIGrid/item1"));
    truck().proceedTruck();
    EXPECT_EQ(truck().load().total(), 1);
    EXPECT_EQ(store.getInt("TruckInMarket"), 0);
    EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), 1);
    EXPECT_LE(secondsLeft(host, 1001), 0);
}

// With saving failing, nothing is paid and nothing moves: not the start, not the upgrade, not
// the instant arrival; the player hears the error.
TEST_F(TruckTest, WhenSavingFailsNothingIsPaidAndNothingMoves) {
    stock({4});
    store.setInt("Total_gem", 50);
    enter();
    load(1, 2);
    store.setWritable(false);
    played.clear();
    truck().proceedTruck();
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(store.getInt("TruckInMarket"), 0);
    EXPECT_EQ(ItemStock::farmStore.read(store)[0], 4);
    EXPECT_LE(secondsLeft(host, 1001), 0) << "no trip announced that never left";

    truck().TruckBtnUI_farm();
    run(0.5);
    truck().UpgradeTruck();
    EXPECT_EQ(store.getInt("Total_gem"), 50);
    EXPECT_EQ(store.getInt("TruckUpgradeNo"), 1);
    EXPECT_EQ(count("errorSound"), 2);

    store.setWritable(true);
    tripOnTheRoad(3, 200);
    truck().checkForTruckProcess();
    truck().TruckBtnUI_farm();
    run(0.5);
    store.setWritable(false);
    truck().InstantProcessTruck();
    EXPECT_EQ(store.getInt("Total_gem"), 50);
    EXPECT_EQ(store.getInt("TruckInMarket"), 1);
    EXPECT_EQ(ItemStock::truck.read(store)[0], 3);
    EXPECT_EQ(ItemStock::marketStore.read(store)[0], 0);
    EXPECT_EQ(count("errorSound"), 3);
}

// An arrival whose unloading cannot be saved keeps the load on the truck and tries again; once
// saving works it unloads exactly once.
TEST_F(TruckTest, AnArrivalThatCannotBeSavedUnloadsOnceSavingWorks) {
    tripOnTheRoad(5, 3);
    enter();
    store.setWritable(false);
    run(5);
    EXPECT_EQ(store.getInt("TruckInMarket"), 1);
    EXPECT_EQ(ItemStock::truck.read(store)[0], 5);
    EXPECT_EQ(ItemStock::marketStore.read(store)[0], 0);
    store.setWritable(true);
    run(3);
    EXPECT_EQ(store.getInt("TruckInMarket"), 0);
    EXPECT_EQ(ItemStock::truck.read(store)[0], 0);
    EXPECT_EQ(ItemStock::marketStore.read(store)[0], 5);
    EXPECT_EQ(store.getInt("MarketStoreCurrentCount"), 5);
    run(10);
    EXPECT_EQ(ItemStock::marketStore.read(store)[0], 5);
}

// The truck's clock runs on the farm only: a trip that ends while the player is in a market
// level or the counter store keeps its load until the farm opens, whose first tick unloads it.
TEST_F(TruckTest, ATripThatEndsAwayFromTheFarmArrivesWhenTheFarmOpens) {
    struct Case {
        const char* scene;
        int level;
    };
    for (const Case& c : {Case{"market_Upgrade", 0}, Case{"market_gameplayD", 1}}) {
        store.deleteAll();
        store.setInt("isTutorialActive", 0);
        tripOnTheRoad(4, 2);
        bootInto(c.scene, c.level);
        run(5);
        EXPECT_EQ(store.getInt("TruckInMarket"), 1) << c.scene;
        EXPECT_EQ(ItemStock::truck.read(store)[0], 4) << c.scene;
        // The market's own stock (its tutorial tops an empty store up) stays the market's.
        int before = ItemStock::marketStore.read(store)[0];
        enter();
        EXPECT_EQ(store.getInt("TruckInMarket"), 0) << c.scene;
        EXPECT_EQ(ItemStock::marketStore.read(store)[0], before + 4) << c.scene;
        EXPECT_EQ(ItemStock::truck.read(store)[0], 0) << c.scene;
    }
}

// The truck prompt's upgrade pays only for the level it shows.
TEST_F(TruckTest, TheUpgradePaysOnlyForTheLevelThePromptShows) {
    store.setInt("Total_gem", 100);
    enter();
    truck().TruckBtnUI_farm();
    run(0.5);
    store.setInt("TruckUpgradeNo", 2);
    truck().UpgradeTruck();
    EXPECT_EQ(store.getInt("Total_gem"), 100);
    EXPECT_EQ(store.getInt("TruckCapacity"), 10);
    truck().TruckBtnUI_farm();
    truck().UpgradeTruck();
    EXPECT_EQ(store.getInt("Total_gem"), 75);
    EXPECT_EQ(store.getInt("TruckUpgradeNo"), 3);
    EXPECT_EQ(store.getInt("TruckCapacity"), 15);
}

// During the farm tutorial the instant arrival is free and the arrival moves the tutorial to
// its delivery step.
TEST_F(TruckTest, DuringTheTutorialTheInstantArrivalIsFree) {
    store.setInt("Total_gem", 0);
    tripOnTheRoad(2, 200);
    enter();
    store.setInt("isTutorialActive", 1);
    truck().TruckBtnUI_farm();
    run(0.5);
    EXPECT_EQ(text("UI Root/Truck_panel/prompt/InstantReach/instantBtn/amount"), "Free");
    truck().InstantProcessTruck();
    EXPECT_EQ(store.getInt("Total_gem"), 0);
    EXPECT_EQ(ItemStock::marketStore.read(store)[0], 2);
    run(1.5);
    EXPECT_EQ(store.getInt("TutorialActiveStep"), 44);
    EXPECT_EQ(text("UI Root/Truck_panel/prompt/InstantReach/truckTime2"), "Reached");
}

// Back in the foreground during the return from the market, the truck stands at the farm at
// once, whole; a trip started then is not stopped by the return it cut short.
TEST_F(TruckTest, AReturnCutShortByTheForegroundLeavesTheNextTripAlone) {
    tripOnTheRoad(2, 0);
    stock({3});
    enter();
    ASSERT_EQ(store.getInt("TruckInMarket"), 0);
    run(5);  // the return has begun to fade the truck out
    eng->setFocus(false);
    eng->setFocus(true);
    Node* picture = at("GamePlay/TruckHandling/Truck");
    EXPECT_FLOAT_EQ(picture->alpha, 1.f);
    EXPECT_FALSE(shown("GamePlay/TruckHandling/unloading"));
    EXPECT_TRUE(picture->collider->enabled);
    load(1, 1);
    truck().proceedTruck();
    run(8);
    EXPECT_TRUE(shown("GamePlay/TruckHandling/Truck2/box")) << "still on its way with the load";
    EXPECT_FALSE(picture->collider->enabled);
    EXPECT_GT(at("GamePlay/TruckHandling/Truck2")->worldPosition().x, at("GamePlay/TruckHandling/path/p1")->worldPosition().x);
}
