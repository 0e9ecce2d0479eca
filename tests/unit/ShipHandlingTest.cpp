/*
 * Plays the harbour ship through its whole round against a faked store, host and clock, and checks
 * that screen, store and mirror agree. The round is kept in isShipInFarm: 0 is no ship, 1 an order
 * waiting to be packed, 2 a ship at sea, 3 a reward to collect, then 0 again. Tests write one of
 * these states into the store first and call enter() after, since the farm takes the state up when
 * it starts. From there they tap buttons or call the ship's methods, let time run, and read the
 * results back. The three boxes of an order are numbered from 1 in node paths but from 0 in the
 * stored lists.
 */
#include <string>
#include <vector>

#include "FarmFixture.h"
#include "engine/Node.h"
#include "farm/ShipHandling.h"
#include "farm/cameraMovement.h"
#include "platform/Notifications.h"
#include "shell/ClockText.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"

using namespace qm;

namespace {
// The same number schedules the trip, asks the host for the seconds left and picks the ship's
// calls out of the host's log, where it appears as text.
constexpr int kShipId = 1010;
constexpr const char* kShip = "ShipHandling/ship";
constexpr const char* kPanel = "UI Root/Ship_panel";
// Paths to the boxes are made by adding the box number, 1 to 3, straight onto this text, so it
// must not end in a slash.
constexpr const char* kBoxes = "UI Root/Ship_panel/prompt/Ship_Farm/box";
constexpr const char* kClockLabel = "UI Root/Ship_panel/prompt/InstantReach/shipTime_lbl";
// Item numbers start at 1 while the farm store's list starts at 0, so apples, item 8, lie at index
// 7.
constexpr int kCarrot = 1, kCorn = 2, kApple = 8;

// Builds the comma-separated list of 70 flags with the first n set. With n = 26 that is 26 ones
// and then 44 zeros; the first entry gets no comma before it.
std::string openLevels(int n) {
    std::string text;
    for (int i = 0; i < 70; ++i) text += std::string(i ? "," : "") + (i < n ? "1" : "0");
    return text;
}

// Takes the place of the outbound game services and keeps what the game reports, so that a test
// can tell a score sent once from one sent twice or not at all.
struct ScoreRecorder : GameServicesOutbound {
    std::vector<int> scores;
    int achievementReports = 0;
    void reportLeaderboardScore(int score) override { scores.push_back(score); }
    void reportPendingAchievements() override { ++achievementReports; }
};
} // namespace

// A farm past level 25 (26 open: one order in all) with 5 apples, 3 corn and no carrots in store.
class ShipHandlingTest : public FarmFixture {
protected:
    ScoreRecorder services;

