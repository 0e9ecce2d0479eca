/*
 * Turns the [house_ads] table into a map from network id to mode. Entries are checked one by one,
 * so a bad one is logged and left out while the others still count.
 */
#include "platform/desktop/HouseAdSettings.h"

#include "engine/Log.h"
#include "platform/desktop/SettingsTable.h"

namespace qm {

std::map<int, HouseAdNetwork::Mode> loadHouseAdModes(const std::string& path) {
    std::map<int, HouseAdNetwork::Mode> out;
    const auto t = readSettingsTable(path, "house_ads", "every house network loads");
    if (!t) return out;
    for (auto&& [key, value] : *t) {
        const std::string name(key.str());
        // 0 means no match: "network2" leaves it there and is skipped.
        int id = 0;
        if (name == "network1") id = 1;
        else if (name == "network4") id = 4;
        else if (name == "network6") id = 6;
        if (!id) {
            logError(path + ": [house_ads] " + name + " is not a house network (network1, network4, network6)");
            continue;
        }
        HouseAdNetwork::Mode mode;
        auto text = value.value<std::string>();
        // A value that is not a string, such as 3, gives no text and never reaches parseMode.
        if (!text || !HouseAdNetwork::parseMode(*text, &mode)) {
            logError(path + ": [house_ads] " + name + " is not load, fail, slow or off; it loads");
            continue;
        }
        out[id] = mode;
    }
    return out;
}

} // namespace qm
