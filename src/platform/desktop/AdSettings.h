#pragma once
#include <memory>
#include <optional>
#include <string>

#include "ads/AdConfigSource.h"
#include "platform/desktop/CurlAdConfig.h"

namespace qm {

// The [ads] table of settings.toml: the ad configuration server and the app's id there, the test
// text that keeps the host banner off, and AdColony's app and zone ids.
struct AdSettings {
    static constexpr long kDefaultTimeoutSeconds = 10;
    static constexpr long kLongestConnectSeconds = 5;

    std::optional<AdServer> server;  // none: the built-in lists, and no traffic
    std::string blankText;           // blank_text; empty: the host banner is never kept off
    struct AdColony {
        std::string appId, interstitialZone, bannerZone, rewardedZone;
    } adColony;
};

// A missing file or table gives no server. A bad value is a log line naming the file and the key:
// a bad host, port, https or app_id leaves the server out (no half-configured requests), a bad
// time-out keeps its default.
AdSettings loadAdSettings(const std::string& path);

// What the ad engine is configured from: the server when one is set, else the fixed lists.
std::unique_ptr<AdConfigSource> makeAdConfig(const AdSettings& settings);

} // namespace qm
