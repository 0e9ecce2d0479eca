/*
 * Checks how AlStateKey fills the saved state at the start of the game: defaults for absent keys,
 * stored values kept, and in-memory mirrors of some of them. Each launch builds a new engine on
 * the same store, so a second launch acts as a restart with the data of the first. The store in
 * use also logs the key of each write, which lets tests check the order of the defaults and that a
 * later start writes almost nothing. All the work happens while the component is being added, so
 * no tick is needed before checking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/StateHelpers.h"
#include "platform/fake/MemoryStore.h"
#include "state/AlStateKey.h"

using namespace qm;

namespace {

// Passes everything to a memory store and notes the key of every write, in order.
class WriteLog : public KeyValueStore {
public:
    MemoryStore inner;
    std::vector<std::string> writes;

    bool hasKey(const std::string& k) override { return inner.hasKey(k); }
    ValueKind kindOf(const std::string& k) override { return inner.kindOf(k); }
    int getInt(const std::string& k, int d = 0) override { return inner.getInt(k, d); }
    void setInt(const std::string& k, int v) override {
        writes.push_back(k);
        inner.setInt(k, v);
    }
    float getFloat(const std::string& k, float d = 0) override { return inner.getFloat(k, d); }
    void setFloat(const std::string& k, float v) override {
        writes.push_back(k);
        inner.setFloat(k, v);
    }
    std::string getText(const std::string& k, const std::string& d = "") override { return inner.getText(k, d); }
    void setText(const std::string& k, const std::string& v) override {
        writes.push_back(k);
        inner.setText(k, v);
    }
    void deleteKey(const std::string& k) override { inner.deleteKey(k); }
    void deleteAll() override { inner.deleteAll(); }
    std::vector<std::string> keys() override { return inner.keys(); }

    // Gives the position of the key's first write, or writes.size() when it was never written.
    // Callers must rule out that second case before comparing positions.
    size_t firstWrite(const std::string& key) const {
        return size_t(std::find(writes.begin(), writes.end(), key) - writes.begin());
    }
};

class AlStateKeyTest : public ::testing::Test {
protected:
    // Belongs to the fixture and not to the engine, so its contents survive a relaunch.
    WriteLog store;
    // Stands still unless a test moves it, so stored dates can be compared as exact text.
    ManualClock clock{*parseIsoTicks("2026-03-14T09:00:00")};
    std::unique_ptr<Engine> eng;
    AlStateKey* state = nullptr;

    // One start of the game on the same store.
    AlStateKey* launch() {
        // The old engine goes first and takes its AlStateKey along. A pointer kept from an earlier
        // launch is dead from here on.
        eng.reset();
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        // The services have to be in place before the component is added, since it reads and
        // writes the store as it is created.
        eng->provide<KeyValueStore>(&store);
        eng->provide<WallClock>(&clock);
        Node* n = eng->createNode("Engine");
        state = eng->addComponent<AlStateKey>(n);
        return state;
    }
    void TearDown() override { eng.reset(); }
};

TEST_F(AlStateKeyTest, FreshInstallValues) {
    launch();
    struct Case {
        std::string key;
        int value;
    };
    std::vector<Case> ints = {
        {"Total_cash", 500},       {"Total_gem", 50},           {"MarketStoreLimit", 1000},
        {"MarketStoreCurrentCount", 0}, {"MarketStoreUpgradeNo", 1}, {"FarmStoreLimit", 50},
        {"FarmStoreUpgradeNo", 0}, {"FarmStoreCurrentCount", 0}, {"TruckCapacity", 10},
        {"TruckUpgradeNo", 1},     {"TruckInMarket", 0},        {"fertilizer_Quantity", 10},
        {"isTutorialActive", 1},   {"isTutorial_MarketActive", 1}, {"TutorialActiveStep", 0},
        {"shipCompleteTime", 600}, {"isShipInFarm", 0},         {"cart_upgradeNo", 1},
        {"isSound", 1},            {"isSfx", 1},                {"isVibration", 1},
        {"isRateUsDone", 0},       {"rateUsCount", 0},          {"currentDay", 0},
        {"Factory1_UpgradeNo", 1}, {"Factory6_Bought", 0},      {"Vegtable1_baseNo", 1},
        {"BigHeart", 0},           {"mainGate", 0},             {"crapStatue", 0},
    };
    // Written out here instead of read from AlStateKey::alwaysOwnedCounters, so that a change to
    // that table shows up as a failure.
    const std::set<int> owned = {1, 7, 10, 16, 17, 18, 19};
    for (int n = 1; n <= 19; ++n) {
        ints.push_back({keys::counterBought(n), owned.count(n) ? 1 : 0});
        ints.push_back({keys::counterUpgradeNo(n), 1});
    }
    for (auto& c : ints) {
        EXPECT_EQ(store.kindOf(c.key), ValueKind::Int) << c.key;
        // The fallback -99 is no value in the table, so an absent key cannot pass for a stored 0.
        EXPECT_EQ(store.getInt(c.key, -99), c.value) << c.key;
    }

    const std::string now = ticksToText(clock.nowTicks());
    EXPECT_EQ(store.getText("CurDate3"), now);
    EXPECT_EQ(store.getText("customerStartDate"), now);
    // Only the kind is checked for these two; their default text is left open.
    EXPECT_EQ(store.kindOf("PlayerName"), ValueKind::Text);
    EXPECT_EQ(store.kindOf("UpgradingCounterList"), ValueKind::Text);

    // The three stock arrays have 15 slots each, while the ship arrays below have 3.
    const std::vector<int> zeros15(15, 0);
    EXPECT_EQ(getIntArray(store, "MarketStoreItemsCount"), zeros15);
    EXPECT_EQ(getIntArray(store, "FarmStoreItemsCount"), zeros15);
    EXPECT_EQ(getIntArray(store, "TruckItemsCount"), zeros15);
    EXPECT_EQ(getIntArray(store, "itemNo_ship"), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(getIntArray(store, "itemNoCount_ship"), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(getIntArray(store, "itemsDone_ship"), (std::vector<int>{0, 0, 0}));

    // Owned by other components; this one leaves them absent.
    for (const char* key : {"levelDetail", "levelBatch", "isLoadFromServer", "saveString", "lastCustomer",
                            "privacyPolicy", "leaderBoardScore"})
        EXPECT_FALSE(store.hasKey(key)) << key;

    EXPECT_EQ(state->truckCompleteTime, 300);
    EXPECT_EQ(state->shipCompleteTime, 600);
    EXPECT_EQ(state->FarmStoreItemsCount, zeros15);
    EXPECT_EQ(AlStateKey::instance, state);
}

TEST_F(AlStateKeyTest, ServiceCountersAreOwnedAgainOnEveryCreation) {
    launch();
    // Takes two service counters away and changes two ordinary ones, to show that the second
    // launch restores only the first pair.
    store.setInt("counter7_Bought", 0);
    store.setInt("counter17_Bought", 0);
    store.setInt("counter2_Bought", 1);  // bought by the player: stays
    store.setInt("counter3_Bought", 0);
    launch();
    EXPECT_EQ(store.getInt("counter7_Bought"), 1);
    EXPECT_EQ(store.getInt("counter17_Bought"), 1);
    EXPECT_EQ(store.getInt("counter2_Bought"), 1);
    EXPECT_EQ(store.getInt("counter3_Bought"), 0);
}

TEST_F(AlStateKeyTest, TruckTripTimeComesFromTheTruckLevel) {
    struct Case {
        int level;
        int seconds;
        // Levels 1 to 3 take 300, 240 and 180 seconds, a minute less per level. A level outside
        // that range, such as 0 or 9, gets the 300 of level 1 and a warning.
        bool warns;
    } const cases[] = {{1, 300, false}, {2, 240, false}, {3, 180, false}, {0, 300, true}, {9, 300, true}};
    for (auto& c : cases) {
        store.setInt("TruckUpgradeNo", c.level);
        // A new capture for each case, so that a warning from one level is not counted for the
        // next.
        LogCapture log;
        launch();
        EXPECT_EQ(state->truckCompleteTime, c.seconds) << "level " << c.level;
        EXPECT_EQ(log.contains("TruckUpgradeNo"), c.warns) << "level " << c.level;
        EXPECT_EQ(store.getInt("TruckUpgradeNo"), c.level) << "never rewritten";
    }
}

TEST_F(AlStateKeyTest, KeysOfNumberedThingsArePlainConcatenations) {
    // The two numbers are joined without a separator, so 1 and 2 give "12" while 2 and 1 give
    // "21". The spelling "Vegtable" is part of the saved key: changing it would lose touch with
    // the values already stored.
    EXPECT_EQ(keys::cropPlotStartedTime("Vegtable", 1, 2), "Vegtable12_StartedTime");
    EXPECT_EQ(keys::cropPlotStartedTime("Vegtable", 2, 1), "Vegtable21_StartedTime");
    EXPECT_EQ(keys::cropIsBought("Fruit", 3), "Fruit3_isBought");
    EXPECT_EQ(keys::counterUpgradeNo(17), "counter17_upgradeNo");
    EXPECT_EQ(keys::factoryCurrentQuantity(4), "Factory4_currentQuantity");
    EXPECT_EQ(keys::counterBought(3), "counter3_Bought");
    EXPECT_EQ(keys::factoryUpgradeNo(6), "Factory6_UpgradeNo");
    EXPECT_EQ(keys::farmCustomerStatus(2), "Farm_customerStatus2");
    EXPECT_EQ(keys::requestingItem(4), "requestingItem4");

    launch();
    // Samples the edges of what a launch creates: plot keys reach 36, that is group 3, plot 6.
    for (const char* key : {"Vegtable12_StartedTime", "Vegtable21_StartedTime", "Plant36_StartedTime",
                            "Fruit11_StartedTime", "Fruit3_StartedBase", "Plant2_isBought"})
        EXPECT_TRUE(store.hasKey(key)) << key;
    // One step past each edge: plot 7, group 4, plot 0, counter 20 and factory 7 must not exist.
    for (const char* key : {"Fruit37_StartedTime", "Fruit41_StartedTime", "Vegtable10_StartedTime", "counter20_Bought",
                            "Factory7_Bought"})
        EXPECT_FALSE(store.hasKey(key)) << key;
}

TEST_F(AlStateKeyTest, ExistingValuesAreKeptAndMirrored) {
    // All fifteen values differ, so a shifted or shortened copy would show.
    const std::vector<int> stock = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    store.setInt("Total_cash", 77);
    // A stored 0 has to survive: whether the key exists decides about the default, not whether its
    // value is zero.
    store.setInt("Total_gem", 0);
    store.setText("PlayerName", "Bob");
    store.setInt("isSound", 0);
    store.setInt("isVibration", 0);
    store.setInt("shipCompleteTime", 3000);
    store.setInt("BigHeart", 1);
    store.setInt("pigStatue", 2);
    store.setInt("counter5_upgradeNo", 3);
    store.setInt("isTutorialActive", 0);
    store.setText("CurDate3", "12345");
    setIntArray(store, "FarmStoreItemsCount", stock);
    setIntArray(store, "itemNo_ship", {4, 9, 12});
    launch();
    EXPECT_EQ(store.getInt("Total_cash"), 77);
    EXPECT_EQ(store.getInt("Total_gem"), 0);
    EXPECT_EQ(store.getText("PlayerName"), "Bob");
    EXPECT_EQ(store.getInt("BigHeart"), 1);
    EXPECT_EQ(store.getInt("pigStatue"), 2);
    EXPECT_EQ(store.getInt("counter5_upgradeNo"), 3);
    EXPECT_EQ(store.getInt("isTutorialActive"), 0);
    EXPECT_EQ(store.getText("CurDate3"), "12345");
    EXPECT_EQ(state->isSound, 0);
    // This key was not stored beforehand, so it shows the default 1 between two mirrored zeros.
    EXPECT_EQ(state->isSfx, 1);
    EXPECT_EQ(state->isVibration, 0);
    EXPECT_EQ(state->shipCompleteTime, 3000);
    EXPECT_EQ(state->FarmStoreItemsCount, stock);
    EXPECT_EQ(state->itemNo_ship, (std::vector<int>{4, 9, 12}));
    // Memory-only tutorial flags start over whatever happened before.
    state->isStoreTut = 0;
    launch();
    // launch() has replaced `state`, so this reads the new component, not the one changed above.
    EXPECT_EQ(state->isStoreTut, 1);
}

TEST_F(AlStateKeyTest, ALaterStartWritesOnlyTheForcedCounters) {
    launch();
    // Forgets the writes of the first start; the values themselves stay in the store.
    store.writes.clear();
    launch();
    std::vector<std::string> expected;
    for (int n : AlStateKey::alwaysOwnedCounters) expected.push_back(keys::counterBought(n));
    // Comparing whole lists catches an extra write as well as a missing one, and fixes the order
    // of the forced counters.
    EXPECT_EQ(store.writes, expected);
}

TEST_F(AlStateKeyTest, DefaultsAreWrittenInStepOrder) {
    launch();
    ASSERT_FALSE(store.writes.empty());
    EXPECT_EQ(store.writes.front(), "PlayerName");
    EXPECT_EQ(store.writes.back(), "rateUsCount");
    // Each pair: the last key of one step before the first key of the next, plus the order
    // inside steps that the rest of the game depends on.
    const std::pair<const char*, const char*> before[] = {
        {"PlayerName", "Total_cash"},
        {"fertilizer_Quantity", "FarmStoreItemsCount"},
        {"FarmStoreItemsCount", "TruckItemsCount"},
        {"TruckItemsCount", "BigHeart"},
        {"mainGate", "pigStatue"},
        {"crapStatue", "Vegtable1_isBought"},
        {"Vegtable3_StartedBase", "Plant1_isBought"},
        {"Fruit36_StartedTime", "Factory1_UpgradeNo"},
        {"Factory6_currentQuantity", "CustomerInFarm_no"},
        {"requestingItem4", "isShipInFarm"},
        {"itemsDone_ship", "shipCompleteTime"},
        {"shipCompleteTime", "MarketStoreItemsCount"},
        {"MarketStoreUpgradeNo", "counter1_Bought"},
        {"counter19_upgradeNo", "cart_upgradeNo"},
        {"currentDay", "isSound"},
        {"isVibration", "isRateUsDone"},
    };
    for (auto& [a, b] : before) {
        size_t ia = store.firstWrite(a), ib = store.firstWrite(b);
        // A key that was never written has the position writes.size(). Without these two checks, a
        // missing second key would pass as coming last.
        ASSERT_LT(ia, store.writes.size()) << a << " never written";
        ASSERT_LT(ib, store.writes.size()) << b << " never written";
        EXPECT_LT(ia, ib) << a << " should come before " << b;
    }
    // Step 6: all nineteen "not owned" first, then the forced ones, then the levels.
    size_t lastZero = store.firstWrite("counter19_Bought");
    // counter1_Bought is written twice, first as 0 and later as 1. firstWrite() would find the 0,
    // so the search starts just after the last counter's default.
    size_t forced = size_t(std::find(store.writes.begin() + long(lastZero) + 1, store.writes.end(),
                                     "counter1_Bought") -
                           store.writes.begin());
    ASSERT_LT(forced, store.writes.size()) << "counter1_Bought is forced after the defaults";
    // The levels come only after the forced writes, so the three groups do not mix.
    EXPECT_LT(forced, store.firstWrite("counter1_upgradeNo"));
}

TEST_F(AlStateKeyTest, ABadStoredArrayKeepsTheStoreAndGivesAFullMirror) {
    // Three numbers where fifteen belong, and below it a text that holds none.
    store.setText("FarmStoreItemsCount", "4,5,6");
    store.setText("MarketStoreItemsCount", "lots");
    LogCapture log;
    launch();
    // The numbers that could be read keep their places and the other twelve become 0, so code that
    // indexes the mirror always finds fifteen slots.
    std::vector<int> farm(15, 0);
    farm[0] = 4, farm[1] = 5, farm[2] = 6;
    EXPECT_EQ(state->FarmStoreItemsCount, farm);
    EXPECT_EQ(state->MarketStoreItemsCount, std::vector<int>(15, 0));
    // The bad text stays as it was: the repair happens in memory only, and the log reports it.
    EXPECT_EQ(store.getText("FarmStoreItemsCount"), "4,5,6");
    EXPECT_EQ(store.getText("MarketStoreItemsCount"), "lots");
    EXPECT_TRUE(log.contains("FarmStoreItemsCount"));
    EXPECT_TRUE(log.contains("MarketStoreItemsCount"));
}

TEST_F(AlStateKeyTest, ANonsenseShipTimeIsNotUsed) {
    store.setInt("shipCompleteTime", -5);
    LogCapture log;
    launch();
    // A negative time gives way to the default of 600 seconds, and the log names the key.
    EXPECT_EQ(state->shipCompleteTime, 600);
    EXPECT_TRUE(log.contains("shipCompleteTime"));
}

TEST_F(AlStateKeyTest, WithoutAStoreItLogsAndWritesNothing) {
    // Does not use launch(), which would provide the store.
    eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
    eng->provide<WallClock>(&clock);
    LogCapture log;
    AlStateKey* s = eng->addComponent<AlStateKey>(eng->createNode("Engine"));
    EXPECT_TRUE(log.contains("state store"));
    EXPECT_TRUE(store.writes.empty());
    // The mirrors still hold usable values without a store: the trip time of level 1 and arrays of
    // full length.
    EXPECT_EQ(s->truckCompleteTime, 300);
    EXPECT_EQ(s->MarketStoreItemsCount.size(), 15u);
}

TEST_F(AlStateKeyTest, InstanceIsClearedWhenDestroyed) {
    launch();
    ASSERT_EQ(AlStateKey::instance, state);
    eng->destroy(state->node());
    // The test allows the removal one tick and does not ask for a cleared instance straight after
    // destroy().
    eng->tick();
    EXPECT_EQ(AlStateKey::instance, nullptr);
}

TEST(AlStateKeyTablesTest, RandomTipDrawsEveryTipAndNothingElse) {
    Random random(3);
    // Holds the addresses of table entries. As std::find stops at the first equal text, two
    // identical tips would count once and fail the size check below.
    std::set<const std::string*> seen;
    // The seed is fixed, so the 500 draws are the same on each run and the test cannot fail by
    // chance.
    for (int i = 0; i < 500; ++i) {
        const std::string& tip = AlStateKey::randomTip(random);
        auto it = std::find(AlStateKey::loadingTips.begin(), AlStateKey::loadingTips.end(), tip);
        ASSERT_NE(it, AlStateKey::loadingTips.end());
        seen.insert(&*it);
    }
    EXPECT_EQ(seen.size(), AlStateKey::loadingTips.size());
}

} // namespace