    // The store is filled here but the farm is not entered, which leaves each test free to change
    // the state before its own enter().
    void SetUp() override {
        FarmFixture::SetUp();
        outward.install(&services);
        store.setText("levelDetail", openLevels(26));
        // The announcements of what these levels opened were read before.
        for (int counter : {4, 2, 8, 11, 5, 3, 9, 12}) store.setInt("counter" + std::to_string(counter) + "_Bought", 1);
        store.setInt("isShipTutorial", 1);
        store.setInt("isCustomerTut", 1);
        store.setInt("FarmStoreLimit", 100);
        // One slot for each of the 15 items. With 5 apples and 3 corn the store starts at 8 units,
        // the figure from which the later FarmStoreCurrentCount checks count down.
        std::vector<int> units(15, 0);
        units[kApple - 1] = 5;
        units[kCorn - 1] = 3;
        ItemStock::farmStore.write(store, units);
    }
    void TearDown() override {
        // The engine goes first, so that nothing in it can still report to the recorder, which is
        // a member of this fixture and is destroyed before the members of its base classes. The
        // cast then gives the null pointer the interface's type.
        eng.reset();
        outward.install(static_cast<GameServicesOutbound*>(nullptr));
    }
    // An order waiting at the harbour: 9 apples, 3 corn, 2 carrots.
    void orderWaiting(const char* done = "0,0,0") {
        // With 26 levels open the ration is one order, and a turn count of 1 says it has been
        // made. A start therefore keeps this order and makes no other.
        store.setInt("isShipInFarm", 1);
        store.setInt("shipTurnCount", 1);
        store.setText("itemNo_ship", "8,2,1");
        store.setText("itemNoCount_ship", "9,3,2");
        store.setText("itemsDone_ship", done);
    }
    // Puts a fully packed ship to sea. The trip length and the seconds left are set apart, so a
    // test can begin in mid-trip: 2700 left of 3000 is a trip one tenth done.
    void sailing(int secondsLeft, int trip = 3000) {
        orderWaiting("1,1,1");
        store.setInt("isShipInFarm", 2);
        store.setInt("shipCompleteTime", trip);
        scheduleNotification(host, "ship", secondsLeft, kShipId);
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    ShipHandling& ship() {
        ShipHandling* s = ShipHandling::find(*eng);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Finds box k in the prompt or, given a part, a node below it: box(2, "packBtn") looks up
    // Ship_Farm/box2/packBtn. shipBox() does the same for the boxes carried on the ship itself.
    Node* box(int k, const std::string& part = "") {
        return eng->find(std::string(kBoxes) + std::to_string(k) + (part.empty() ? "" : "/" + part));
    }
    Node* shipBox(int k, const std::string& part = "") {
        return eng->find(std::string(kShip) + "/box" + std::to_string(k) + (part.empty() ? "" : "/" + part));
    }
    // The half second run here counts towards any clock a test reads afterwards.
    void openPrompt() {
        tap(kShip);
        run(0.5);
        ASSERT_TRUE(shown(kPanel));
    }
    int units(int item) { return ItemStock::farmStore.read(store)[size_t(item - 1)]; }
    // The ship's own notifications set up (the farm customers have theirs).
    int shipNotifications() {
        // The host logs its arguments as text, and the fourth one holds the notification's id,
        // hence the comparison with kShipId turned into a string.
        int n = 0;
        for (auto& call : host.calls()) n += call.op == "setupNotification" && call.args[3] == std::to_string(kShipId);
        return n;
    }
};

// The harbour opens with level 25 and the ration of orders grows with every two levels past 24.
TEST_F(ShipHandlingTest, EachFarmStartMakesAnOrderWhileTheRationAllows) {
    // The ration is half the levels past 24, rounded down. With 29 open it is 2, so after one
    // order a second is made; with 30 open it is 3, and three orders made leave none.
    struct Case {
        int open, turnsBefore;
        int stateAfter, turnsAfter;
        bool shipShown;
    } const cases[] = {
        {24, 0, 0, 0, false}, {25, 0, 0, 0, false}, {26, 0, 1, 1, true},
        {26, 1, 0, 1, false}, {29, 1, 1, 2, true},  {30, 3, 0, 3, false},
    };
    for (auto& c : cases) {
        // The store carries over from one round to the next, so the three keys that decide the
        // outcome are written anew before each start.
        store.setText("levelDetail", openLevels(c.open));
        store.setInt("shipTurnCount", c.turnsBefore);
        store.setInt("isShipInFarm", 0);
        enter();
        std::string what = std::to_string(c.open) + " open, " + std::to_string(c.turnsBefore) + " made";
        EXPECT_EQ(store.getInt("isShipInFarm"), c.stateAfter) << what;
        EXPECT_EQ(store.getInt("shipTurnCount"), c.turnsAfter) << what;
        EXPECT_EQ(shown(kShip), c.shipShown) << what;
        if (c.stateAfter == 1) {
            // Every start here is the run's first arrival at the farm: the ship is checked all the same.
        // The ship carries the new order's open boxes, each showing its item; no reward sign.
            ShipOrder order = readShipOrder(store);
            for (int k = 1; k <= 3; ++k) {
                EXPECT_TRUE(shown(shipBox(k)->path())) << what;
                EXPECT_EQ(shipBox(k)->sprite->id, "boxOpen") << what;
                // The item number is lowered by one to index the sprite list: item 8 shows
                // countersItem[7].
                EXPECT_EQ(shipBox(k, "icon/image")->sprite->id,
                          Farm_UIHandling::FUM->countersItem[size_t(order.items[size_t(k - 1)] - 1)])
                    << what;
            }
            EXPECT_FALSE(shown(std::string(kShip) + "/coin")) << what;
            EXPECT_EQ(AlStateKey::instance->itemNo_ship, std::vector<int>(order.items.begin(), order.items.end())) << what;
        }
    }
}

// The farm tutorial's starts leave the ship alone, and its map shows no order.
TEST_F(ShipHandlingTest, TheTutorialMakesNoOrder) {
    // The fixture's 26 open levels and a turn count still at 0 would allow an order, so the
    // tutorial flag alone accounts for its absence.
    store.setInt("isTutorialActive", 1);
    enter();
    EXPECT_EQ(store.getInt("isShipInFarm"), 0);
    EXPECT_EQ(store.getInt("shipTurnCount"), 0);
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(shown(shipBox(k)->path())) << k;
    EXPECT_FALSE(shown(std::string(kShip) + "/coin"));
}

TEST_F(ShipHandlingTest, ThePromptShowsEachBoxAgainstTheFarmStore) {
    orderWaiting();
    enter();
    openPrompt();
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    EXPECT_TRUE(shown("UI Root/Ship_panel/prompt/Ship_Farm"));
    EXPECT_FALSE(shown("UI Root/Ship_panel/prompt/InstantReach"));
    // Capacity reads units asked, then units in store. Having exactly enough counts as enough:
    // corn at 3/3 gets the green outline, while apples at 9/5 and carrots at 2/0 get the red one.
    struct Case {
        int k;
        const char* sprite;
        const char* amount;
        const char* capacity;
        Color outline;
    } const cases[] = {
        {1, "apple", "9", "9/5", {1, 0, 0, 1}},
        {2, "corn", "3", "3/3", {0, 0.4f, 0.05f, 1}},
        {3, "carrot", "2", "2/0", {1, 0, 0, 1}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(box(c.k)->sprite->id, "boxOpen") << c.k;
        EXPECT_EQ(box(c.k, "icon/image")->sprite->id, c.sprite) << c.k;
        EXPECT_EQ(box(c.k, "item")->sprite->id, c.sprite) << c.k;
        EXPECT_EQ(text(box(c.k, "item/amount")->path()), c.amount) << c.k;
        EXPECT_EQ(text(box(c.k, "packBtn/capacity")->path()), c.capacity) << c.k;
        EXPECT_EQ(box(c.k, "packBtn/capacity")->label->outline, c.outline) << c.k;
        EXPECT_TRUE(shown(box(c.k, "packBtn")->path())) << c.k;
        EXPECT_FALSE(shown(box(c.k, "tick")->path())) << c.k;
    }
    // No box is packed yet, so the sail button is grey; it turns green when the last box closes.
    EXPECT_EQ(eng->find("UI Root/Ship_panel/prompt/Ship_Farm/sailBtn")->sprite->id, "buttonGrey");
}

TEST_F(ShipHandlingTest, PackingTakesTheUnitsOnceAndClosesTheBox) {
    orderWaiting();
    enter();
    openPrompt();
    played.clear();
    tap(box(2, "packBtn")->path());
    EXPECT_EQ(units(kCorn), 0);
    // Of the 8 units, the 3 corn are gone and the 5 apples remain.
    EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), 5);
    EXPECT_EQ(store.getText("itemsDone_ship"), "0,1,0");
    // The mirror must change together with the stored text, as other code reads the flags from
    // there.
    EXPECT_EQ(AlStateKey::instance->itemsDone_ship, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(count("itemPackSound"), 1);
    EXPECT_EQ(box(2)->sprite->id, "box");
    EXPECT_TRUE(shown(box(2, "tick")->path()));
    EXPECT_FALSE(shown(box(2, "packBtn")->path()));
    EXPECT_FALSE(shown(shipBox(2, "icon")->path()));
    EXPECT_EQ(shipBox(2)->sprite->id, "box");
    // The button again (as a second tap would reach it): the box is packed, nothing more goes.
    ship().shipBox(box(2, "packBtn"));
    EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), 5);
    // The farm store refusing writes: nothing packed, nothing taken.
    store.setInt("FarmStoreItemsCount", 0);
    // Four carrots cover the two asked, which leaves the refused write as the reason why the box
    // stays open.
    ItemStock::farmStore.change(store, kCarrot, 4);
    store.setWritable(false);
    ship().shipBox(box(3, "packBtn"));
    store.setWritable(true);
    EXPECT_EQ(units(kCarrot), 4);
    EXPECT_EQ(store.getText("itemsDone_ship"), "0,1,0");
}

