#include "platform/desktop/ServicesSettings.h"

#include <cstdlib>
#include <filesystem>
#include <toml++/toml.h>

#include "engine/Log.h"

namespace qm {

ServicesSettings loadServicesSettings(const std::string& path) {
    ServicesSettings out;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return out;
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error&) {
        return out;  // the settings reader already said the file does not parse
    }
    if (!root.contains("services")) return out;
    const toml::table* t = root["services"].as_table();
    if (!t) {
        logError(path + ": services is not a table; the game services use their defaults");
        return out;
    }
    auto bad = [&](const std::string& key, const std::string& what) {
        logError(path + ": [services] " + key + " " + what + "; its default is used");
    };
    if (t->contains("signed_in")) {
        if (auto v = (*t)["signed_in"].value<bool>()) out.signedIn = *v;
        else bad("signed_in", "is not true or false");
    }
    auto text = [&](const char* key, std::string& v) {
        if (!t->contains(key)) return;
        if (auto s = (*t)[key].value<std::string>(); s && !s->empty()) v = *s;
        else bad(key, "is not a text");
    };
    text("player", out.player);
    text("cloud_folder", out.cloudFolder);
    text("leaderboard", out.leaderboard);
    std::string page = out.connectivityPage;
    text("connectivity_page", page);
    if (page.rfind("https://", 0) == 0 || page.rfind("http://", 0) == 0) out.connectivityPage = page;
    else bad("connectivity_page", "is not a web address: " + page);
    if (out.cloudFolder.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME"); home && *home) out.cloudFolder = home + out.cloudFolder.substr(1);
    if (t->contains("timeout")) {
        auto s = (*t)["timeout"].value<int64_t>();
        if (s && *s >= 1 && *s <= 60) out.timeoutSeconds = long(*s);
        else bad("timeout", "is not seconds from 1 to 60");
    }
    return out;
}

} // namespace qm
