#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AnnouncementMarks.h"
#include "FarmFixture.h"
#include "engine/Node.h"
#include "farm/cameraMovement.h"
#include "farm/farmCustomerhandling.h"
#include "platform/Notifications.h"
#include "state/GameOutbound.h"

using namespace qm;

namespace {
// customerFarm1's road, as home.json lays it out.
const Vec3 kAway{-33.0f, 5.9f, 0}, kAtFarm{-5.6f, 5.6f, 0};
std::string levelsOpenTo(int n) {
    std::string out;
    for (int i = 1; i <= 70; ++i) out += std::string(i > 1 ? "," : "") + (i <= n ? "1" : "0");
    return out;
}
} // namespace

// The farm with level 4 open, past the tutorial's customer, the last one sent just now (so the
// start sends nobody by itself).
class FarmCustomerTest : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        store.setText("levelDetail", levelsOpenTo(4));
        store.setInt("isCustomerTut", 1);
        markAnnouncementsShown(store);
        store.setText("customerStartDate", ticksToText(clock.nowTicks()));
    }
    void customerIs(int status, int item) {
        store.setInt("Farm_customerStatus1", status);
        store.setInt("requestingItem1", item);
    }
    Node* customer() { return eng->find("GamePlay/customerFarm1"); }
    farmCustomerhandling& handling() { return *customer()->get<farmCustomerhandling>(); }
    bool tappable() { return customer()->collider && customer()->collider->enabled; }
    // Within the 0.1 s a walking customer has walked since the farm opened.
    void expectAt(Vec3 want, const std::string& why) {
        Vec3 p = customer()->worldPosition();
        EXPECT_NEAR(p.x, want.x, 0.11) << why;
        EXPECT_NEAR(p.y, want.y, 0.02) << why;
    }
};

// A customer walking in when the game starts stands where the time gone puts it on its road.
TEST_F(FarmCustomerTest, AWalkingCustomerIsPlacedByTheTimeLeft) {
    for (int left : {300, 225, 150, 30, 0}) {
        store.deleteAll();
        SetUp();
        customerIs(farmCustomerhandling::Coming, 2);
        if (left > 0) scheduleNotification(host, "on the way", left, 4001);
        else cancelNotification(host, "on the way", 0, 4001);
        enter();
        float t = float(300 - left) / 300.f;
        std::string why = std::to_string(left) + " s left";
        expectAt(kAway + (kAtFarm - kAway) * t, why);
        EXPECT_EQ(handling().walking(), left > 0) << why;
        EXPECT_EQ(tappable(), left == 0) << why;
        EXPECT_EQ(store.getInt("Farm_customerStatus1"), left > 0 ? 1 : 2) << why;
        EXPECT_EQ(shown("GamePlay/customerFarm1/bubble"), left == 0) << why;
        eng.reset();
    }
}

// Walking in takes the road's length at one unit a second; the customer then waits with its
// request in a bubble. Sent away, it walks back to where it came from.
TEST_F(FarmCustomerTest, ItWalksInWaitsWithItsBubbleAndWalksBack) {
    customerIs(farmCustomerhandling::Coming, 8);
    scheduleNotification(host, "on the way", 300, 4001);
    enter();
    run(10);
    EXPECT_NEAR(customer()->worldPosition().x, kAway.x + 10.1f, 0.05);
    EXPECT_FALSE(tappable());
    ASSERT_TRUE(runUntil([&] { return store.getInt("Farm_customerStatus1") == 2; }, 20));
    expectAt(kAtFarm, "arrived");
    EXPECT_TRUE(tappable());
    ASSERT_TRUE(shown("GamePlay/customerFarm1/bubble/item"));
    EXPECT_EQ(eng->find("GamePlay/customerFarm1/bubble/item")->sprite->id, "apple");
    EXPECT_EQ(eng->find("GamePlay/customerFarm1/cust_img")->transform.scale.x, -1);

    tap("GamePlay/customerFarm1");
    run(0.7);
    tap("UI Root/farmCustomer_panel/prompt/sorryBtn");
    EXPECT_EQ(store.getInt("Farm_customerStatus1"), 3);
    EXPECT_FALSE(tappable());
    EXPECT_FALSE(shown("GamePlay/customerFarm1/bubble"));
    EXPECT_EQ(eng->find("GamePlay/customerFarm1/cust_img")->transform.scale.x, 1);
    ASSERT_TRUE(runUntil([&] { return store.getInt("Farm_customerStatus1") == 0; }, 30));
    expectAt(kAway, "back");
}

