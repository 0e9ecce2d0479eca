/*
 * Lets a test script steer the game's ads and check what they show. steerAds passes each setting
 * to the running game and also keeps it in adModes_ and adsOnline_, from which reapplyAds can set
 * up a game again. expectAd changes nothing: it reads what is on show and compares it with the
 * script's true or false.
 */
#include "app/Game.h"
#include "app/GameAds.h"
#include "app/ScriptDriver.h"
#include "engine/Node.h"
#include "platform/desktop/DesktopHost.h"

namespace qm {

namespace {
// Matching whole strings first means std::stoi sees nothing but a single digit and cannot throw;
// on false, id is left as it was.
bool networkId(const std::string& text, int& id) {
    if (text == "1" || text == "4" || text == "6" || text == "5") {
        id = std::stoi(text);
        return true;
    }
    return false;
}
} // namespace

// `ads NETWORK load|fail|slow|off` (a house network: 1, 4 or 6), `ads network on|off`.
ScriptDriver::Result ScriptDriver::steerAds(const std::vector<std::string>& a, std::string& said) {
    const char* usage = "usage: ads 1|4|6 load|fail|slow|off | ads network on|off | ads host close";
    if (a.size() == 3 && a[1] == "host" && a[2] == "close") {
        if (!tapHostInterstitialClose(game_->engine())) {
            said = "the host shows no interstitial";
            return Result::Failed;
        }
        runTicks(1);
        return Result::Ok;
    }
    if (a.size() != 3) {
        said = usage;
        return Result::Error;
    }
    if (a[1] == "network") {
        if (a[2] != "on" && a[2] != "off") {
            said = usage;
            return Result::Error;
        }
        // Kept in the driver as well, because reapplyAds reads this copy and not the game.
        adsOnline_ = a[2] == "on";
        game_->ads().setOnline(adsOnline_);
        return Result::Ok;
    }
    int id = 0;
    HouseAdNetwork::Mode mode;
    // networkId also accepts 5 for expectAd, so it is ruled out here. mode has no value until
    // parseMode succeeds, and the later lines rely on that.
    if (!networkId(a[1], id) || id == 5 || !HouseAdNetwork::parseMode(a[2], &mode)) {
        said = usage;
        return Result::Error;
    }
    // One entry per network, so the last command wins: `ads 4 fail` and then `ads 4 slow` leaves
    // just 4 with "slow".
    adModes_[id] = a[2];
    game_->ads().setMode(id, mode);
    return Result::Ok;
}

void ScriptDriver::reapplyAds() {
    if (!game_) return;
    for (auto& [id, text] : adModes_) {
        HouseAdNetwork::Mode mode;
        if (HouseAdNetwork::parseMode(text, &mode)) game_->ads().setMode(id, mode);
    }
    // Only the offline setting is pushed; otherwise the game keeps the online state it already
    // has.
    if (!adsOnline_) game_->ads().setOnline(false);
}

// `expect ad banner|interstitial|video NETWORK true|false`: what that network shows now (5: the
// host's own banner and interstitial).
ScriptDriver::Result ScriptDriver::expectAd(const std::vector<std::string>& a, std::string& said) {
    const char* usage = "usage: expect ad banner|interstitial|video 1|4|5|6 true|false";
    int id = 0;
    if (a.size() != 5 || (a[2] != "banner" && a[2] != "interstitial" && a[2] != "video") || !networkId(a[3], id) ||
        (a[4] != "true" && a[4] != "false")) {
        said = usage;
        return Result::Error;
    }
    const std::string& kind = a[2];
    bool shown = false;
    if (id == 5) {
        // With a host of another type the cast gives null, and the question counts as a script
        // error, not a failed expectation.
        auto* host = dynamic_cast<DesktopHost*>(&game_->host());
        if (!host || kind == "video") {
            said = host ? "the host shows no videos" : "this run's host draws no ads";
            return Result::Error;
        }
        shown = kind == "banner" ? !host->bannerHidden() : host->interstitialShowing();
    } else {
        HouseAdNetwork* net = game_->ads().houseNetwork(id);
        if (kind == "banner") {
            // A missing network or strip counts as not shown, so expecting false passes.
            Node* strip = net ? net->node()->findChild("banner") : nullptr;
            shown = strip && strip->activeInHierarchy();
        } else {
            // Both kinds use the one card: while it shows a video, `expect ad interstitial 4 true`
            // fails and `expect ad video 4 true` passes.
            shown = net && net->cardShown() && net->cardIsVideo() == (kind == "video");
        }
    }
    if (shown != (a[4] == "true")) {
        said = std::string("expected ") + a[4] + ", actual " + (shown ? "true" : "false");
        return Result::Failed;
    }
    return Result::Ok;
}

} // namespace qm
