/*
 * Tests for reading ad answers, from raw text to the networks a kind of ad may use. Parsing a list
 * keeps whatever numbers it finds, and a separate step then drops networks that don't belong to
 * the kind. Malformed text gives a shorter or empty list and a log line.
 */
#include <gtest/gtest.h>

#include "ads/AdAnswer.h"
#include "engine/Log.h"

namespace qm {
namespace {

using Ids = std::vector<int>;

TEST(AdAnswer, NetworkListsStopAtTheFirstEntryThatIsNotANumber) {
    struct Case {
        const char* answer;
        Ids ids;
        bool logged;
    };
    // Reading ends at the bad entry and keeps what came before it. The number too large for an int
    // therefore also loses the valid 4 behind it, while a trailing line end and an empty answer
    // pass without a log line.
    const Case cases[] = {
        {"4#5", {4, 5}, false},
        {"4#x#5", {4}, true},
        {"4\r\n", {4}, false},
        {"", {}, false},
        {"#4", {}, true},
        {"4##5", {4}, true},
        {"4#5#", {4, 5}, true},
        {"99999999999#4", {}, true},
        {"-1#4", {-1, 4}, false},  // a number, dropped later as no network of the kind
        {"4 #5", {}, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(parseNetworkList(c.answer, AdKind::Banner), c.ids) << c.answer;
        EXPECT_EQ(!log.lines().empty(), c.logged) << c.answer;
    }
}

// Without a readable type the list is dropped too, so "6#1~x" gives nothing although 6 and 1 are
// good numbers.
TEST(AdAnswer, InterstitialAnswersReadTheTypeFirst) {
    struct Case {
        const char* answer;
        Ids ids;
        std::optional<int> type;
    };
    const Case cases[] = {
        {"6#1#4~2", {6, 1, 4}, 2},
        {"6#1#4", {}, std::nullopt},
        {"2", {}, 2},
        {"6#1~x", {}, std::nullopt},
        {"6#1~", {}, std::nullopt},
        {"6~1~2", {6}, 2},  // the list before the first "~", the type after the last
        {"6#y~1", {6}, 1},
        {"~1", {}, 1},
        {"", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        InterstitialAnswer a = parseInterstitialAnswer(c.answer);
        EXPECT_EQ(a.networks, c.ids) << c.answer;
        EXPECT_EQ(a.type, c.type) << c.answer;
    }
}

TEST(AdAnswer, AMalformedInterstitialAnswerIsLogged) {
    LogCapture log;
    EXPECT_TRUE(parseInterstitialAnswer("6#1~x").networks.empty());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().back().find("6#1~x"), std::string::npos);
}

// The result follows the order of the answer, not numeric order. Network 3 is in none of the three
// results.
TEST(AdAnswer, EachKindKeepsOnlyItsNetworksInOrder) {
    const Ids answer{6, 5, 4, 3, 1};
    EXPECT_EQ(allowedNetworks(answer, AdKind::Banner), (Ids{5, 4}));
    EXPECT_EQ(allowedNetworks(answer, AdKind::Interstitial), (Ids{6, 5, 4, 1}));
    EXPECT_EQ(allowedNetworks(answer, AdKind::Rewarded), (Ids{6, 4, 1}));
}

} // namespace
} // namespace qm
