/*
 * Checks the host side of the game: the desktop host's saved notification schedule and identity,
 * the launch of notify-send, the helpers that schedule and read timers, and the recording host
 * used as a test double. Most desktop tests schedule through the helpers, move a manual clock and
 * then ask for the remaining seconds or take the due entries. Reopening the host on the same
 * folder shows what was really written to disk. Other tests cover opening on damaged or old files,
 * and timers that share a transaction with the game's store.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "TempDir.h"
#include "platform/Notifications.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/fake/RecordingHost.h"

namespace fs = std::filesystem;
using namespace qm;

namespace {


int64_t startTicks() { return *parseIsoTicks("2026-03-14T09:00:00"); }

class DesktopHostTest : public ::testing::Test {
protected:
    // The order of these members matters: openHost() runs as the initializer of host and already
    // uses dir and clock. Destruction goes the other way, so the host is gone before its folder
    // and clock.
    TempDir dir;
    ManualClock clock{startTicks()};
    std::unique_ptr<DesktopHost> host = openHost();

    std::unique_ptr<DesktopHost> openHost() {
        std::string error;
        auto h = DesktopHost::open(dir.path, clock, &error);
        EXPECT_TRUE(h) << error;
        return h;
    }
    // The game closing and starting again on the same data folder.
    void restart() {
        // The old host is destroyed first. Assigning straight away would open the second host
        // while the first still had the folder open.
        host.reset();
        host = openHost();
    }
    std::vector<int32_t> dueIds() {
        std::vector<int32_t> ids;
        for (auto& n : host->takeDue()) ids.push_back(n.id);
        return ids;
    }
};

TEST_F(DesktopHostTest, RemainingSecondsFollowTheWallClockAcrossARestart) {
    scheduleNotification(*host, "Truck has arrived", 600, 1001);
    clock.advanceSeconds(100);
    restart();
    EXPECT_EQ(host->getCallBackOfNotification(1001), "500");
    EXPECT_EQ(secondsLeft(*host, 1001), 500);
}

// The answer is the remaining time rounded up to a whole second. After 599.9 s the 0.1 s left
// gives 1, after 600.5 s the -0.5 gives 0, and after 700.5 s the -100.5 gives -100.
TEST_F(DesktopHostTest, RemainingSecondsRoundUpAndGoNegativeOncePast) {
    struct Case {
        double elapsed;
        const char* answer;
    } const cases[] = {
        {0, "600"}, {0.5, "600"}, {599.9, "1"}, {600, "0"}, {600.5, "0"}, {601, "-1"}, {700.5, "-100"},
    };
    for (auto& c : cases) {
        // Going back to the start and reusing id 7 gives each case a new 600 s timer in place of
        // the last one.
        clock.set(startTicks());
        scheduleNotification(*host, "m", 600, 7);
        clock.advanceSeconds(c.elapsed);
        EXPECT_EQ(host->getCallBackOfNotification(7), c.answer) << "after " << c.elapsed << " s";
    }
}

TEST_F(DesktopHostTest, SameIdReplacesTheNotification) {
    scheduleNotification(*host, "first", 600, 2001);
    scheduleNotification(*host, "second", 60, 2001);
    EXPECT_EQ(host->getCallBackOfNotification(2001), "60");
    clock.advanceSeconds(60);
    auto due = host->takeDue();
    // One entry and not two: the second call replaced the message and the due time of the first
    // instead of adding a row.
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].message, "second");
    EXPECT_EQ(due[0].title, "Quillmead ");
}

TEST_F(DesktopHostTest, CancelDropsOnlyThatId) {
    scheduleNotification(*host, "a", 30, 3001);
    scheduleNotification(*host, "b", 30, 3002);
    cancelNotification(*host, "a", 30, 3001);
    // The restart proves that the cancellation was saved as well as the schedule that remains.
    restart();
    EXPECT_EQ(host->getCallBackOfNotification(3001), "0");
    EXPECT_EQ(host->getCallBackOfNotification(3002), "30");
    clock.advanceSeconds(31);
    EXPECT_EQ(dueIds(), std::vector<int32_t>{3002});
}

// Zero is also the answer for a timer that is due right now, so a caller can't tell the two apart
// by this value.
TEST_F(DesktopHostTest, UnknownIdAnswersZero) {
    EXPECT_EQ(host->getCallBackOfNotification(4001), "0");
    cancelNotification(*host, "never scheduled", 10, 4001);  // harmless
    EXPECT_EQ(host->getCallBackOfNotification(4001), "0");
}

// The ids are scheduled out of order on purpose. At 25 s the entries due at 10 s and 20 s come
// out, earliest first, while the one due at 100 s stays. Taking them marks them as shown, and that
// mark outlives a restart.
TEST_F(DesktopHostTest, DueNotificationsAreHandedOutOnceInDueOrder) {
    scheduleNotification(*host, "late", 20, 1010);
    scheduleNotification(*host, "early", 10, 1001);
    scheduleNotification(*host, "later still", 100, 2002);
    EXPECT_TRUE(dueIds().empty());
    clock.advanceSeconds(25);
    EXPECT_EQ(dueIds(), (std::vector<int32_t>{1001, 1010}));
    EXPECT_TRUE(dueIds().empty());
    restart();
    EXPECT_TRUE(dueIds().empty()) << "shown before the restart";
    // Setting an id up again makes it due again later.
    scheduleNotification(*host, "again", 5, 1001);
    clock.advanceSeconds(5);
    EXPECT_EQ(dueIds(), std::vector<int32_t>{1001});
}

// The delay is a 64-bit count of seconds, but the answer has to fit 32 bits. Both extremes end at
// the nearest 32-bit limit, keep their sign and leave a warning in the log.
TEST_F(DesktopHostTest, HugeDelaysAreClampedNotOverflowed) {
    LogCapture log;
    scheduleNotification(*host, "m", INT64_MAX, 5);
    EXPECT_EQ(host->getCallBackOfNotification(5), std::to_string(INT32_MAX));
    scheduleNotification(*host, "m", INT64_MIN, 6);
    EXPECT_EQ(host->getCallBackOfNotification(6), std::to_string(INT32_MIN));
    EXPECT_TRUE(log.contains("clamped"));
}

TEST_F(DesktopHostTest, IdentityIsStablePerDataFolder) {
    std::string id = host->androidId();
    // The id is 16 lowercase hex digits. It is kept with the folder's data, so a restart finds it
    // again while another folder gets its own.
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    restart();
    EXPECT_EQ(host->androidId(), id);

    TempDir other;
    auto second = DesktopHost::open(other.path, clock, nullptr);
    ASSERT_TRUE(second);
    EXPECT_NE(second->androidId(), id);
    EXPECT_EQ(host->packageName(), "com.quillmead.game");
    EXPECT_EQ(host->versionName(), "1.0");
    EXPECT_TRUE(host->isLogin());
}

TEST_F(DesktopHostTest, StartsWithTheSplashUpAndNoBannerAndAddsAchievementSteps) {
    EXPECT_FALSE(host->splashHidden());
    EXPECT_TRUE(host->bannerHidden());
    // Steps are added to the count and don't replace it: 3 and then 4 make 7. A name that was
    // never reported counts as 0.
    host->CallUnlockIncrementalAchievements("Coin Master I", 3);
    host->CallUnlockIncrementalAchievements("Coin Master I", 4);
    EXPECT_EQ(host->achievementSteps("Coin Master I"), 7);
    EXPECT_EQ(host->achievementSteps("Harvester I"), 0);
}

TEST(DesktopHostOpenTest, RefusesAStateFileThatIsNotADatabaseAndLeavesAStrayHostFileAlone) {
    // The schedule lives in state.db; host.db is only read once to move an old schedule over.
    struct Case {
        const char* file;
        bool opens;
    } const cases[] = {{"state.db", false}, {"host.db", true}};
    // A bad state file makes the opening fail with its path in the error, while a bad old host
    // file only costs a warning. In both cases the bytes on disk must stay as they were, so a
    // user's file is not overwritten.
    for (auto& c : cases) {
        TempDir dir;
        std::string path = dir.file(c.file);
        const std::string bytes = "not a database, just notes\n";
        {
            // The temporary stream is closed at the end of this statement, so the bytes are on
            // disk before the host looks at them.
            std::ofstream(path, std::ios::binary) << bytes;
        }
        ManualClock clock(startTicks());
        std::string error;
        LogCapture log;
        EXPECT_EQ(bool(DesktopHost::open(dir.path, clock, &error)), c.opens) << c.file << ": " << error;
        if (!c.opens) EXPECT_NE(error.find(path), std::string::npos) << error;
        else EXPECT_TRUE(log.contains(path)) << c.file << ": the stray file is named in a warning";
        EXPECT_EQ(readBytes(path), bytes) << c.file;
    }
}

TEST(DesktopHostOpenTest, MovesAnOldHostFilesScheduleAndIdentityIntoTheStateFileOnce) {
    TempDir dir;
    ManualClock clock(startTicks());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("host.db").c_str(), &db), SQLITE_OK);
        // Builds the old layout by hand. Due times are stored as absolute ticks, so this entry is
        // due 90 s after the clock's start and must still read 90 after the move.
        std::string sql =
            "CREATE TABLE notifications(id INTEGER PRIMARY KEY, title TEXT NOT NULL, message TEXT NOT NULL,"
            " due INTEGER NOT NULL, shown INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE host(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
            "INSERT INTO host VALUES('android_id', '0123456789abcdef');"
            "INSERT INTO notifications VALUES(5, 'Quillmead ', 'done', " +
            std::to_string(startTicks() + 90 * kTicksPerSecond) + ", 0);";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The connection is closed before the host opens the folder, so nothing else holds the old
        // file while it is read and removed.
        sqlite3_close(db);
    }
    std::string error;
    {
        auto host = DesktopHost::open(dir.path, clock, &error);
        ASSERT_TRUE(host) << error;
        EXPECT_EQ(host->androidId(), "0123456789abcdef");
        EXPECT_EQ(secondsLeft(*host, 5), 90);
    }
    // With the old file gone, the second opening can take the identity and the timer only from the
    // state file.
    EXPECT_FALSE(fs::exists(dir.file("host.db")));
    auto host = DesktopHost::open(dir.path, clock, &error);
    ASSERT_TRUE(host) << error;
    EXPECT_EQ(host->androidId(), "0123456789abcdef");
    EXPECT_EQ(secondsLeft(*host, 5), 90);
}

TEST(DesktopHostOpenTest, ATimerIsKeptOrDroppedWithTheOperationThatSetIt) {
    TempDir dir;
    ManualClock clock(startTicks());
    std::string error;
    auto store = SqliteStore::open(dir.file("state.db"), &error);
    ASSERT_TRUE(store) << error;
    // This form of open works on a store that is already open, so the schedule and the game's
    // values lie in one database and one transaction covers both.
    auto host = DesktopHost::open(*store, dir.path, clock, &error);
    ASSERT_TRUE(host) << error;
    store->setInt("Total_cash", 500);
    EXPECT_FALSE(store->transaction([&] {
        store->setInt("Total_cash", 100);
        scheduleNotification(*host, "counter done", 600, 4);
        // Armed after the cash and the timer are written, so the write that fails is the setText
        // below. The whole transaction is then undone: the cash goes back from 100 to 500 and
        // timer 4 is gone.
        store->failNextWrites(1);
        store->setText("UpgradingCounterList", "##_4_");
    }));
    EXPECT_EQ(store->getInt("Total_cash"), 500);
    EXPECT_EQ(secondsLeft(*host, 4), 0) << "no timer without its payment";
    // The same cash and timer writes without a failure: the transaction commits, and the timer has
    // its full 600 s.
    EXPECT_TRUE(store->transaction([&] {
        store->setInt("Total_cash", 100);
        scheduleNotification(*host, "counter done", 600, 4);
    }));
    EXPECT_EQ(secondsLeft(*host, 4), 600);
}

// ---- Desktop notifications ----

class DesktopNotifyTest : public ::testing::Test {
protected:
    TempDir bin;
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    // PATH belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

    // A stand-in notify-send that writes each argument on its own line.
    std::string installFake() {
        std::string out = bin.file("args.txt");
        std::string script = bin.file("notify-send");
        // The script writes to a second name and then renames it. A reader that waits for the
        // final name therefore never finds a half-written file.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out
                              << ".tmp' && mv '" << out << ".tmp' '" << out << "'\n";
        // Without the execute permission the script could not be run as a command.
        chmod(script.c_str(), 0755);
        return out;
    }
    // The script runs in its own process and may finish after the notify call has returned. The
    // wait polls every 10 ms, up to 500 times, so it gives up after about 5 s.
    static std::string waitForFile(const std::string& path) {
        for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readBytes(path);
    }
};

TEST_F(DesktopNotifyTest, PassesTitleAndMessageAsPlainArguments) {
    std::string out = installFake();
    // The fake comes first and hides an installed notify-send. The old PATH stays behind it
    // because the script itself needs mv.
    setenv("PATH", (bin.path + ":" + savedPath).c_str(), 1);
    // A shell would act on the quotes, the backticks and the $( ) here, and would create the file
    // pwned. The text must arrive unchanged as one argument.
    const std::string message = "Ship's back; $(touch pwned) `id` \"done\"";
    EXPECT_TRUE(DesktopHost::desktopNotify("Quillmead ", message));
    // The leading -- ends the options, so a title or message that starts with a dash is still read
    // as text.
    EXPECT_EQ(waitForFile(out), "--\nQuillmead \n" + message + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopNotifyTest, DoesNothingWithoutNotifySendOnThePath) {
    // The folder is still empty at this point, so the search has nothing to find and the call
    // reports false.
    setenv("PATH", bin.path.c_str(), 1);
    EXPECT_EQ(DesktopHost::findOnPath("notify-send"), "");
    EXPECT_FALSE(DesktopHost::desktopNotify("t", "m"));
    // Relative and empty PATH entries are never searched.
    installFake();
    std::string cwd = fs::current_path();
    // The working directory now holds the fake, so a search that followed the empty entry or the
    // dot would find it. The old directory is restored afterwards because it, too, is shared by
    // the whole process.
    fs::current_path(bin.path);
    setenv("PATH", ":.", 1);
    EXPECT_EQ(DesktopHost::findOnPath("notify-send"), "");
    fs::current_path(cwd);
}

// ---- The game's notification helpers ----

TEST(NotificationHelpersTest, ScheduleAndCancelPassTheFixedTitleAndTail) {
    // Both calls must carry the same title, with its trailing space, and the same closing
    // arguments. Only the name of the host call differs.
    RecordingHost host;
    scheduleNotification(host, "Truck has arrived", 300, 1001);
    cancelNotification(host, "Truck has arrived", 300, 1001);
    EXPECT_EQ(host.callTexts(),
              (std::vector<std::string>{
                  "setupNotification(Quillmead ,Truck has arrived,300,1001,false,false,false,false,true,)",
                  "cancleNotification(Quillmead ,Truck has arrived,300,1001,false,false,false,false,true,)"}));
}

// The whole answer must be a decimal number within 32 bits. A trailing space, a plus sign, a
// fraction or 2147483648, one above the limit, counts as 0 and logs a warning that names the id. A
// plain "0" gives the same result without the warning.
TEST(NotificationHelpersTest, SecondsLeftParsesOnlyWhole32BitNumbers) {
    struct Case {
        const char* answer;
        int seconds;
        bool warns;
    } const cases[] = {
        {"500", 500, false},       {"0", 0, false},           {"-3", -3, false},
        {"2147483647", INT_MAX, false}, {"-2147483648", INT_MIN, false},
        {"2147483648", 0, true},   {"abc", 0, true},          {"", 0, true},
        {"12 ", 0, true},          {"1.5", 0, true},          {"+5", 0, true},
    };
    for (auto& c : cases) {
        RecordingHost host;
        host.setCallback(1001, c.answer);
        LogCapture log;
        EXPECT_EQ(secondsLeft(host, 1001), c.seconds) << '"' << c.answer << '"';
        EXPECT_EQ(log.contains("1001"), c.warns) << '"' << c.answer << '"';
    }
}

// Questions are recorded like commands, but the set calls that prepare the answers are not. An id
// without a prepared answer gets "0", as on the desktop host.
TEST(RecordingHostTest, RecordsEveryCallInOrderAndAnswersFromTheScript) {
    RecordingHost host;
    host.setLogin(true);
    host.setIdentity("abc", "pkg", "2.0");
    host.setCallback(1010, "42");
    EXPECT_TRUE(host.isLogin());
    EXPECT_EQ(host.getCallBackOfNotification(1010), "42");
    EXPECT_EQ(host.getCallBackOfNotification(1011), "0");
    host.hideAds(true);
    host.setAdLayout(0, 0);
    host.CallUnlockIncrementalAchievements("Harvester I", 2);
    host.loadInterstital(true);
    EXPECT_EQ(host.androidId(), "abc");
    EXPECT_EQ(host.packageName(), "pkg");
    EXPECT_EQ(host.versionName(), "2.0");
    EXPECT_EQ(host.callTexts(),
              (std::vector<std::string>{"isLogin()", "getCallBackOfNotification(1010)",
                                        "getCallBackOfNotification(1011)", "hideAds(true)", "setAdLayout(0,0)",
                                        "CallUnlockIncrementalAchievements(Harvester I,2)", "loadInterstital(true)",
                                        "androidId()", "packageName()", "versionName()"}));
    EXPECT_EQ(host.count("getCallBackOfNotification"), 2);
    ASSERT_TRUE(host.last("getCallBackOfNotification"));
    // last() gives the newest call of that name, so it holds 1011 and not the earlier 1010.
    EXPECT_EQ(host.last("getCallBackOfNotification")->args, std::vector<std::string>{"1011"});
}

} // namespace
