#include <numeric>
#include <string>
#include <vector>

#include "FarmFixture.h"
#include "farm/FarmSelection.h"
#include "farm/cameraMovement.h"
#include "farm/factoryHandling.h"
#include "platform/Notifications.h"
#include "state/ItemStock.h"

using namespace qm;

// The six factories of the farm scene on the recording host, whose notification schedule runs on
// the test's clock as a device's would.
class FactoryHandlingTest : public FarmFixture {
protected:
    factoryHandling& factory(const std::string& name) {
        Node* n = eng->find("GamePlay/" + name);
        EXPECT_NE(n, nullptr) << name;
        auto* f = n ? n->get<factoryHandling>() : nullptr;
        EXPECT_NE(f, nullptr) << name;
        return *f;
    }
    // The delay of the last notification set for `id`; -1 when none was.
    int lastDelay(int id) {
        const RecordingHost::Call* c = lastSetup(id);
        return c ? std::stoi(c->args.at(2)) : -1;
    }
    void bought(int no, int quantity, int level = 1, int state = 1) {
        store.setInt("Factory" + std::to_string(no) + "_Bought", state);
        store.setInt("Factory" + std::to_string(no) + "_isStarted", 1);
        store.setInt("Factory" + std::to_string(no) + "_currentQuantity", quantity);
        store.setInt("Factory" + std::to_string(no) + "_UpgradeNo", level);
    }
    // Another case on a fresh player, in the same test.
    void fresh() {
        store.deleteAll();
        store.setInt("isTutorialActive", 0);
        store.setInt("FarmStoreUpgradeNo", 1);
        for (int id = 2001; id <= 2006; ++id) cancelNotification(host, "", 0, id);
        host.clear();
    }
    const RecordingHost::Call* lastSetup(int id) {
        const RecordingHost::Call* found = nullptr;
        for (const auto& c : host.calls())
            if (c.op == "setupNotification" && c.args.at(3) == std::to_string(id)) found = &c;
        return found;
    }
    int quantity(int no) { return store.getInt("Factory" + std::to_string(no) + "_currentQuantity"); }
    int farmStoreSum() {
        auto units = ItemStock::farmStore.read(store);
        return std::accumulate(units.begin(), units.end(), 0);
    }
};

// Started for the first time, a factory asks the host for a notification when its batch will be
// full: (batch - units waiting) x seconds per unit, with the game's title and the factory's message.
TEST_F(FactoryHandlingTest, AFirstStartSchedulesTheRestOfTheBatch) {
    struct Case {
        const char* name;
        int no, level, quantity, id, delay;
    };
    const std::vector<Case> cases = {
        {"henFactory", 3, 1, 2, 2003, 240},   // 6 - 2 units of 60 s
        {"cowFactory", 1, 2, 0, 2001, 300},   // 10 units of 30 s
        {"pigFactory", 2, 3, 14, 2002, 45},   // the last of 15
    };
    for (const Case& c : cases) {
        bought(c.no, c.quantity, c.level);
        store.setInt("Factory" + std::to_string(c.no) + "_isStarted", 0);
    }
    enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lastDelay(c.id), c.delay);
        EXPECT_EQ(store.getInt("Factory" + std::to_string(c.no) + "_isStarted"), 1);
        EXPECT_EQ(factory(c.name).RemainingTime, c.delay);
    }
    const auto* set = lastSetup(2002);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->args.at(0), "Quillmead ");
    EXPECT_EQ(set->args.at(1), factory("pigFactory").description);
    EXPECT_EQ(std::vector<std::string>(set->args.begin() + 4, set->args.end()),
              (std::vector<std::string>{"false", "false", "false", "false", "true", ""}));
    // Factories not bought schedule nothing.
    EXPECT_EQ(lastDelay(2006), -1);
}

