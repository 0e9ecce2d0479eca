#pragma once
#include <string>

namespace qm {

// The [services] table of settings.toml: the local player, where snapshots go, the leaderboard's
// id and the page the connectivity check fetches. Every value is optional.
struct ServicesSettings {
    bool signedIn = true;  // signed_in = false: a player without an account, who declines to sign in
    std::string player;       // the name on the leaderboard; empty: the login name
    std::string cloudFolder;  // cloud_folder; empty: cloud/ in the data folder
    std::string leaderboard = "leaderboard_quillmead";
    std::string connectivityPage = "https://www.example.com/";
    long timeoutSeconds = 10;  // of the connectivity check, 1 to 60
};

// A missing file or table gives the defaults; a bad value is a log line naming the file and the
// key, and that value keeps its default.
ServicesSettings loadServicesSettings(const std::string& path);

} // namespace qm