TEST_F(FarmCustomerTest, AtTheStartEachStatusStandsWhereItBelongs) {
    struct Case {
        int status;
        Vec3 at;
        bool tappable;
        int statusAfter;
    } cases[] = {
        {farmCustomerhandling::Away, kAway, false, 0},
        {farmCustomerhandling::Waiting, kAtFarm, true, 2},
        // Walking away when the game closed: back at its start.
        {farmCustomerhandling::Leaving, kAway, false, 0},
    };
    for (auto& c : cases) {
        store.deleteAll();
        SetUp();
        customerIs(c.status, c.status == farmCustomerhandling::Waiting ? 4 : 0);
        enter();
        std::string why = "status " + std::to_string(c.status);
        expectAt(c.at, why);
        EXPECT_EQ(tappable(), c.tappable) << why;
        EXPECT_EQ(store.getInt("Farm_customerStatus1"), c.statusAfter) << why;
        EXPECT_FALSE(handling().walking()) << why;
        eng.reset();
    }
}

// The tutorial's customer waits at once, asking for an unlocked item, and only the first time.
TEST_F(FarmCustomerTest, TheTutorialsCustomerAsksForAnUnlockedItemOnce) {
    store.setInt("isCustomerTut", 0);
    store.setText("levelDetail", levelsOpenTo(1));  // carrot, banana and milk only
    enter();
    ASSERT_TRUE(customer()->get<farmCustomerhandling>()->callOp("showCustomerTut"));
    int item = store.getInt("requestingItem1");
    EXPECT_TRUE(item == 1 || item == 7 || item == 10) << item;
    EXPECT_EQ(store.getInt("isCustomerTut"), 1);
    EXPECT_EQ(store.getInt("Farm_customerStatus1"), 2);
    expectAt(kAtFarm, "shown");
    EXPECT_TRUE(tappable());
    store.setInt("requestingItem1", 7);
    store.setInt("Farm_customerStatus1", 3);
    handling().showCustomerTut();
    EXPECT_EQ(store.getInt("requestingItem1"), 7);
    EXPECT_EQ(store.getInt("Farm_customerStatus1"), 3);
}