// 9 apples asked with 5 in store: 4 missing apples cost 8 gems; paid once, the box packed with them.
TEST_F(ShipHandlingTest, AShortBoxIsCompletedWithGemsThroughTheInstantBuyPrompt) {
    // Twenty gems cover the price of 8, at 2 for each of the 4 missing apples, and leave 12.
    store.setInt("Total_gem", 20);
    orderWaiting();
    enter();
    openPrompt();
    played.clear();
    tap(box(1, "packBtn")->path());
    run(0.5);
    EXPECT_EQ(count("errorSound"), 1);
    ASSERT_TRUE(shown("UI Root/instantBuy_panel"));
    EXPECT_EQ(text("UI Root/instantBuy_panel/prompt/gem_amount"), "8");
    EXPECT_EQ(text("UI Root/instantBuy_panel/prompt/item_amount"), "4");
    // Opening the instant buy prompt takes nothing; apples and gems go when OK is tapped.
    EXPECT_EQ(units(kApple), 5);
    tap("UI Root/instantBuy_panel/prompt/okBtn");
    EXPECT_EQ(store.getInt("Total_gem"), 12);
    // The 5 apples in store go into the box along with the 4 bought, so the store drops from 8
    // units to the 3 corn.
    EXPECT_EQ(units(kApple), 0);
    EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), 3);
    EXPECT_EQ(store.getText("itemsDone_ship"), "1,0,0");
    EXPECT_TRUE(shown(box(1, "tick")->path()));
    EXPECT_EQ(shipBox(1)->sprite->id, "box");
    run(1);
    // The carrots' box, and the order gone from under the prompt before OK: nothing is paid.
    tap(box(3, "packBtn")->path());
    run(0.5);
    ASSERT_TRUE(shown("UI Root/instantBuy_panel"));
    // Box 3 is marked packed in the store behind the open prompt. OK has to look at the flag again
    // before it charges, so the gems stay at 12.
    store.setText("itemsDone_ship", "1,0,1");
    tap("UI Root/instantBuy_panel/prompt/okBtn");
    EXPECT_EQ(store.getInt("Total_gem"), 12);
}

