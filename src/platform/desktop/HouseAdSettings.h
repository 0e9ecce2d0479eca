#pragma once
#include <map>
#include <string>

#include "ads/HouseAdNetwork.h"

namespace qm {

// The [house_ads] table of settings.toml: how each house network behaves ("network1" = "load",
// "fail", "slow" or "off"; 1, 4 and 6). A network left out loads; a bad value is a log line
// naming the file and the key, and that network loads.
std::map<int, HouseAdNetwork::Mode> loadHouseAdModes(const std::string& path);

} // namespace qm