// On return the units made meanwhile are added: 130 s left of the 240 s the hen needed for four
// units means one is done and the next is due in 10 s; no time left means the batch is full.
TEST_F(FactoryHandlingTest, UnitsMadeWhileAwayAreAddedWhenTheGameComesBack) {
    bought(3, 2);
    scheduleNotification(host, "", 130, 2003);
    bought(1, 1);  // the cow's notification is not there: its batch counts as full
    enter();
    factoryHandling& hen = factory("henFactory");
    EXPECT_EQ(quantity(3), 3);
    EXPECT_EQ(hen.RemainingTime_temp, 10);
    EXPECT_EQ(store.getInt("henFactory_productGenerated"), 1);
    EXPECT_EQ(quantity(1), 6);
    EXPECT_EQ(store.getInt("cowFactory_productGenerated"), 5);
    EXPECT_EQ(factory("cowFactory").RemainingTime_temp, 0);
    EXPECT_FALSE(factory("cowFactory").isInvoking("CheckTimerFactory"));

    // The next unit comes 10 s later and the rest of the batch is scheduled from it.
    run(10.5);
    EXPECT_EQ(quantity(3), 4);
    EXPECT_EQ(lastDelay(2003), 120);
    EXPECT_EQ(hen.RemainingTime_temp, 60);

    // Away for 70 s more, back in the foreground: one more unit, the next 50 s off.
    clock.advanceSeconds(70);
    eng->setFocus(false);
    eng->setFocus(true);
    EXPECT_EQ(quantity(3), 5);
    EXPECT_EQ(hen.RemainingTime_temp, 50);
}

// Three batches of six between breakdowns: the nineteenth unit since the repair breaks the cow.
TEST_F(FactoryHandlingTest, TheUnitPastTheBreakdownTurnsBreaksTheFactory) {
    struct Case {
        int madeBefore, stateAfter;
    };
    for (const Case& c : std::vector<Case>{{17, 1}, {18, 3}}) {
        SCOPED_TRACE(c.madeBefore);
        fresh();
        bought(1, 4);
        store.setInt("cowFactory_productGenerated", c.madeBefore);
        scheduleNotification(host, "", 45, 2001);  // 15 s left on the fifth unit
        enter();
        ASSERT_EQ(factory("cowFactory").RemainingTime_temp, 15);
        run(15.5);
        EXPECT_EQ(quantity(1), 5);
        EXPECT_EQ(store.getInt("cowFactory_productGenerated"), c.madeBefore + 1);
        EXPECT_EQ(store.getInt("Factory1_Bought"), c.stateAfter);
        if (c.stateAfter == 3) {
            EXPECT_EQ(secondsLeft(host, 2001), 0);
            EXPECT_FALSE(shown("GamePlay/cowFactory/characters"));
            EXPECT_FALSE(factory("cowFactory").isInvoking("CheckTimerFactory"));
        } else {
            EXPECT_EQ(lastDelay(2001), 30);
        }
    }
}

// The basket moves what fits; the item's entry and the store's total grow by the same units,
// once (the fly-up only shows them); what stays in the factory is scheduled again.
TEST_F(FactoryHandlingTest, ACollectionMovesWhatFitsAndKeepsTheStoreTotal) {
    struct Case {
        int storeBefore, moved;
    };
    for (const Case& c : std::vector<Case>{{10, 6}, {47, 3}, {50, 0}}) {
        SCOPED_TRACE(c.storeBefore);
        fresh();
        bought(1, 6);
        std::vector<int> units(15, 0);
        units[0] = c.storeBefore - 2;
        units[9] = 2;  // milk already in the store
        ItemStock::farmStore.write(store, units);
        enter();
        played.clear();
        factory("cowFactory").collectAndStartMaking();
        run(2);
        EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), c.storeBefore + c.moved);
        EXPECT_EQ(farmStoreSum(), store.getInt("FarmStoreCurrentCount"));
        EXPECT_EQ(ItemStock::farmStore.read(store)[9], 2 + c.moved);
        EXPECT_EQ(quantity(1), 6 - c.moved);
        if (c.moved == 0) {
            EXPECT_EQ(count("errorSound"), 1);
            EXPECT_TRUE(shown("UI Root/FarmStoreUpgrade_panel"));
        } else {
            EXPECT_EQ(count("collectItemSound"), 1);
            EXPECT_EQ(lastDelay(2001), c.moved * 30);
            EXPECT_EQ(text("UI Root/factoryItemAnimation/item/count"), "+" + std::to_string(c.moved));
        }
        EXPECT_EQ(shown("GamePlay/cowFactory/bubble"), c.moved < 6);
    }
}

