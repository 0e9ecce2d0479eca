/*
 * Checks what the player meets before a game starts: the wording of refused arguments, the
 * accepted log level names and the choice of data folder. The parser tests go through parse, which
 * turns a list of strings into the argc and argv that parseCommandLine takes. The data folder test
 * changes the environment of the whole process, so it saves both variables first and puts them
 * back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "engine/Log.h"

using namespace qm;

namespace {

// Takes args by value because it adds the program name in front and hands out writable pointers
// into the strings. The pointers are collected after the insert, since an insert could move the
// strings. They end with this call, so nothing in cl may go on pointing into them.
bool parse(std::vector<std::string> args, CommandLine& cl, std::string& error) {
    args.insert(args.begin(), "quillmead");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return parseCommandLine(int(argv.size()), argv.data(), cl, &error);
}

// A refused value says what the option takes, so the player can put it right.
TEST(CommandLineMessages, RefusedValuesSayWhatIsTaken) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--seed", "-5"}, "--seed takes a whole number, 0 or more, not -5"},
        {{"--seed", "1.5"}, "--seed takes a whole number, 0 or more, not 1.5"},
        {{"--level", "0"}, "--level takes a level from 1 to 70, not 0"},
        {{"--at", "-1"}, "--at takes a number of seconds, not -1"},
        {{"--at", "nan"}, "--at takes a number of seconds, not nan"},
        {{"--at", "inf"}, "--at takes a number of seconds, not inf"},
        {{"--at", "1e300"}, "--at takes a number of seconds, not 1e300"},
        {{"--clock", "2026-02-30T09:00:00"}, "--clock takes a local date and time like 2026-03-01T09:00:00, not 2026-02-30T09:00:00"},
        {{"--clock", "2025-02-29T09:00:00"}, "--clock takes a local date and time like 2026-03-01T09:00:00, not 2025-02-29T09:00:00"},
        {{"--data", ""}, "--data takes a folder, not an empty name"},
        {{"--script", "/dev/zero"}, "--script takes a script file, and /dev/zero is not a readable file"},
        {{"--script", "/tmp"}, "--script takes a script file, and /tmp is not a readable file"},
        {{"--loud"}, "unknown argument --loud"},
        // A balance report would leave these unused while the player thinks they count.
        {{"--headless", "--balance", "1-3", "--seed", "7"},
         "--balance plays fresh farms of its own, each run seeded by its level and run: --seed does not apply to it"},
        {{"--data", "/tmp/x", "--headless", "--balance", "5"},
         "--balance plays fresh farms of its own, each run seeded by its level and run: --data does not apply to it"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that no option or message carries over from the one before.
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(parse(c.args, cl, error)) << c.says;
        EXPECT_EQ(error, c.says);
    }
    CommandLine cl;
    std::string error;
    // 2028 divides by 4 and so has a 29 February, unlike 2025 in the table above.
    ASSERT_TRUE(parse({"--clock", "2028-02-29T09:00:00"}, cl, error)) << "a leap day: " << error;
    ASSERT_TRUE(parse({"--seed", "0", "--verbose"}, cl, error)) << error;
    EXPECT_EQ(cl.game.seed, 0u);
    EXPECT_TRUE(cl.verbose);
}

TEST(CommandLineMessages, LogLevelNames) {
    EXPECT_EQ(parseLogLevel("debug"), LogLevel::Debug);
    EXPECT_EQ(parseLogLevel("info"), LogLevel::Info);
    EXPECT_EQ(parseLogLevel("warn"), LogLevel::Warn);
    EXPECT_EQ(parseLogLevel("error"), LogLevel::Error);
    // Names match by exact case, and an unknown name gives no value instead of a default level.
    EXPECT_EQ(parseLogLevel("DEBUG"), std::nullopt);
    EXPECT_EQ(parseLogLevel("loud"), std::nullopt);
}

// XDG_DATA_HOME counts only as an absolute path; a relative one is ignored for the home default.
TEST(CommandLineMessages, DataFolderFollowsTheXdgRules) {
    // Keeps a copy of the variable, since the pointer from getenv may stop being valid once the
    // variable is set again. An empty optional means it was unset, which is not the same as set to
    // an empty text.
    struct Env {
        const char* name;
        std::optional<std::string> was;
        explicit Env(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) was = v;
        }
        // Runs when the test ends, also after a failed check, so later tests in the process see
        // the old environment.
        ~Env() { was ? setenv(name, was->c_str(), 1) : unsetenv(name); }
    } xdg("XDG_DATA_HOME"), home("HOME");
    // A fixed home makes the expected folders the same on every machine.
    setenv("HOME", "/home/player", 1);
    struct Case {
        const char* xdg;  // null: unset
        const char* folder;
    } cases[] = {
        {"/srv/data", "/srv/data/quillmead"},
        {"relative/data", "/home/player/.local/share/quillmead"},
        {"", "/home/player/.local/share/quillmead"},
        {nullptr, "/home/player/.local/share/quillmead"},
    };
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(Game::defaultDataDir(), c.folder) << (c.xdg ? c.xdg : "(unset)");
    }
}

} // namespace
