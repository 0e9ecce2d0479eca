/*
 * These tests pin down how achievement counts become reports to the game services. The first three
 * check the pure rules: tier names, ids and rewards, which families are due, and what is left of a
 * count after a report. The rest drive the reporter over an in-memory store and scripted services.
 * There a count stays in the store until its report is answered, so a test must pump the services
 * before it looks at the result.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/fake/MemoryStore.h"
#include "platform/fake/ScriptedGameServices.h"
#include "progression/AchievementFamilies.h"
#include "progression/AchievementReporter.h"

using namespace qm;
using namespace qm::achievements;

namespace {

const std::string kAssets = QM_SOURCE_DIR "/assets";

// Each row is checked both ways: family and tier give the name and id, and the name leads back to
// both. Gems are coins divided by 50, so 250 coins make 5 gems and 750 make 15.
TEST(AchievementFamiliesTest, NamesIdsAndRewardsOfTheTiers) {
    struct Case {
        int family, tier;
        const char *name, *id;
        int coins;
    };
    for (const Case& c : {Case{1, 1, "Coin Master I", "achievement_coin_master_i", 250},
                          Case{3, 2, "Helping Hand Market II", "achievement_helping_hand_market_ii", 500},
                          Case{9, 3, "The Sailor III", "achievement_the_sailor_iii", 750},
                          Case{10, 1, "Consistent I", "achievement_consistent_i", 250}}) {
        EXPECT_EQ(tierName(c.family, c.tier), c.name);
        EXPECT_EQ(tierId(c.family, c.tier), c.id);
        EXPECT_EQ(familyOfName(c.name), c.family) << c.name;
        EXPECT_EQ(tierOfName(c.name), c.tier) << c.name;
        EXPECT_EQ(rewardCoins(c.name), c.coins) << c.name;
        EXPECT_EQ(rewardGems(rewardCoins(c.name)), c.coins / 50);
    }
    // "Helping Hand Market I" is not a tier of "Helping Hand"; an unknown name is worth 150.
    EXPECT_EQ(familyOfName("Helping Hand Market I"), 3);
    EXPECT_EQ(familyOfName("Helping Hand I"), 2);
    EXPECT_EQ(familyOfName("Coin Master IV"), 0);
    EXPECT_EQ(rewardCoins("Gold Digger I"), 150);
    EXPECT_EQ(rewardGems(150), 3);
    // The three tier names are joined with no separator. Round 4 means all three tiers are done:
    // the shown tier stays at 3, but there is no id left to report to.
    EXPECT_EQ(sameCollection(1), "Coin Master ICoin Master IICoin Master III");
    EXPECT_EQ(shownTier(4), 3);
    EXPECT_EQ(tierId(1, 4), "");
}

// Index i stands for family i + 1. Five families drop out: 4 because its round is past the last
// tier, 5 and 6 because their counts are zero and negative, 7 because round 0 names no tier, and 8
// because it is in flight. The others go to the tier of their round, so family 2 in round 2 sends
// its 7 steps to tier II.
TEST(AchievementFamiliesTest, ReportsGoToTheCurrentTierOfFamiliesWithCountsAndNoneOnItsWay) {
    std::array<int, kFamilies> roundnos{1, 2, 3, 4, 1, 1, 0, 1, 1, 1};
    std::array<int, kFamilies> counts{5, 7, 9, 11, 0, -3, 4, 6, 2, 1};
    std::array<bool, kFamilies> inFlight{};
    inFlight[7] = true;  // family 8's report has not come back
    auto due = reportsDue(roundnos, counts, inFlight);
    std::vector<std::string> ids;
    for (auto& r : due) ids.push_back(r.id + "+" + std::to_string(r.steps));
    EXPECT_EQ(ids, (std::vector<std::string>{"achievement_coin_master_i+5", "achievement_helping_hand_ii+7",
                                             "achievement_helping_hand_market_iii+9", "achievement_the_sailor_i+2",
                                             "achievement_consistent_i+1"}));
}

// The sent amount is subtracted from the count as it is now, so 8 with 5 sent leaves 3. The result
// stops at zero: 2 with 5 sent gives 0, not -3.
TEST(AchievementFamiliesTest, AReportTakesOnlyWhatItSent) {
    struct Case {
        int now, sent, left;
    };
    for (const Case& c : {Case{5, 5, 0}, Case{8, 5, 3}, Case{2, 5, 0}, Case{4, 0, 4}})
        EXPECT_EQ(countAfterReport(c.now, c.sent), c.left) << c.now << " - " << c.sent;
}

// The reporter on a bare engine: the store and the services are all it needs.
class ReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        engine.provide<KeyValueStore>(&store);
        engine.provide<GameServices>(&services);
        services.setSignedIn(true);
    }
    // Five pumps outlast the two-pump latency the first test sets.
    void answers() {
        for (int i = 0; i < 5; ++i) services.pump();
    }

    // The reporter is built from the engine before SetUp provides the store and the services, so
    // its constructor cannot count on finding either. Keep the engine declared ahead of the
    // reporter, which is initialised from it.
    Engine engine{kAssets, 7};
    MemoryStore store;
    ScriptedGameServices services{achievementDefinitionsIn(kAssets)};
    AchievementReporter reporter{engine};
};

TEST_F(ReporterTest, CountsMadeWhileAReportIsOnItsWayAreNeitherLostNorSentTwice) {
    services.setLatencyPumps(2);
    store.setInt("harvertCrops_achievement", 5);
    reporter.reportPendingAchievements();
    EXPECT_TRUE(reporter.reportOnItsWay(4));
    // Three plantings while it is on its way, each asking for a report.
    for (int i = 0; i < 3; ++i) {
        // The stored count climbs from 5 to 8 here while the report still carries 5. The answer
        // takes off 5 and leaves 3, and the single increment shows that the three extra requests
        // sent nothing. The next report brings the service total to 8.
        store.setInt("harvertCrops_achievement", store.getInt("harvertCrops_achievement") + 1);
        reporter.reportPendingAchievements();
    }
    answers();
    EXPECT_EQ(services.steps("achievement_harvester_i"), 5);
    EXPECT_EQ(store.getInt("harvertCrops_achievement"), 3);
    EXPECT_EQ(services.increments(), 1);
    reporter.reportPendingAchievements();
    answers();
    EXPECT_EQ(services.steps("achievement_harvester_i"), 8);
    EXPECT_EQ(store.getInt("harvertCrops_achievement"), 0);
}

TEST_F(ReporterTest, SignedOutOfflineOrDoneFamiliesKeepTheirCounts) {
    store.setInt("winCoins_achievement", 300);
    store.setInt("ShipOrder_achievement", 2);
    services.setSignedIn(false);
    reporter.reportPendingAchievements();
    answers();
    EXPECT_EQ(store.getInt("winCoins_achievement"), 300);
    services.setSignedIn(true);
    services.setOnline(false);
    reporter.reportPendingAchievements();
    answers();
    EXPECT_FALSE(reporter.lastCheckReachable());
    EXPECT_EQ(store.getInt("winCoins_achievement"), 300);
    EXPECT_FALSE(reporter.reportOnItsWay(1));  // a failed check lets the next report go
    services.setOnline(true);
    // Round 4 is past the last tier, so the 300 coins have nowhere to go. The ship order count is
    // sent in the same pass, which proves the reporter was working and held back only the finished
    // family.
    store.setInt("achievement1roundno", 4);
    reporter.reportPendingAchievements();
    answers();
    EXPECT_EQ(store.getInt("winCoins_achievement"), 300);
    for (const char* id : {"achievement_coin_master_i", "achievement_coin_master_ii", "achievement_coin_master_iii"})
        EXPECT_EQ(services.steps(id), 0) << id;
    EXPECT_EQ(services.steps("achievement_the_sailor_i"), 2);
    EXPECT_EQ(store.getInt("ShipOrder_achievement"), 0);
}

TEST_F(ReporterTest, TheScoreGoesToTheConfiguredBoardOnceSignedIn) {
    services.setSignedIn(false);
    services.setSignInAnswer(true);
    // The score of 40 is not put on the board by this call, only the sign-in is requested. The
    // next call goes through without a pump in between.
    reporter.reportLeaderboardScore(40);  // asks for the sign-in instead
    EXPECT_EQ(services.signInRequests(), 1);
    EXPECT_TRUE(services.topScores(services.leaderboard(), 10).empty());
    reporter.reportLeaderboardScore(90);
    ASSERT_EQ(services.topScores(services.leaderboard(), 10).size(), 1u);
    EXPECT_EQ(services.topScores(services.leaderboard(), 10)[0].score, 90);
}

} // namespace