// The instant button pays for what is under way: the unit at its shown price, the repair at its
// fixed price, and nothing at all once the batch is full (the time prompt then goes away).
TEST_F(FactoryHandlingTest, TheInstantFinishChargesForWhatIsUnderWay) {
    struct Case {
        const char* what;
        int state, quantity, secondsLeft;
        int gemsPaid, quantityAfter, stateAfter;
    };
    const std::vector<Case> cases = {
        {"a unit with 90 s left", 1, 2, 90 + 3 * 30, 2, 3, 1},
        {"a unit with 40 s left", 1, 5, 40, 1, 6, 1},
        {"a full batch", 1, 6, 0, 0, 6, 1},
        {"a repair", 2, 3, 100, 5, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        bought(1, c.quantity, 1, c.state);
        store.setInt("Total_gem", 50);
        if (c.secondsLeft > 0) scheduleNotification(host, "", c.secondsLeft, 2001);
        enter();
        factoryHandling& cow = factory("cowFactory");
        cow.Clicked_checkIT(cow.node());
        if (c.quantity < 6 || c.state == 2) {
            EXPECT_TRUE(shown("UI Root/TimePrompt"));
            EXPECT_EQ(FarmSelection::selectedFactory, cow.node());
        } else {
            // A full batch opens no time prompt; one left open from before hides on the tap.
            EXPECT_FALSE(shown("UI Root/TimePrompt"));
            eng->find("UI Root/TimePrompt")->setActive(true);
            FarmSelection::selectFactory(cow.node());
        }
        cow.instantMake();
        EXPECT_EQ(store.getInt("Total_gem"), 50 - c.gemsPaid);
        EXPECT_EQ(quantity(1), c.quantityAfter);
        EXPECT_EQ(store.getInt("Factory1_Bought"), c.stateAfter);
        EXPECT_FALSE(shown("UI Root/TimePrompt"));
        // The next unit starts from scratch.
        if (c.quantityAfter < 6) {
            EXPECT_EQ(lastDelay(2001), (6 - c.quantityAfter) * 30);
        }
    }
}

TEST_F(FactoryHandlingTest, AnInstantFinishShortOfGemsChangesNothing) {
    bought(3, 2);
    store.setInt("Total_gem", 3);
    scheduleNotification(host, "", 230, 2003);  // 50 s left on the third unit: 1 gem
    enter();
    factoryHandling& hen = factory("henFactory");
    hen.Clicked_checkIT(hen.node());
    store.setInt("Total_gem", 0);
    played.clear();
    hen.instantMake();
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(quantity(3), 2);
    EXPECT_EQ(store.getInt("Total_gem"), 0);
    EXPECT_TRUE(shown("UI Root/TimePrompt"));
}

// The repair's bar runs on the repair time, and the instant button asks the repair's price.
TEST_F(FactoryHandlingTest, TheRepairsBarRunsOnTheRepairTime) {
    bought(1, 0, 1, 2);
    scheduleNotification(host, "", 60, 2001);  // 60 s left of the cow's 120 s repair
    enter();
    factoryHandling& cow = factory("cowFactory");
    cow.Clicked_checkIT(cow.node());
    run(1.05);
    EXPECT_FLOAT_EQ(eng->find("UI Root/TimePrompt/bar")->material["_Fill"], 0.5f);
    EXPECT_EQ(text("UI Root/TimePrompt/bar/no"), "1m0s");
    EXPECT_EQ(text("UI Root/TimePrompt/instantBtn/no"), "5");
    EXPECT_FALSE(shown("UI Root/FactoryTapPrompt"));
    // The repair ends: the cow works again and starts a new batch.
    run(60);
    EXPECT_EQ(store.getInt("Factory1_Bought"), 1);
    EXPECT_EQ(lastDelay(2001), 180);
    EXPECT_TRUE(shown("GamePlay/cowFactory/characters"));
}

// The repair tool's work: free, the count since the last repair starts again.
TEST_F(FactoryHandlingTest, ARepairStartsOnlyOnABrokenFactory) {
    bought(1, 6, 1, 3);
    store.setInt("cowFactory_productGenerated", 19);
    bought(2, 2);
    enter();
    factory("pigFactory").call_startReparing();
    EXPECT_EQ(store.getInt("Factory2_Bought"), 1);
    factory("cowFactory").call_startReparing();
    EXPECT_EQ(store.getInt("Factory1_Bought"), 2);
    EXPECT_EQ(store.getInt("cowFactory_productGenerated"), 0);
    EXPECT_EQ(lastDelay(2001), 120);
    EXPECT_EQ(factory("cowFactory").RemainingTime_temp, 120);
    EXPECT_TRUE(shown("GamePlay/cowFactory/construction"));
}

// Upgrades: level 3 is refused before any price is read; a short purse changes nothing; a paid
// upgrade grows the batch and the unit under way keeps its time.
TEST_F(FactoryHandlingTest, UpgradesGrowTheBatchAndStopAtTheThirdLevel) {
    bought(1, 2, 1);
    scheduleNotification(host, "", 20 + 3 * 30, 2001);  // 20 s left on the third unit
    bought(2, 0, 3);
    store.setInt("Total_gem", 19);
    enter();
    factoryHandling& cow = factory("cowFactory");
    factoryHandling& pig = factory("pigFactory");

    pig.openUpgradePanel();
    EXPECT_FALSE(shown("UI Root/UpgradeFactory_panel"));  // nothing to offer at level 3
    eng->find("UI Root/UpgradeFactory_panel")->setActive(true);
    played.clear();
    pig.upgradeFactory();
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(store.getInt("Factory2_UpgradeNo"), 3);
    EXPECT_EQ(store.getInt("Total_gem"), 19);
    eng->find("UI Root/UpgradeFactory_panel")->setActive(false);

    cow.openUpgradePanel();
    EXPECT_TRUE(shown("UI Root/UpgradeFactory_panel"));
    EXPECT_EQ(text("UI Root/UpgradeFactory_panel/prompt/upgradeBtn/amount"), "20");
    EXPECT_EQ(text("UI Root/UpgradeFactory_panel/prompt/item_name"), cow.factory_name);
    played.clear();
    tap("UI Root/UpgradeFactory_panel/prompt/upgradeBtn");
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(store.getInt("Factory1_UpgradeNo"), 1);

    store.setInt("Total_gem", 25);
    tap("UI Root/UpgradeFactory_panel/prompt/upgradeBtn");
    EXPECT_EQ(store.getInt("Total_gem"), 5);
    EXPECT_EQ(store.getInt("Factory1_UpgradeNo"), 2);
    EXPECT_EQ(store.getInt("UpgradeFarm_achievement"), 1);
    EXPECT_EQ(cow.maxQuantity(), 10);
    EXPECT_EQ(lastDelay(2001), 20 + 7 * 30);
    EXPECT_TRUE(shown("GamePlay/cowFactory/characters/c2"));
    EXPECT_FALSE(shown("GamePlay/cowFactory/characters/c3"));
    EXPECT_TRUE(shown("GamePlay/cowFactory/upgrade2"));
    EXPECT_FALSE(shown("GamePlay/cowFactory/upgrade1"));
    // The prompt is closing: its button pays nothing again.
    cow.upgradeFactory();
    EXPECT_EQ(store.getInt("Total_gem"), 5);
}

// A save that fails moves nothing: no units, no gems.
TEST_F(FactoryHandlingTest, AFailedSaveKeepsTheStoreTheFactoryAndTheGems) {
    bought(1, 6);
    store.setInt("Total_gem", 100);
    enter();
    factoryHandling& cow = factory("cowFactory");
    cow.openUpgradePanel();
    store.setWritable(false);
    cow.collectAndStartMaking();
    cow.upgradeFactory();
    store.setWritable(true);
    EXPECT_EQ(quantity(1), 6);
    EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), 0);
    EXPECT_EQ(farmStoreSum(), 0);
    EXPECT_EQ(store.getInt("Total_gem"), 100);
    EXPECT_EQ(store.getInt("Factory1_UpgradeNo"), 1);
}

