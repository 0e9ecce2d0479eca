/*
 * Writes small TOML files and checks the modes that loadHouseAdModes reads from them, along with
 * what it logs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "platform/desktop/HouseAdSettings.h"

using namespace qm;
using Mode = HouseAdNetwork::Mode;

namespace {

TEST(HouseAdSettings, EachNetworkTakesItsModeAndABadEntryIsLoggedAndLoads) {
    struct Case {
        const char* toml;
        std::map<int, Mode> want;
        const char* logged;  // empty: nothing wrong
    };
    // A bad entry is left out of the map without harming its neighbours: with network4 = "loud",
    // network6 still takes its mode. Numbers and unknown networks are refused in the same way, and
    // a file without the section is no error.
    const Case cases[] = {
        {"[house_ads]\nnetwork1 = \"fail\"\nnetwork4 = \"slow\"\nnetwork6 = \"off\"\n",
         {{1, Mode::Fail}, {4, Mode::Slow}, {6, Mode::Off}}, ""},
        {"[house_ads]\nnetwork4 = \"loud\"\nnetwork6 = \"fail\"\n", {{6, Mode::Fail}}, "network4 is not load, fail, slow or off"},
        {"[house_ads]\nnetwork4 = 3\n", {}, "network4 is not load, fail, slow or off"},
        {"[house_ads]\nnetwork5 = \"fail\"\n", {}, "network5 is not a house network"},
        {"[ads]\ntimeout = 10\n", {}, ""},
        {"house_ads = 3\n", {}, "house_ads"},
    };
    Log::setQuiet(true);
    const auto path = std::filesystem::temp_directory_path() / "quillmead-house-ads.toml";
    for (const Case& c : cases) {
        // Opening the stream empties the file and the end of the statement closes it, so each case
        // reads only its own text.
        std::ofstream(path) << c.toml;
        LogCapture log;
        EXPECT_EQ(loadHouseAdModes(path.string()), c.want) << c.toml;
        if (*c.logged) EXPECT_TRUE(log.contains(c.logged)) << c.toml;
        else EXPECT_FALSE(log.contains("house_ads")) << c.toml;
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(loadHouseAdModes(path.string()).empty());  // no file: every network loads
}

} // namespace
