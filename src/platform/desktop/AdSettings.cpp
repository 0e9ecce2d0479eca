/*
 * Reads the ad settings from one table of the settings file and chooses where the ad configuration
 * comes from. Loading takes the plain texts first and tries for a server only when a host key is
 * present. The server is accepted whole or left out, except that a bad time-out falls back to its
 * default. Whether a server came out of this decides between the curl client and the fixed lists.
 */
#include "platform/desktop/AdSettings.h"

#include <algorithm>

#include "engine/Log.h"
#include "platform/desktop/SettingsTable.h"

namespace qm {

namespace {
std::optional<AdServer> readServer(const toml::table& t, const std::string& file) {
    // Logs and gives the empty optional, so each check below can refuse the server in a single
    // return.
    auto bad = [&](const std::string& what) -> std::optional<AdServer> {
        logError(file + ": [ads] " + what + "; the game keeps its own ad lists and asks no server");
        return std::nullopt;
    };
    AdServer s;
    auto host = t["host"].value<std::string>();
    if (!host || host->empty()) return bad("host is not a host name");
    s.host = *host;
    if (t.contains("port")) {
        auto port = t["port"].value<int64_t>();
        if (!port || *port < 1 || *port > 65535) return bad("port is not a port number");
        s.port = int(*port);
    }
    if (t.contains("https")) {
        auto https = t["https"].value<bool>();
        if (!https) return bad("https is not true or false");
        s.https = *https;
    }
    std::string why;
    // This is the check the client itself makes in its constructor, so a server it would refuse is
    // already left out here, with the reason logged.
    if (CurlAdConfig::baseUrl(s, &why).empty()) return bad(why);
    auto appId = t["app_id"].value<std::string>();
    if (!appId || appId->empty()) return bad("needs app_id, the game's id at the configuration server");
    s.appId = *appId;
    long timeout = AdSettings::kDefaultTimeoutSeconds;
    if (t.contains("timeout")) {
        auto v = t["timeout"].value<int64_t>();
        if (v && *v >= 1 && *v <= 60) timeout = long(*v);
        else logError(file + ": [ads] timeout is not seconds from 1 to 60; its default is used");
    }
    s.totalMs = timeout * 1000;
    // The connect limit is capped: a time-out of 30 gives 30000 ms in all but 5000 ms to connect,
    // while 3 gives 3000 ms for both.
    s.connectMs = std::min(timeout, AdSettings::kLongestConnectSeconds) * 1000;
    return s;
}
} // namespace

AdSettings loadAdSettings(const std::string& path) {
    AdSettings out;
    const auto t = readSettingsTable(path, "ads", "the game keeps its own ad lists and asks no server");
    if (!t) return out;
    auto text = [&](const char* key, std::string& v) {
        if (!t->contains(key)) return;
        if (auto s = (*t)[key].value<std::string>()) v = *s;
        else logError(path + ": [ads] " + key + " is not a text; it is left empty");
    };
    text("blank_text", out.blankText);
    text("adcolony_app_id", out.adColony.appId);
    text("adcolony_interstitial_zone", out.adColony.interstitialZone);
    text("adcolony_banner_zone", out.adColony.bannerZone);
    text("adcolony_rewarded_zone", out.adColony.rewardedZone);
    if (t->contains("host")) out.server = readServer(*t, path);
    else logInfo("settings: no ad configuration host; the game keeps its own ad lists");
    return out;
}

std::unique_ptr<AdConfigSource> makeAdConfig(const AdSettings& settings) {
    if (!settings.server) return std::make_unique<FixedAdConfig>();
    logInfo("ads: the configuration comes from " + settings.server->host);
    return std::make_unique<CurlAdConfig>(*settings.server);
}

} // namespace qm
