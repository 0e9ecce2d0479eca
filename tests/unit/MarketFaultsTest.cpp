/*
 * Gives the market incomplete scenes and bad stored values and checks that each leads to a log
 * line and a sensible state. The first test builds its own small scene and engine, so the counter
 * and the customer generator run without a player or a level controller. The other two boot the
 * market through MarketFixture, with the bad value stored before open reads it.
 */
#include <gtest/gtest.h>

#include "market/MarketLevelState.h"

#include "MarketFixture.h"
#include "TestAssets.h"
#include "market/CustomerGeneration.h"
#include "market/cartHandling.h"
#include "state/SavedState.h"

using namespace qm;

// A floor that lacks what the code looks for takes a logged path, never a crash.
TEST(MarketFaults, ABareCounterAndAStrayTemplateAreLoggedAndLeftAlone) {
    Log::setQuiet(true);
    TestAssets assets;
    assets.prefab("notACustomer", R"({"name": "thing"})");
    // The counter has no child nodes, and the template named by the generator is a bare node
    // without components.
    assets.scene("floor", R"({"camera": {"orthoSize": 6.4}, "roots": [
        {"name": "Counters", "children": [
            {"name": "counter3", "collider": {"box": [1, 1]},
             "components": [{"type": "countersDetail", "row_No": 2, "col_no": 2}]}]},
        {"name": "customerGenerator", "components": [{"type": "CustomerGeneration",
             "customerTemplates": ["notACustomer"]}]}]})");
    Engine eng(assets.dir(), 1);
    std::string err;
    ASSERT_TRUE(eng.loadAssets(&err)) << err;
    registerMarketComponents(eng.registry());
    MemoryStore store;
    eng.provide<KeyValueStore>(&store);
    // No level controller here to reset the level's shared values; earlier tests may have left them.
    MarketLevelState::current().reset();
    LogCapture log;
    ASSERT_TRUE(eng.loadSceneNow("floor"));
    // Gives the components a second's worth of updates at sixty a tick count, so that faults in
    // start-up and in updating both have a chance to be logged.
    for (int i = 0; i < 60; ++i) eng.tick();
    auto* c = eng.find("Counters/counter3")->get<countersDetail>();
    EXPECT_TRUE(log.contains("counter3 has no stop"));
    EXPECT_TRUE(log.contains("has no customerPlace"));
    EXPECT_TRUE(log.contains("has no item1"));
    c->tap();
    EXPECT_TRUE(log.contains("was tapped but the market has no Player"));
    // Calls the start and the end of a service directly, as there is no Player to bring them
    // about.
    c->startFilling();
    c->PlayerFilledCounter();
    EXPECT_TRUE(log.contains("a service ended without a player"));
    EXPECT_EQ(CustomerGeneration::instance->createCustomer(), nullptr);
    EXPECT_TRUE(log.contains("the template notACustomer makes no customer"));
    // A customer that could not be made must not be counted as generated.
    EXPECT_EQ(CustomerGeneration::instance->totalCustomerGenerated, 0);
}

class MarketStockFaults : public MarketFixture {};

TEST_F(MarketStockFaults, AShortStoredStockReadsAsZerosAndIsWrittenWhole) {
    returningPlayer();
    store.setText("MarketStoreItemsCount", "3,2");
    open(5);
    run(0.1);
    // The level's working copy is already padded on loading, before anything is written back.
    EXPECT_EQ(level().MarketStoreItemsCount_temp, (std::vector<int>{3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    LogCapture log;
    // Item 2 is the second entry, which goes from 2 to 1. The write stores all fifteen counts,
    // which repairs the short array.
    changeSavedStock(*eng, 2, -1);
    EXPECT_TRUE(log.contains("MarketStoreItemsCount holds 2 entries"));
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount"), (std::vector<int>{3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Never below zero.
    changeSavedStock(*eng, 5, -1);
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount")[4], 0);
}

TEST_F(MarketStockFaults, ACartLevelOutsideTheTableKeepsTheScenesCapacity) {
    returningPlayer();
    // Stored before open, since the cart takes its level from the store when the market starts.
    // The value 9 matches no row, so the capacity of 8 set in the scene remains.
    store.setInt("cart_upgradeNo", 9);
    LogCapture log;
    open(5);
    run(0.1);
    EXPECT_EQ(player()->CH->cartCapacity, 8);
    EXPECT_TRUE(log.contains("cart_upgradeNo holds 9"));
}
