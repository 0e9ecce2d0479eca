#include <string>
#include <vector>

#include "FarmFixture.h"
#include "engine/Clock.h"
#include "engine/Node.h"
#include "farm/cameraMovement.h"
#include "progression/DailyCycle.h"
#include "progression/Dailybonus.h"
#include "state/GameOutbound.h"

using namespace qm;

namespace {
int64_t at(int y, int mo, int d, int h, int mi) { return ticksFromCivil({y, mo, d, h, mi, 0}); }
} // namespace

TEST(DailyCycleTest, CalendarDaysCountDatesNotHours) {
    struct Case {
        int64_t from, to;
        int days;
    };
    const std::vector<Case> cases = {
        {at(2026, 3, 1, 0, 0), at(2026, 3, 1, 23, 59), 0},   // the same day
        {at(2026, 3, 1, 23, 59), at(2026, 3, 2, 0, 1), 1},   // two minutes, the next date
        {at(2026, 3, 1, 9, 0), at(2026, 3, 8, 8, 0), 7},     // a week away, earlier in the day
        {at(2026, 2, 28, 12, 0), at(2026, 3, 1, 1, 0), 1},   // over a month's end
        {at(2025, 12, 31, 22, 0), at(2026, 1, 1, 2, 0), 1},  // over a year's end
        {at(2026, 3, 2, 9, 0), at(2026, 3, 1, 9, 0), -1},    // the clock set back
        {at(2026, 3, 1, 0, 0), at(2026, 2, 28, 23, 59), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dailyCycle::calendarDaysBetween(c.from, c.to), c.days) << formatIsoTicks(c.from) << " -> " << formatIsoTicks(c.to);
}

TEST(DailyCycleTest, TheCycleWrapsAndStartsAgainFromABadDay) {
    const std::vector<std::pair<int, int>> next = {{0, 1}, {1, 2}, {29, 30}, {30, 1}, {31, 1}, {-3, 1}};
    for (auto [from, to] : next) EXPECT_EQ(dailyCycle::nextDay(from), to) << from;
    for (int d : {3, 6, 27, 30}) EXPECT_TRUE(dailyCycle::paysGems(d)) << d;
    for (int d : {0, 1, 2, 4, 29}) EXPECT_FALSE(dailyCycle::paysGems(d)) << d;
}

TEST(DailyCycleTest, TheBarGrowsATenthEveryThreeDaysWithMoreNearTheEnd) {
    const std::vector<std::pair<int, float>> cases = {{1, 0.f}, {3, 0.f}, {4, 0.1f}, {18, 0.5f}, {19, 0.65f},
                                                      {24, 0.75f}, {25, 0.88f}, {30, 0.98f}};
    for (auto [day, bar] : cases) EXPECT_NEAR(dailyCycle::progress(day), bar, 1e-5) << day;
}

namespace {
struct VideoRequests : AdsOutbound {
    std::vector<int> requested;
    bool rewardedVideoAvailable() const override { return true; }
    void requestRewardedVideo(int kind) override { requested.push_back(kind); }
};
} // namespace

// The panel as the farm's daily check leaves it: entered, then a day later the check runs.
class DailyBonusTest : public FarmFixture {
protected:
    static constexpr const char* kPanel = "UI Root/DailyBonus_panel";
    void offerDay(int day) {
        store.setInt("currentDay", day - 1);
        enter();
        clock.advanceSeconds(86400);
        outbound(*eng).dailyBonus().checkDailyBonus();
        run(0.1);
        ASSERT_TRUE(shown(kPanel));
    }
    Dailybonus& panel() { return *eng->find(kPanel)->get<Dailybonus>(); }
    void claim() {
        panel().claim_DailyBonus();
        run(1.5);
    }
    Node* dayPart(int day, const char* part) {
        return eng->find(std::string(kPanel) + "/prompt/Days/Day" + std::to_string(day) + "/" + part);
    }
};

TEST_F(DailyBonusTest, TheGridShowsPastTodayAndFutureDays) {
    offerDay(19);
    EXPECT_EQ(store.getInt("currentDay"), 19);
    EXPECT_NEAR(eng->find(std::string(kPanel) + "/prompt/bar/uibar")->sprite->fill, 0.65f, 1e-5);
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    EXPECT_EQ(text(std::string(kPanel) + "/prompt/Days/Day24/count"), "9");
    const Color future{0.46f, 0.43f, 0.34f, 1}, today{0.15f, 0.68f, 0.01f, 1};
    for (int d : {1, 18, 19, 20, 30}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(dayPart(d, "tick")->activeSelf(), d < 19);
        EXPECT_EQ(eng->find(std::string(kPanel) + "/prompt/Days/Day" + std::to_string(d))->sprite->id,
                  d > 19 ? "dailyDayGray" : "dailyDayGreen");
        if (d >= 19) {
            EXPECT_EQ(dayPart(d, "count")->label->outline, d > 19 ? future : today);
        }
        EXPECT_EQ(dayPart(d, "icon")->sprite->id, d % 3 == 0 ? "gem" : "coin");
    }
    claim();
    EXPECT_TRUE(dayPart(19, "tick")->activeSelf());
    EXPECT_FLOAT_EQ(dayPart(19, "tick")->sprite->fill, 1.f);
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
}

// The double button asks for the daily video; its reward shows and pays twice the day's amount,
// once, and a reward arriving after the claim pays nothing more.
TEST_F(DailyBonusTest, TheWatchedVideoDoublesTheOfferOnce) {
    VideoRequests ads;
    outward.install(&ads);
    store.setInt("Total_cash", 500);
    offerDay(5);
    tap(std::string(kPanel) + "/prompt/WV_dailybonus_btn");
    EXPECT_EQ(ads.requested, std::vector<int>{AdsOutbound::kRewardDailyBonus});
    eng->find(kPanel)->get<Dailybonus>()->callOp("Double_daily_bonus");
    EXPECT_EQ(text(std::string(kPanel) + "/prompt/dailyItem_big/count"), "100");
    claim();
    EXPECT_EQ(store.getInt("Total_cash"), 600);
    panel().Double_daily_bonus();
    eng->find(kPanel)->setActive(true);  // shown again by anything else: the offer is spent
    panel().claim_DailyBonus();
    run(1.5);
    EXPECT_EQ(store.getInt("Total_cash"), 600);
    eng.reset();
    outward.install(static_cast<AdsOutbound*>(nullptr));
}

// A reward that cannot be saved leaves the money as it was and the offer open for another claim.
TEST_F(DailyBonusTest, AFailedSaveKeepsTheOffer) {
    store.setInt("Total_gem", 50);
    offerDay(3);
    store.setWritable(false);
    claim();
    EXPECT_EQ(store.getInt("Total_gem"), 50);
    EXPECT_TRUE(shown(kPanel));
    EXPECT_TRUE(panel().offerOpen());
    store.setWritable(true);
    claim();
    EXPECT_EQ(store.getInt("Total_gem"), 52);
    EXPECT_FALSE(shown(kPanel));
}

// A date that cannot be read offers nothing and starts the wait again from today.
TEST_F(DailyBonusTest, AnUnreadableDateOffersNothing) {
    store.setText("CurDate3", "yesterday");
    enter();
    clock.advanceSeconds(86400);
    outbound(*eng).dailyBonus().checkDailyBonus();
    run(0.1);
    EXPECT_FALSE(shown(kPanel));
    EXPECT_EQ(store.getInt("currentDay"), 0);
    EXPECT_EQ(store.getText("CurDate3"), ticksToText(clock.nowTicks() - std::llround(0.1 * kTicksPerSecond)));
}