TEST_F(ShipHandlingTest, TheShipSailsOnlyWithEveryBoxPackedAndOnItsNotification) {
    orderWaiting("1,1,0");
    enter();
    openPrompt();
    played.clear();
    // Box 3 is still open, so the tap is answered with the error sound: the state stays 1 and no
    // notification is set up.
    tap("UI Root/Ship_panel/prompt/Ship_Farm/sailBtn");
    EXPECT_EQ(store.getInt("isShipInFarm"), 1);
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(shipNotifications(), 0);
    // Two carrots are exactly what box 3 asks for.
    ItemStock::farmStore.change(store, kCarrot, 2);
    tap(box(3, "packBtn")->path());
    EXPECT_EQ(eng->find("UI Root/Ship_panel/prompt/Ship_Farm/sailBtn")->sprite->id, "buttonGreen");
    tap("UI Root/Ship_panel/prompt/Ship_Farm/sailBtn");
    EXPECT_EQ(store.getInt("isShipInFarm"), 2);
    // 40 to 89 whole minutes, kept in the store, its mirror and the host's notification.
    int trip = store.getInt("shipCompleteTime");
    // In seconds the bounds are 2400 and 5340, both included, and a remainder of 0 by 60 shows
    // that whole minutes were drawn.
    EXPECT_GE(trip, 40 * 60);
    EXPECT_LE(trip, 89 * 60);
    EXPECT_EQ(trip % 60, 0);
    EXPECT_EQ(AlStateKey::instance->shipCompleteTime, trip);
    EXPECT_EQ(secondsLeft(host, kShipId), trip);
    for (auto& call : host.calls()) {
        if (call.op == "setupNotification" && call.args[3] == std::to_string(kShipId)) {
            EXPECT_EQ(call.args[1], "Ship has arrived at harbour,Go and collect trade items");
        }
    }
    // The order's units added up: 9 + 3 + 2 = 14. The number of orders sent is counted apart,
    // under ShipOrder_achievement.
    EXPECT_EQ(store.getInt("sellInFarm_achievement"), 14);
    EXPECT_EQ(store.getInt("ShipOrder_achievement"), 1);
    EXPECT_EQ(services.achievementReports, 1);
    EXPECT_EQ(count("shipProcessSound"), 1);
    // A second tap while the prompt closes sends nothing more.
    ship().proceedShip();
    EXPECT_EQ(shipNotifications(), 1);
    EXPECT_EQ(store.getInt("ShipOrder_achievement"), 1);
    run(0.7);
    EXPECT_FALSE(shown(kPanel));
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    // The clock runs from the start of the trip.
    EXPECT_EQ(text(kClockLabel), clockText(trip));
}