// Yes and sorry act for the customer the prompt was opened for, while it still waits there.
TEST_F(FarmCustomerTest, ThePromptsButtonsActOnlyForTheCustomerStillWaiting) {
    struct Case {
        const char* name;
        const char* button;
        std::function<void()> change;
    };
    std::vector<Case> cases = {
        {"sold after it left", "yesBtn", [this] { store.setInt("Farm_customerStatus1", 3); }},
        {"refused after it left", "sorryBtn", [this] { store.setInt("Farm_customerStatus1", 3); }},
        {"the prompt is closing", "yesBtn", [this] { tap("UI Root/farmCustomer_panel/prompt/crossBtn"); }},
        {"the store cannot be written", "yesBtn", [this] { store.setWritable(false); }},
        {"the refusal cannot be written", "sorryBtn", [this] { store.setWritable(false); }},
    };
    for (auto& c : cases) {
        store.deleteAll();
        store.setWritable(true);
        SetUp();
        customerIs(farmCustomerhandling::Waiting, 1);
        store.setText("FarmStoreItemsCount", "9,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
        store.setInt("FarmStoreCurrentCount", 9);
        store.setInt("CustomerInFarm_no", 1);
        enter();
        tap("GamePlay/customerFarm1");
        run(0.7);
        ASSERT_TRUE(shown("UI Root/farmCustomer_panel")) << c.name;
        int cash = store.getInt("Total_cash"), status;
        c.change();
        status = store.getInt("Farm_customerStatus1");
        Node* b = eng->find(std::string("UI Root/farmCustomer_panel/prompt/") + c.button);
        for (auto& comp : customer()->components()) comp->callOp(b->button->op, b);
        store.setWritable(true);
        EXPECT_EQ(store.getInt("Total_cash"), cash) << c.name;
        EXPECT_EQ(store.getText("FarmStoreItemsCount"), "9,0,0,0,0,0,0,0,0,0,0,0,0,0,0") << c.name;
        EXPECT_EQ(store.getInt("CustomerInFarm_no"), 1) << c.name;
        EXPECT_EQ(store.getInt("Farm_customerStatus1"), status) << c.name;
        EXPECT_EQ(store.getInt("requestingItem1"), 1) << c.name;
        eng.reset();
    }
}

namespace {
struct ServedRecorder : GameServicesOutbound, RatingOutbound {
    std::vector<std::string> calls;
    void reportLeaderboardScore(int score) override { calls.push_back("score " + std::to_string(score)); }
    void reportPendingAchievements() override { calls.push_back("achievements"); }
    void checkForRateUs() override { calls.push_back("rate-us count"); }
};
} // namespace

// A served customer reports the new score and the achievements and counts towards the rating
// prompt; a refused one does none of it.
TEST_F(FarmCustomerTest, AServedCustomerReportsOutAndARefusedOneDoesNot) {
    ServedRecorder out;
    outward.install(static_cast<GameServicesOutbound*>(&out));
    outward.install(static_cast<RatingOutbound*>(&out));
    for (const char* button : {"yesBtn", "sorryBtn"}) {
        store.deleteAll();
        SetUp();
        out.calls.clear();
        customerIs(farmCustomerhandling::Waiting, 1);  // 4 carrots for 40 coins
        store.setText("FarmStoreItemsCount", "5,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
        store.setInt("FarmStoreCurrentCount", 5);
        store.setInt("leaderBoardScore", 100);
        enter();
        tap("GamePlay/customerFarm1");
        run(0.7);
        tap(std::string("UI Root/farmCustomer_panel/prompt/") + button);
        bool sold = std::string(button) == "yesBtn";
        const std::vector<std::string> reported = {"achievements", "score 140", "rate-us count"};
        EXPECT_EQ(out.calls, sold ? reported : std::vector<std::string>()) << button;
        EXPECT_EQ(store.getInt("Total_cash"), sold ? 540 : 500) << button;
        EXPECT_EQ(store.getText("FarmStoreItemsCount"), sold ? "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0" : "5,0,0,0,0,0,0,0,0,0,0,0,0,0,0") << button;
        EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), sold ? 1 : 5) << button;
        EXPECT_EQ(store.getInt("sellInFarm_achievement"), 0) << button;  // a plain sale does not count here
        eng.reset();
    }
    outward.install(static_cast<GameServicesOutbound*>(nullptr));
    outward.install(static_cast<RatingOutbound*>(nullptr));
}

// The camera stays frozen while the customer's prompt is open: closing the instant-buy prompt
// over it keeps it so; closing the customer's prompt frees it.
TEST_F(FarmCustomerTest, TheCameraStaysFrozenUntilTheCustomersPromptCloses) {
    customerIs(farmCustomerhandling::Waiting, 2);
    enter();
    tap("GamePlay/customerFarm1");
    run(0.7);
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    tap("UI Root/farmCustomer_panel/prompt/yesBtn");
    run(0.7);
    ASSERT_TRUE(shown("UI Root/instantBuy_panel"));
    tap("UI Root/instantBuy_panel/prompt/crossBtn");
    run(1);
    EXPECT_FALSE(shown("UI Root/instantBuy_panel"));
    EXPECT_TRUE(shown("UI Root/farmCustomer_panel"));
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    tap("UI Root/farmCustomer_panel/prompt/crossBtn");
    run(1);
    EXPECT_FALSE(shown("UI Root/farmCustomer_panel"));
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
}