namespace {
struct TutorialRecorder : FarmTutorialOutbound {
    int movedOn = 0;
    std::vector<std::string> callouts;
    void resetTutorial(bool, bool advance) override { movedOn += advance; }
    void showCallout(const std::string& text) override { callouts.push_back(text); }
};
} // namespace

// In the tutorial the starter cow farm is bought and finished for nothing, and each of those
// steps moves the tutorial on once.
TEST_F(FactoryHandlingTest, TheTutorialsStarterFactoryIsFreeAndMovesTheTutorialOn) {
    TutorialRecorder tutorial;
    store.setInt("isTutorialActive", 1);
    store.setInt("Total_gem", 0);
    enter();
    outward.install(&tutorial);  // in place of the farm's own tutorial
    factoryHandling& cow = factory("cowFactory");
    cow.Clicked_checkIT(cow.node());
    EXPECT_TRUE(shown("UI Root/BuyCrop_Factory_panel"));
    EXPECT_EQ(text("UI Root/BuyCrop_Factory_panel/prompt/buyBtn/amount"), "Free");
    cow.itemBoughtReset();
    EXPECT_EQ(store.getInt("Factory1_Bought"), 1);
    EXPECT_EQ(tutorial.callouts, (std::vector<std::string>{"Buy from here.", "Factory is Repairing Please wait"}));
    int before = tutorial.movedOn;
    run(8.3);  // built, then its prompts open and the tutorial moves on
    EXPECT_EQ(tutorial.movedOn, before + 1);
    EXPECT_EQ(lastDelay(2001), 180);
    EXPECT_TRUE(shown("UI Root/TimePrompt"));
    EXPECT_EQ(text("UI Root/TimePrompt/instantBtn/no"), "Free");
    cow.instantMake();
    EXPECT_EQ(quantity(1), 1);
    EXPECT_EQ(store.getInt("Total_gem"), 0);
    EXPECT_EQ(tutorial.movedOn, before + 2);
    // Once a unit waits, the starter's time prompt offers no instant button.
    cow.Clicked_checkIT(cow.node());
    EXPECT_FALSE(shown("UI Root/TimePrompt/instantBtn"));
    eng.reset();
    outward.install(static_cast<FarmTutorialOutbound*>(nullptr));
}

// A unit made while the factory's prompts are open brings them up to date; prompts another tap
// has closed stay closed.
TEST_F(FactoryHandlingTest, AUnitMadeRefreshesOnlyOpenPrompts) {
    for (bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore);
        fresh();
        bought(1, 3);
        scheduleNotification(host, "", 2 + 2 * 30, 2001);  // 2 s left on the fourth unit
        enter();
        factoryHandling& cow = factory("cowFactory");
        cow.Clicked_checkIT(cow.node());
        ASSERT_TRUE(shown("UI Root/TimePrompt"));
        if (closedBefore) cameraMovement::current->falseBasicPrompt();
        run(2.5);
        ASSERT_EQ(quantity(1), 4);
        EXPECT_EQ(shown("UI Root/TimePrompt"), !closedBefore);
        EXPECT_EQ(shown("UI Root/FactoryTapPrompt"), !closedBefore);
        if (!closedBefore) {
            EXPECT_EQ(text("UI Root/TimePrompt/bar/no"), "30sec");
        }
    }
}