TEST_F(ShipHandlingTest, TheSailingClockReadsMinutesAndSecondsLeft) {
    // The bar fills with the time already sailed: (3000 - 2700) / 3000 = 0.1, and with 330 s left
    // 2670 / 3000 = 0.89.
    struct Case {
        int left;
        const char* shown;
        const char* aSecondLater;
        float fill;  // of a 3000 s trip
    } const cases[] = {
        {2700, "45:00", "44:59", 0.1f},
        {330, "05:30", "05:29", 0.89f},
        {9, "00:09", "00:08", 0.997f},
    };
    for (auto& c : cases) {
        sailing(c.left);
        enter();
        // Read before the prompt is opened: the label is already right when the player first sees
        // it.
        EXPECT_EQ(text(kClockLabel), c.shown) << c.left;
        EXPECT_NEAR(eng->find("UI Root/Ship_panel/prompt/InstantReach/shipFillBar/fill")->sprite->fill, c.fill, 0.001f)
            << c.left;
        openPrompt();
        EXPECT_FALSE(shown("UI Root/Ship_panel/prompt/Ship_Farm")) << c.left;
        EXPECT_TRUE(shown("UI Root/Ship_panel/prompt/InstantReach")) << c.left;
        // The price is 3 gems in all three cases, whether 45 minutes or 9 seconds are left.
        EXPECT_EQ(text("UI Root/Ship_panel/prompt/InstantReach/instantBtn/amount"), "3") << c.left;
        // With the half second spent in openPrompt() this makes 1.1 s, enough for the clock to
        // step down once.
        run(0.6);
        EXPECT_EQ(text(kClockLabel), c.aSecondLater) << c.left;
    }
}

TEST_F(ShipHandlingTest, TheShipComesBackWhenItsTimeIsUp) {
    sailing(9);
    enter();
    // At sea with its cargo: three packed boxes.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(shown(shipBox(k)->path())) << k;
        EXPECT_EQ(shipBox(k)->sprite->id, "box") << k;
        EXPECT_FALSE(shown(shipBox(k, "icon")->path())) << k;
    }
    EXPECT_FALSE(shown(std::string(kShip) + "/coin"));
    // From 4 s left it is seen coming in, its cargo out of sight.
    run(5.5);
    // About 3.5 s are left, under the 4 s mark: the boxes are hidden but the ship still counts as
    // being at sea.
    EXPECT_EQ(store.getInt("isShipInFarm"), 2);
    EXPECT_FALSE(shown(shipBox(1)->path()));
    // That makes 9.5 s in all, past the 9 s the trip had left.
    run(4);
    EXPECT_EQ(store.getInt("isShipInFarm"), 3);
    EXPECT_TRUE(shown(std::string(kShip) + "/coin"));
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(shown(shipBox(k)->path())) << k;
    Node* harbour = eng->find("ShipHandling/ship_initialPos");
    // The animator's base position must be back at the harbour as well, not just the state.
    EXPECT_EQ(eng->find(kShip)->animator->basePos.x, harbour->transform.pos.x);
    EXPECT_EQ(eng->find(kShip)->animator->basePos.y, harbour->transform.pos.y);
    // A trip the host no longer knows has ended by the next start.
    host.clear();
    // The host's notifications are cleared first, then state 2 is stored with no time left, so the
    // start itself has to bring the ship to state 3.
    sailing(0);
    enter();
    EXPECT_EQ(store.getInt("isShipInFarm"), 3);
    EXPECT_TRUE(shown(std::string(kShip) + "/coin"));
}

TEST_F(ShipHandlingTest, TheInstantReturnCostsThreeGemsAndLeavesOneReward) {
    sailing(2700);
    // One gem short of the price: the tap changes neither state nor gems and plays the error
    // sound.
    store.setInt("Total_gem", 2);
    enter();
    openPrompt();
    played.clear();
    tap("UI Root/Ship_panel/prompt/InstantReach/instantBtn");
    EXPECT_EQ(store.getInt("isShipInFarm"), 2);
    EXPECT_EQ(store.getInt("Total_gem"), 2);
    EXPECT_EQ(count("errorSound"), 1);
    store.setInt("Total_gem", 3);
    tap("UI Root/Ship_panel/prompt/InstantReach/instantBtn");
    EXPECT_EQ(store.getInt("Total_gem"), 0);
    EXPECT_EQ(store.getInt("isShipInFarm"), 3);
    // No time may be left on the trip's notification, since the ship is already home.
    EXPECT_LE(secondsLeft(host, kShipId), 0);
    EXPECT_EQ(count("truckInstantSound"), 1);
    EXPECT_TRUE(shown(std::string(kShip) + "/coin"));
    run(0.7);
    EXPECT_FALSE(shown(kPanel));
    tap(kShip);
    // The 500 coins held at the start plus 20 for each of the 14 units make 780.
    EXPECT_EQ(store.getInt("Total_cash"), 500 + 20 * 14);
    EXPECT_EQ(store.getInt("isShipInFarm"), 0);
    // The trip's time running out later pays nothing more; the ration spent, the ship stays away.
    run(2);
    // 3000 s is more than the 2700 the trip had left, so its old end has surely passed by the next
    // start.
    clock.advanceSeconds(3000);
    enter();
    EXPECT_EQ(store.getInt("Total_cash"), 500 + 20 * 14);
    EXPECT_EQ(store.getInt("isShipInFarm"), 0);
    EXPECT_FALSE(shown(kShip));
}

