/*
 * Starts from the defaults and replaces a setting only when its key is present and its value is
 * acceptable. Each key is checked by itself, so one bad value does not cost the others.
 */
#include "platform/desktop/ServicesSettings.h"

#include <cstdlib>

#include "engine/Log.h"
#include "platform/desktop/SettingsTable.h"

namespace qm {

ServicesSettings loadServicesSettings(const std::string& path) {
    ServicesSettings out;
    const auto t = readSettingsTable(path, "services", "the game services use their defaults");
    if (!t) return out;
    auto bad = [&](const std::string& key, const std::string& what) {
        logError(path + ": [services] " + key + " " + what + "; its default is used");
    };
    if (t->contains("signed_in")) {
        if (auto v = (*t)["signed_in"].value<bool>()) out.signedIn = *v;
        else bad("signed_in", "is not true or false");
    }
    // A missing key is silent; an empty string is reported like a wrong type and leaves v as it
    // was.
    auto text = [&](const char* key, std::string& v) {
        if (!t->contains(key)) return;
        if (auto s = (*t)[key].value<std::string>(); s && !s->empty()) v = *s;
        else bad(key, "is not a text");
    };
    text("player", out.player);
    text("cloud_folder", out.cloudFolder);
    text("leaderboard", out.leaderboard);
    // Read into a copy, so the address is checked before it replaces the default. A value of the
    // wrong type leaves the default in the copy, which passes the check without a second log line.
    std::string page = out.connectivityPage;
    text("connectivity_page", page);
    if (page.rfind("https://", 0) == 0 || page.rfind("http://", 0) == 0) out.connectivityPage = page;
    else bad("connectivity_page", "is not a web address: " + page);
    // With HOME=/home/player, "~/snaps" becomes /home/player/snaps; without HOME it stays as
    // written.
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
