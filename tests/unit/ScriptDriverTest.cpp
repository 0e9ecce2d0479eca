/*
 * Runs short scripts through the script driver on a game made by the desktop start code, and
 * checks exit codes and printed lines. The driver gets its game from the makeGame hook; a restart
 * calls the hook again with the same options and data directory, so saved state and the clock
 * carry over. Code 0 means that all commands held, 1 that an expectation or action failed in the
 * running game, and 2 that a command could not be carried out as written or the game did not
 * start.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TempDir.h"
#include "TestAssets.h"
#include "app/DesktopPlatform.h"
#include "app/ScriptDriver.h"
#include "platform/Notifications.h"
#include "platform/desktop/DesktopHost.h"

using namespace qm;

namespace {

// SetUp prepares the scene, the options and the hook but no driver. A test can therefore change
// the scene or the data directory first, and must call make() before run().
class ScriptDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene is laid out for the failing taps: "cover" comes after "btn" at the same place
        // and is larger, so a tap on the button lands on the cover, and "hidden" is inactive. The
        // title has no sprite at all, while the button has one without an id; "expect sprite"
        // treats these two differently.
        assets.scene("start", R"({"roots": [
          {"name": "Engine", "persistent": true, "components": [{"type": "AlStateKey"}]},
          {"name": "UI Root", "children": [
            {"name": "title", "pos": [0, 500], "label": {"text": "Hello"}},
            {"name": "btn", "pos": [0, 0], "sprite": {"shape": "rect", "size": [100, 100]}},
            {"name": "cover", "pos": [0, 0], "sprite": {"shape": "rect", "size": [300, 300]}},
            {"name": "hidden", "active": false}
          ]}]})");
        data = dataDir.path;
        opts.assetDir = assets.dir();
        opts.dataDir = data;
        opts.seed = 3;
        // Returning null is how the driver learns that there is no game. The counter goes up after
        // a successful start, so it tells first start and restart apart.
        hooks.makeGame = [this]() -> std::unique_ptr<Game> {
            std::string why;
            auto g = startDesktopGame(opts, clock, &why);
            if (!g) return nullptr;
            ++starts;
            return g;
        };
    }

    int run(const std::string& script) {
        // Emptied first, so the text checked after a call belongs to that script alone.
        out.str("");
        return driver->runText(script, "t.qms");
    }

    TestAssets assets;
    TempDir dataDir{"qm-data"};
    std::string data;
    GameOptions opts;
    ManualClock clock{ticksFromCivil({2026, 3, 1, 9, 0, 0})};
    ScriptDriver::Hooks hooks;
    int starts = 0;
    std::ostringstream out;
    // Declared last and so destroyed first, while the stream, the hooks and the clock that its
    // game uses still exist.
    std::unique_ptr<ScriptDriver> driver;
    void make() { driver = std::make_unique<ScriptDriver>(hooks, out); }
};

// The rows share one driver and its stored state, so their order matters: those that read the
// starting cash of 500 come before those that set it to 7. Line numbers count comments and blank
// lines too, which is why the second expectation of the first script is reported as t.qms:4. The
// last number of a wait-until is its limit in seconds; a condition that already holds ends it
// after 0 s.
TEST_F(ScriptDriverTest, ExitCodesAndOneLinePerCommand) {
    make();
    struct Case {
        const char* script;
        int code;
        const char* lastLine;  // part of the last line printed
    } cases[] = {
        {"# a comment\n\nexpect key Total_cash == 500\nexpect label \"UI Root/title\" == \"Hello\"\n", 0,
         "t.qms:4: ok expect label"},
        {"expect key Total_cash == 400\nwait 1\n", 1, "t.qms:1: FAIL expect key Total_cash == 400 -> expected Total_cash == 400, actual 500"},
        {"wait 1\nfly away\n", 2, "t.qms:2: ERROR fly away -> unknown command fly"},
        {"tap \"UI Root/nowhere\"\n", 2, "no node at \"UI Root/nowhere\""},
        {"wait soon\n", 2, "not a number of seconds: soon"},
        {"expect key PlayerName == \"\"\nexpect key \"levelDetail[3]\" == 0\n", 1, "actual: no element"},
        {"expect active \"UI Root/hidden\" true\n", 1, "expected true, actual false"},
        {"tap \"UI Root/btn\"\n", 1, "reaches UI Root/cover, not UI Root/btn"},
        {"tap \"UI Root/hidden\"\n", 1, "is not shown"},
        {"expect label \"UI Root/title\" == \"Hello\n", 2, "unclosed quote"},
        {"expect key Total_cash ~ 1\n", 2, "unknown comparison ~"},
        {"key set PlayerName text \"A\xff\"\n", 2, "t.qms:1: ERROR the line is not UTF-8 text"},
        {"wait 0.1\nexpect label \"UI Root/\xc3\" == \"x\"\n", 2, "t.qms:2: ERROR the line is not UTF-8 text"},
        {"key set Total_cash int 7\nkey set Total_gem int 8\nexpect key Total_gem == 8\n", 0, "t.qms:3: ok"},
        {"expect sprite \"UI Root/btn\" == coin\n", 1, "expected == coin, actual (none)"},
        {"expect sprite \"UI Root/btn\" != coin\n", 0, "t.qms:1: ok expect sprite"},
        {"expect sprite \"UI Root/title\" == coin\n", 2, "UI Root/title has no sprite"},
        {"key set Total_cash int 7\nwait-until key Total_cash == 7 1\n", 0, "t.qms:2: ok wait-until key Total_cash == 7 1 -> after 0 s"},
        {"wait-until key PlayerName == \"Zed\" 0.5\nwait 1\n", 1, "t.qms:1: FAIL wait-until key PlayerName == \"Zed\" 0.5 -> expected PlayerName == Zed, actual \"\" after 0.5 s"},
        {"wait-until key Total_cash ~ 7\n", 2, "unknown comparison ~"},
        {"wait-until key Total_cash == \n", 2, "usage: wait-until scene NAME [S] | wait-until key NAME OP V [S]"},
        {"wait-until scene home 0.2\n", 1, "scene is still start after 0.2 s"},
    };
    for (auto& c : cases) {
        int code = run(c.script);
        std::string text = out.str();
        EXPECT_EQ(code, c.code) << c.script << text;
        EXPECT_NE(text.find(c.lastLine), std::string::npos) << "wanted: " << c.lastLine << "\ngot: " << text;
    }
}

TEST_F(ScriptDriverTest, ATamperedTextValueIsDumpedWithoutStopping) {
    make();
    // Running a first script makes sure there is a game, so that driver->game() can be used below.
    ASSERT_EQ(run("wait 0.1\n"), 0);
    // Put straight into the store, because a script line with these bytes would be refused as not
    // being UTF-8 text.
    driver->game()->store().setText("PlayerName", "A\xff\xfe");
    EXPECT_EQ(run("dump state\n"), 0) << out.str();
    EXPECT_NE(out.str().find("PlayerName"), std::string::npos);
}

TEST_F(ScriptDriverTest, KeysArraysAndTheClockAcrossARestart) {
    make();
    EXPECT_EQ(run("key set levelDetail array 1,1,0\n"
                  "expect key \"levelDetail[1]\" == 1\n"
                  "key set PlayerName text \"Ann's\"\n"
                  "expect key PlayerName == \"Ann's\"\n"
                  "key set Total_cash int 77\n"
                  "restart\n"
                  "expect key Total_cash == 77\n"   // the store outlives the run
                  "expect key PlayerName != \"\"\n"),
              0)
        << out.str();
    // One start for the first command and one for the restart.
    EXPECT_EQ(starts, 2);
    // A malformed value is an error of the script, hence 2 and not 1: an int takes no fraction,
    // and each array element must be a number.
    EXPECT_EQ(run("key set Total_cash int 1.5\n"), 2);
    EXPECT_EQ(run("key set x array 1,a\n"), 2);
}

// The numbers follow one clock: 600 less 10 of waiting is 590, less the jump of 90 is 500, less
// 500 is 0. The restart in the middle costs nothing and does not lose the entry. An id that was
// never scheduled reads as 0.
TEST_F(ScriptDriverTest, NotificationsCountDownWithTicksAndClockMoves) {
    make();
    // Waits for no time at all; it is here to have a game whose host can take the notification.
    ASSERT_EQ(run("wait 0\n"), 0);
    scheduleNotification(driver->game()->host(), "Your truck is back", 600, 1001);
    EXPECT_EQ(run("expect notification 1001 == 600\n"
                  "wait 10\n"
                  "expect notification 1001 == 590\n"
                  "clock +90\n"
                  "restart\n"
                  "expect notification 1001 == 500\n"
                  "clock +500\n"
                  "expect notification 1001 <= 0\n"
                  "expect notification 4242 == 0\n"),
              0)
        << out.str();
    // The due notification comes out once, as a toast.
    EXPECT_EQ(run("wait 0.1\nexpect active \"Host Overlay/hostToast\" true\nwait 5\n"
                  "expect active \"Host Overlay/hostToast\" false\n"),
              0)
        << out.str();
}

// The file is in place before the driver exists, so the very first start meets it. The start must
// fail with code 2, and the bytes are compared afterwards to show that nothing was created over
// them.
TEST_F(ScriptDriverTest, AStateFileThatIsNotADatabaseStopsTheGameAndIsLeftAlone) {
    std::string path = data + "/state.db";
    std::ofstream(path) << "these are the player's bytes";
    make();
    EXPECT_EQ(run("wait 1\n"), 2);
    EXPECT_NE(out.str().find("the game did not start"), std::string::npos);
    std::string text;
    ASSERT_TRUE(readTextFile(path, text));
    EXPECT_EQ(text, "these are the player's bytes");
}

} // namespace

namespace {

// `type` taps the field, as a player gives it the keyboard, then types through the text input.
TEST_F(ScriptDriverTest, TypeEntersTextThroughTheKeyboardPath) {
    // Takes the place of the fixture's "start" scene, so it must be written before a game is
    // started. "nameField" has a button that selects it; "deaf" has the text field but no button,
    // so a tap does not give it the keyboard.
    assets.scene("start", R"({"roots": [
      {"name": "Engine", "persistent": true, "components": [{"type": "AlStateKey"}]},
      {"name": "UI Root", "children": [
        {"name": "title", "pos": [0, 500], "label": {"text": "Hello"}},
        {"name": "nameField", "pos": [0, 0], "sprite": {"shape": "rect", "size": [300, 80]},
         "button": {"op": "select"}, "components": [{"type": "TextField", "defaultText": "Enter Name", "maxLength": 12}],
         "children": [{"name": "Label", "label": {"text": ""}}]},
        {"name": "deaf", "pos": [0, -300], "sprite": {"shape": "rect", "size": [300, 80]},
         "components": [{"type": "TextField"}], "children": [{"name": "Label", "label": {"text": ""}}]}
      ]}]})");
    make();
    // In the first script the second text is added to the first: "Quill" has 5 characters and
    // "mead Farm" 9, and of these 14 the field keeps 12, which gives "Quillmead Fa". A node that
    // is no text field is an error of the script (2), while a field that does not respond to the
    // tap is a failure in the game (1).
    struct Case {
        const char* script;
        int code;
        const char* lastLine;
    } cases[] = {
        {"expect label \"UI Root/nameField/Label\" == \"Enter Name\"\ntype \"UI Root/nameField\" \"Quill\"\n"
         "type \"UI Root/nameField\" \"mead Farm\"\nexpect label \"UI Root/nameField/Label\" == \"Quillmead Fa\"\n",
         0, "t.qms:4: ok"},  // the default text goes at the first tap; at most 12 characters
        {"type \"UI Root/title\" \"x\"\n", 2, "UI Root/title is not a text field"},
        {"type \"UI Root/deaf\" \"x\"\n", 1, "UI Root/deaf did not take the keyboard when tapped"},
        {"type \"UI Root/nameField\"\n", 2, "type \"PATH\" \"TEXT\""},
    };
    for (auto& c : cases) {
        // A new driver means a new game, so neither typed text nor the keyboard focus is carried
        // from row to row.
        driver = std::make_unique<ScriptDriver>(hooks, out);
        EXPECT_EQ(run(c.script), c.code) << c.script << out.str();
        EXPECT_NE(out.str().find(c.lastLine), std::string::npos) << out.str();
    }
}

} // namespace
