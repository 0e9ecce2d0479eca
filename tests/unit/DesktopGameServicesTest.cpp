/*
 * Runs the desktop game services against a temporary folder: achievements and scores in a database
 * file, snapshots as files in a cloud folder, settings read from TOML, and a connection check
 * against a small local web server. Calls that take a callback hold their answer back until pump()
 * runs, so a test makes the call, pumps, then looks. Opening the services again on the same folder
 * plays the part of a restart, since what is found then has to come from disk.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "TempDir.h"
#include "engine/Log.h"
#include "platform/desktop/DesktopGameServices.h"
#include "platform/desktop/ServicesSettings.h"
#include "platform/desktop/SnapshotFolder.h"
#include "platform/desktop/WebPageCheck.h"

namespace fs = std::filesystem;
using namespace qm;

namespace {

std::vector<AchievementDefinition> twoTiers() {
    return {{"achievement_harvester_i", "Harvester I", "Plant 20 crop plots", 20},
            {"achievement_harvester_ii", "Harvester II", "Plant 100 crop plots", 100}};
}

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setQuiet(true); }

    std::unique_ptr<DesktopGameServices> open(ServicesSettings s = {}) {
        return std::make_unique<DesktopGameServices>(dir.path, s, twoTiers());
    }
    // The answer of a call that answers through pump().
    template <class T> static T answered(DesktopGameServices& gs, std::function<void(std::function<void(T)>)> call) {
        // T cannot be deduced from the lambda passed in, so callers write it out. An answer before
        // pump() fails the check, and one that does not come yields T{}, so the test goes on to
        // report instead of throwing on an empty optional.
        std::optional<T> got;
        call([&](T v) { got = std::move(v); });
        EXPECT_FALSE(got) << "answered inside the call";
        gs.pump();
        EXPECT_TRUE(got);
        return got.value_or(T{});
    }
    static std::vector<AchievementState> list(DesktopGameServices& gs) {
        // The success flag is dropped, so a load that hands over no entries shows as an empty list
        // whatever the reason.
        std::vector<AchievementState> out;
        gs.loadAchievements([&](bool, std::vector<AchievementState> l) { out = std::move(l); });
        gs.pump();
        return out;
    }

    TempDir dir;
};

TEST_F(DesktopServicesTest, StepsAreKeptClampedAtTheTierAndSurviveARestart) {
    {
        // The block ends the first services object before the second opens the same folder, so the
        // 16 steps (7 + 9) must come from disk. 500 steps on the second tier stop at its total of
        // 100, and 4 more on the first make 20 and complete it.
        auto gs = open();
        EXPECT_TRUE(gs->isSignedIn());
        EXPECT_TRUE(gs->incrementAchievement("achievement_harvester_i", 7));
        EXPECT_TRUE(gs->incrementAchievement("achievement_harvester_i", 9));
        EXPECT_TRUE(gs->incrementAchievement("achievement_harvester_ii", 500));
        // Nothing for an unknown id, nothing for no steps.
        EXPECT_FALSE(gs->incrementAchievement("achievement_unknown", 3));
        EXPECT_FALSE(gs->incrementAchievement("achievement_harvester_i", 0));
        EXPECT_FALSE(gs->incrementAchievement("achievement_harvester_i", -4));
    }
    auto gs = open();
    auto l = list(*gs);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].name, "Harvester I");
    EXPECT_EQ(l[0].currentSteps, 16);
    EXPECT_EQ(l[0].totalSteps, 20);
    EXPECT_FALSE(l[0].completed);
    EXPECT_EQ(l[1].currentSteps, 100);
    EXPECT_TRUE(l[1].completed);
    EXPECT_TRUE(gs->incrementAchievement("achievement_harvester_i", 4));
    EXPECT_TRUE(list(*gs)[0].completed);
}

TEST_F(DesktopServicesTest, ASignedOutPlayerReportsNothingAndDeclinesTheSignIn) {
    ServicesSettings s;
    s.signedIn = false;
    auto gs = open(s);
    EXPECT_FALSE(gs->isSignedIn());
    gs->signIn();
    EXPECT_FALSE(gs->isSignedIn());
    EXPECT_FALSE(gs->incrementAchievement("achievement_harvester_i", 3));
    EXPECT_FALSE(gs->submitScore("board", 10));
    // Starting from true, ok turns false only if the callback ran and reported failure.
    bool ok = true;
    gs->loadAchievements([&](bool o, std::vector<AchievementState>) { ok = o; });
    gs->pump();
    EXPECT_FALSE(ok);
    EXPECT_EQ(gs->steps("achievement_harvester_i"), 0);
}

TEST_F(DesktopServicesTest, TheLeaderboardKeepsThePlayersBestAndTextsAreOnlyData) {
    ServicesSettings s;
    // The quote would end an SQL string literal if the name were pasted into a statement. The name
    // must come back letter for letter, and the table must still answer the queries that follow.
    s.player = "Robert'); DROP TABLE leaderboard;--";
    auto gs = open(s);
    EXPECT_TRUE(gs->submitScore("board", 300));
    EXPECT_TRUE(gs->submitScore("board", 120));  // a lower score does not replace the best
    EXPECT_TRUE(gs->submitScore("other'board", 5));
    // Two scores from one player leave one row, the 300, and ranks count from 1. A limit of 0 and
    // an unknown board both give an empty list.
    auto top = gs->topScores("board", 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].rank, 1);
    EXPECT_EQ(top[0].player, s.player);
    EXPECT_EQ(top[0].score, 300);
    EXPECT_EQ(gs->topScores("other'board", 10).at(0).score, 5);
    EXPECT_TRUE(gs->topScores("board", 0).empty());
    EXPECT_TRUE(gs->topScores("nobody's", 10).empty());
}

TEST_F(DesktopServicesTest, AServicesFileThatIsNotADatabaseLeavesThePlayerSignedOut) {
    // SQLite does not check a file's header until it first reads it, so opening text like this can
    // succeed and the failure comes with a later statement. The player must then count as signed
    // out.
    std::ofstream(dir.file(DesktopGameServices::kFileName)) << "not a database at all, just some text in the way";
    LogCapture log;
    auto gs = open();
    EXPECT_FALSE(gs->isSignedIn());
    EXPECT_FALSE(gs->incrementAchievement("achievement_harvester_i", 3));
    EXPECT_TRUE(log.contains("signed out"));
}

TEST_F(DesktopServicesTest, SnapshotsOpenReadAndCommitInTheCloudFolder) {
    auto gs = open();
    auto opened = answered<SnapshotOpened>(*gs, [&](auto done) { gs->openSnapshot("GameData", done); });
    EXPECT_EQ(opened.outcome, SnapshotOpened::Outcome::Opened);
    EXPECT_TRUE(fs::exists(dir.path + "/cloud/GameData"));  // made empty when missing
    EXPECT_TRUE(answered<bool>(*gs, [&](auto done) { gs->commitSnapshot("GameData", "coins=5\n", done); }));
    std::string text;
    gs->readSnapshot("GameData", [&](bool ok, std::string t) {
        EXPECT_TRUE(ok);
        text = t;
    });
    gs->pump();
    EXPECT_EQ(text, "coins=5\n");
    EXPECT_EQ(readBytes(dir.path + "/cloud/GameData"), "coins=5\n");
    // Nothing but the snapshot is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path + "/cloud"), fs::directory_iterator()), 1);
    // A name that would leave the folder is refused.
    for (const char* bad : {"../state.db", "a/b", ".hidden", ""})
        EXPECT_EQ(answered<SnapshotOpened>(*gs, [&](auto done) { gs->openSnapshot(bad, done); }).outcome,
                  SnapshotOpened::Outcome::Failed)
            << bad;
}

TEST_F(DesktopServicesTest, ASettingPointsTheSnapshotsAtAnotherFolder) {
    ServicesSettings s;
    // The chosen folder takes the place of the default cloud folder, which is then not created at
    // all.
    s.cloudFolder = dir.path + "/synced";
    auto gs = open(s);
    EXPECT_TRUE(answered<bool>(*gs, [&](auto done) { gs->commitSnapshot("GameData", "x", done); }));
    EXPECT_EQ(readBytes(dir.path + "/synced/GameData"), "x");
    EXPECT_FALSE(fs::exists(dir.path + "/cloud"));
}

TEST_F(DesktopServicesTest, ASyncToolsConflictCopyIsAConflictUntilResolved) {
    auto gs = open();
    ASSERT_TRUE(answered<bool>(*gs, [&](auto done) { gs->commitSnapshot("GameData", "ours", done); }));
    // A file beside the snapshot whose name adds a sync-conflict suffix makes the open a conflict,
    // and its content comes back as conflictingText. While it is unresolved a commit is refused
    // and "ours" stays. resolveConflict writes the merged text and ends the conflict, so a second
    // resolve answers false.
    std::ofstream(dir.path + "/cloud/GameData.sync-conflict-20260101-120000-ABC") << "theirs";
    auto opened = answered<SnapshotOpened>(*gs, [&](auto done) { gs->openSnapshot("GameData", done); });
    EXPECT_EQ(opened.outcome, SnapshotOpened::Outcome::Conflict);
    EXPECT_EQ(opened.conflictingText, "theirs");
    // No commit over an unresolved conflict.
    EXPECT_FALSE(answered<bool>(*gs, [&](auto done) { gs->commitSnapshot("GameData", "later", done); }));
    EXPECT_EQ(readBytes(dir.path + "/cloud/GameData"), "ours");
    EXPECT_TRUE(answered<bool>(*gs, [&](auto done) { gs->resolveConflict("GameData", "merged", done); }));
    EXPECT_EQ(readBytes(dir.path + "/cloud/GameData"), "merged");
    EXPECT_EQ(answered<SnapshotOpened>(*gs, [&](auto done) { gs->openSnapshot("GameData", done); }).outcome,
              SnapshotOpened::Outcome::Opened);
    // Nothing to resolve any more.
    EXPECT_FALSE(answered<bool>(*gs, [&](auto done) { gs->resolveConflict("GameData", "again", done); }));
}

TEST(SnapshotFolderTest, AFailedWriteKeepsTheOldTextAndLeavesNoTemporaryFile) {
    TempDir dir;
    SnapshotFolder folder(dir.path);
    std::string why;
    ASSERT_TRUE(folder.write("GameData", "old", &why)) << why;
    // The target is a folder now: the rename fails, as a full disk or a lost folder would make it.
    fs::remove(dir.file("GameData"));
    fs::create_directory(dir.file("GameData"));
    // The file is used twice: it keeps the folder from being empty, and further down its path
    // serves as a parent, where no folder can be made because it is a regular file.
    std::ofstream(dir.file("GameData") + "/keep") << "x";
    EXPECT_FALSE(folder.write("GameData", "new", &why));
    EXPECT_NE(why.find("GameData"), std::string::npos) << why;
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir.path)) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "GameData");
    }
    EXPECT_EQ(entries, 1);
    // A folder that cannot be made is a failure with its reason, not a crash.
    SnapshotFolder under(dir.file("GameData") + "/keep/inside");
    EXPECT_FALSE(under.write("GameData", "x", &why));
    EXPECT_FALSE(why.empty());
}

TEST(SnapshotFolderTest, TellsConflictCopiesOfThisSnapshotFromOtherFiles) {
    TempDir dir;
    // GameDataOld begins with the same letters but has no separator after the name, so it does not
    // count, and GameData is the snapshot itself. Directory order is unspecified, so the expected
    // list relies on a sorted result, in which a space comes before a dot.
    for (const char* f : {"GameData", "GameData.sync-conflict-1", "GameData (conflicted copy 2026-01-01)",
                          "GameData.conflict", "GameDataOld", "Other.sync-conflict-1"})
        std::ofstream(dir.file(f)) << f;
    SnapshotFolder folder(dir.path);
    EXPECT_EQ(folder.conflictCopies("GameData"),
              (std::vector<std::string>{"GameData (conflicted copy 2026-01-01)", "GameData.conflict",
                                        "GameData.sync-conflict-1"}));
}

TEST(ServicesSettingsTest, ReadsTheServicesTableAndKeepsDefaultsForBadValues) {
    TempDir dir;
    const std::string path = dir.file("settings.toml");
    std::ofstream(path) << "[services]\n"
                           "signed_in = false\n"
                           "player = \"Ada\"\n"
                           "cloud_folder = \"/srv/sync/quillmead\"\n"
                           "leaderboard = \"board_1\"\n"
                           "connectivity_page = \"ftp://example.com/\"\n"
                           "timeout = 900\n";
    // Capturing starts before the load so that the messages about the two refused values are
    // caught. A bad value costs that key alone: the ftp page and the timeout of 900 fall back to
    // the defaults, while the other four keys are kept.
    LogCapture log;
    ServicesSettings s = loadServicesSettings(path);
    EXPECT_FALSE(s.signedIn);
    EXPECT_EQ(s.player, "Ada");
    EXPECT_EQ(s.cloudFolder, "/srv/sync/quillmead");
    EXPECT_EQ(s.leaderboard, "board_1");
    EXPECT_EQ(s.connectivityPage, ServicesSettings{}.connectivityPage);
    EXPECT_EQ(s.timeoutSeconds, ServicesSettings{}.timeoutSeconds);
    EXPECT_TRUE(log.contains("connectivity_page"));
    EXPECT_TRUE(log.contains("timeout"));
    // No file, or no table: the local player is signed in.
    EXPECT_TRUE(loadServicesSettings(dir.file("missing.toml")).signedIn);
}

// A page on the loopback, served by the test itself.
class WebPageCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& r) { r.status = 503; });
        // Binding first gives the port number before the blocking listen moves to its own thread.
        // The loop then waits up to 200 x 5 ms, one second, so that a test's first request finds
        // the server running.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 200 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void TearDown() override {
        server.stop();
        // Destroying a std::thread that is still joinable ends the program, so it is joined here.
        // The check covers a failed bind, where no thread was started, and a test that has joined
        // it already.
        if (thread.joinable()) thread.join();
    }
    std::string page(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    TempDir dir;
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

// A status of 503 or an unregistered path counts as unreachable although the server did answer,
// and a file: address is refused. The server is stopped last, so that the page that worked at
// first then fails for want of a listener.
TEST_F(WebPageCheckTest, ReachableOnlyWhenThePageAnswers) {
    std::string why;
    EXPECT_TRUE(WebPageCheck::fetch(page("/ok"), 5, &why)) << why;
    EXPECT_FALSE(WebPageCheck::fetch(page("/broken"), 5, &why));
    EXPECT_NE(why.find("503"), std::string::npos) << why;
    EXPECT_FALSE(WebPageCheck::fetch(page("/missing"), 5, &why));
    EXPECT_FALSE(WebPageCheck::fetch("file:///etc/passwd", 5, &why));
    server.stop();
    thread.join();
    EXPECT_FALSE(WebPageCheck::fetch(page("/ok"), 2, &why));
}

TEST_F(WebPageCheckTest, TheDesktopServicesAnswerOnTheGameLoopAfterThePageAnswers) {
    ServicesSettings s;
    s.connectivityPage = page("/ok");
    DesktopGameServices gs(dir.path, s, twoTiers());
    // Empty stands for no answer yet, which a plain bool could not tell from unreachable. The
    // answer may take many pumps, so the loop below allows 500 x 10 ms, about five seconds.
    std::optional<bool> reachable;
    gs.checkConnection([&](bool r) { reachable = r; });
    EXPECT_FALSE(reachable);  // never inside the call
    for (int i = 0; i < 500 && !reachable; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gs.pump();
    }
    EXPECT_EQ(reachable, std::optional<bool>(true));
}

} // namespace