// Counts 3, 7 and 9 pay 380 coins and 380 points, with the ship leaving the reward state in the
// same save; with orders left (30 levels open: three) the next order comes 30 s later.
TEST_F(ShipHandlingTest, TheRewardPaysTwentyCoinsAUnitOnceInOneSave) {
    store.setText("levelDetail", openLevels(30));
    orderWaiting("1,1,1");
    store.setText("itemNoCount_ship", "3,7,9");
    // Overrides the waiting state that orderWaiting() has just stored, so this line must come
    // after it.
    store.setInt("isShipInFarm", 3);
    store.setInt("leaderBoardScore", 1000);
    enter();
    EXPECT_TRUE(shown(std::string(kShip) + "/coin"));
    played.clear();
    // With the store refusing writes, coins, state and score must all stay as they were and no
    // score may go out; the same tap then works once writes are back.
    store.setWritable(false);
    tap(kShip);
    store.setWritable(true);
    EXPECT_EQ(count("errorSound"), 1);
    EXPECT_EQ(store.getInt("Total_cash"), 500);
    EXPECT_EQ(store.getInt("isShipInFarm"), 3);
    EXPECT_EQ(store.getInt("leaderBoardScore"), 1000);
    EXPECT_TRUE(services.scores.empty());
    tap(kShip);
    // 3 + 7 + 9 = 19 units at 20 coins are 380, added to 500 coins and to 1000 points.
    EXPECT_EQ(store.getInt("Total_cash"), 880);
    EXPECT_EQ(store.getInt("leaderBoardScore"), 1380);
    EXPECT_EQ(services.scores, std::vector<int>{1380});
    EXPECT_EQ(store.getInt("isShipInFarm"), 0);
    EXPECT_FALSE(shown(std::string(kShip) + "/coin"));
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    // The state is 0 by now, so a second tap finds no reward to pay.
    tap(kShip);
    EXPECT_EQ(store.getInt("Total_cash"), 880);
    run(29);
    EXPECT_EQ(store.getInt("isShipInFarm"), 0);
    // Takes the wait from 29 s to 30.5 s, just past the 30 s after which the second of the three
    // orders is made.
    run(1.5);
    EXPECT_EQ(store.getInt("isShipInFarm"), 1);
    EXPECT_EQ(store.getInt("shipTurnCount"), 2);
}

// The prompt's buttons are the ship's own; its close button is the hub's, as every farm prompt's.
TEST_F(ShipHandlingTest, ThePromptsButtonsReachTheShip) {
    enter();
    // A button is tied to its code by two strings, the target node and the operation's name, so
    // the compiler cannot notice when one of them no longer matches.
    struct Case {
        std::string button, target, op;
    } const cases[] = {
        {"Ship_Farm/box1/packBtn", "ShipHandling", "shipBox"}, {"Ship_Farm/box2/packBtn", "ShipHandling", "shipBox"},
        {"Ship_Farm/box3/packBtn", "ShipHandling", "shipBox"}, {"Ship_Farm/sailBtn", "ShipHandling", "proceedShip"},
        {"InstantReach/instantBtn", "ShipHandling", "instantShip"}, {"crossBtn", "UI Root", "cross_Prompt"},
    };
    for (auto& c : cases) {
        Node* b = eng->find("UI Root/Ship_panel/prompt/" + c.button);
        ASSERT_NE(b, nullptr) << c.button;
        ASSERT_TRUE(b->button) << c.button;
        EXPECT_EQ(b->button->target, c.target) << c.button;
        EXPECT_EQ(b->button->op, c.op) << c.button;
        Node* target = eng->find(c.target);
        ASSERT_NE(target, nullptr) << c.target;
        bool answered = false;
        // It is enough that one of the target's components knows the operation.
        for (auto& comp : target->components()) answered = answered || comp->operations().find(c.op);
        EXPECT_TRUE(answered) << c.button;
    }
}
