/*
 * These tests write small settings files, load them and check the ad settings that result. A bad
 * server value removes the whole server but leaves the other ad settings alone, while a bad
 * optional value falls back to its default. The last two tests follow the settings further:
 * without a server the config answers from fixed lists, and with one it is the curl version.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "platform/desktop/AdSettings.h"
#include "TempDir.h"

namespace qm {
namespace {

struct AdConfigSettingsTest : ::testing::Test {
    void SetUp() override { Log::setQuiet(true); }
    AdSettings load(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load reads it. Each call overwrites the same file, but settings returned earlier
        // keep their values.
        std::ofstream(dir.file("settings.toml"), std::ios::trunc) << text;
        return loadAdSettings(dir.file("settings.toml"));
    }
    TempDir dir;
};

// The file gives the timeout in seconds and the settings hold milliseconds, so 3 becomes 3000 for
// both limits. At 30 the total is 30000, but the connect limit stops at its own cap. The first
// text leaves out https and still gets it switched on.
TEST_F(AdConfigSettingsTest, ReadsTheServerTheTestTextAndAdColonysIds) {
    AdSettings s = load("[ads]\n"
                        "host = \"ads.example.com\"\n"
                        "port = 8443\n"
                        "app_id = \"qm-42\"\n"
                        "blank_text = \"no banner\"\n"
                        "timeout = 3\n"
                        "adcolony_app_id = \"app1\"\n"
                        "adcolony_interstitial_zone = \"zi\"\n"
                        "adcolony_banner_zone = \"zb\"\n"
                        "adcolony_rewarded_zone = \"zr\"\n");
    ASSERT_TRUE(s.server);
    EXPECT_EQ(s.server->host, "ads.example.com");
    EXPECT_EQ(s.server->port, 8443);
    EXPECT_TRUE(s.server->https);
    EXPECT_EQ(s.server->appId, "qm-42");
    EXPECT_EQ(s.server->totalMs, 3000);
    EXPECT_EQ(s.server->connectMs, 3000);
    EXPECT_EQ(s.blankText, "no banner");
    EXPECT_EQ(s.adColony.appId, "app1");
    EXPECT_EQ(s.adColony.interstitialZone, "zi");
    EXPECT_EQ(s.adColony.bannerZone, "zb");
    EXPECT_EQ(s.adColony.rewardedZone, "zr");
    // A long time-out still gives up connecting sooner.
    s = load("[ads]\nhost = \"127.0.0.1\"\nhttps = false\napp_id = \"a\"\ntimeout = 30\n");
    ASSERT_TRUE(s.server);
    EXPECT_FALSE(s.server->https);
    EXPECT_EQ(s.server->totalMs, 30000);
    EXPECT_EQ(s.server->connectMs, AdSettings::kLongestConnectSeconds * 1000);
}

// Each row breaks one thing about the server and names a word the log must contain. Plain http is
// refused for this host, though the test above accepts it for 127.0.0.1.
TEST_F(AdConfigSettingsTest, ABadServerValueLeavesTheServerOut) {
    struct Case {
        const char* table;
        const char* logged;
    };
    const Case cases[] = {
        {"host = 5\napp_id = \"a\"", "host"},
        {"host = \"\"\napp_id = \"a\"", "host"},
        {"host = \"ads.example.com/x?y=\"\napp_id = \"a\"", "not a host name"},
        {"host = \"ads.example.com\"\nhttps = false\napp_id = \"a\"", "only over https"},
        {"host = \"ads.example.com\"\nhttps = \"no\"\napp_id = \"a\"", "https"},
        {"host = \"ads.example.com\"\nport = 0\napp_id = \"a\"", "port"},
        {"host = \"ads.example.com\"", "app_id"},
        {"host = \"ads.example.com\"\napp_id = 7", "app_id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        LogCapture log;
        AdSettings s = load(std::string("[ads]\nblank_text = \"b\"\n") + c.table + "\n");
        EXPECT_FALSE(s.server);
        EXPECT_EQ(s.blankText, "b");  // the rest of the table stays
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains("asks no server"));
    }
}

// A timeout of 900 goes back to the default rather than to the nearest allowed value, and the
// server is kept.
TEST_F(AdConfigSettingsTest, ABadTimeoutOrTextKeepsItsDefault) {
    LogCapture log;
    AdSettings s = load("[ads]\nhost = \"ads.example.com\"\napp_id = \"a\"\ntimeout = 900\nblank_text = 3\n");
    ASSERT_TRUE(s.server);
    EXPECT_EQ(s.server->totalMs, AdSettings::kDefaultTimeoutSeconds * 1000);
    EXPECT_TRUE(s.blankText.empty());
    EXPECT_TRUE(log.contains("timeout"));
    EXPECT_TRUE(log.contains("blank_text"));
}

TEST_F(AdConfigSettingsTest, WithoutAServerTheFixedListsAnswerAndNothingIsAsked) {
    LogCapture log;
    // Four ways to have no server: no file, no ads table, ads that is not a table, and a table
    // without a host.
    const AdSettings none[] = {loadAdSettings(dir.file("absent.toml")), load("[store]\npage = \"https://x.example\"\n"),
                               load("ads = 3\n"), load("[ads]\nblank_text = \"b\"\n")};
    EXPECT_TRUE(log.contains("ads is not a table"));
    for (const AdSettings& s : none) {
        EXPECT_FALSE(s.server);
        auto config = makeAdConfig(s);
        ASSERT_NE(dynamic_cast<FixedAdConfig*>(config.get()), nullptr);
        // Results are there to take only after begin. The loop drains them until take returns
        // nothing and counts the good ones, which must come to four.
        config->begin(AdIdentity{});
        int answered = 0;
        while (auto r = config->take()) answered += r->ok;
        EXPECT_EQ(answered, 4);
    }
    AdSettings set = load("[ads]\nhost = \"ads.example.com\"\napp_id = \"a\"\n");
    EXPECT_NE(dynamic_cast<CurlAdConfig*>(makeAdConfig(set).get()), nullptr);
}

// The example asks no server as it stands; with its commented host lines put back it does.
TEST_F(AdConfigSettingsTest, TheExampleSettingsAskNoServerUntilAHostIsSet) {
    LogCapture log;
    const std::string example = readBytes(QM_SOURCE_DIR "/assets/settings.example.toml");
    AdSettings s = loadAdSettings(QM_SOURCE_DIR "/assets/settings.example.toml");
    EXPECT_FALSE(s.server);
    EXPECT_FALSE(s.adColony.appId.empty());
    std::string withHost = example;
    // Erasing two characters removes the "# " and leaves the key at the start of its line. The
    // assert has to come first, since erasing at npos would throw.
    for (const std::string key : {"host = ", "app_id = "}) {
        size_t at = withHost.find("# " + key);
        ASSERT_NE(at, std::string::npos) << key;
        withHost.erase(at, 2);
    }
    s = load(withHost);
    ASSERT_TRUE(s.server);
    EXPECT_TRUE(s.server->https);
    // The capture covers both loads, so a complaint about a key in the untouched example would
    // fail here as well.
    EXPECT_FALSE(log.contains(": [ads] "));  // every key it shows is good
}

} // namespace
} // namespace qm
