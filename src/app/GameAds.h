#pragma once
#include <map>
#include <memory>

#include "ads/AdConfigSource.h"
#include "ads/AdEngine.h"
#include "ads/HouseAdNetwork.h"

namespace qm {

class Engine;
class GameServices;
class Node;
class HostActivity;

// The run's ads: the mediation engine, the house networks it walks (1, 4 and 6, drawn in the
// game on a run-wide overlay) and the host's own banner and interstitial (5). Installed as the
// outbound door's ads while the run lasts.
class GameAds {
public:
    static constexpr const char* kRootName = "House Ads";
    static constexpr int kHouseNetworks[] = {1, 4, 6};

    struct Options {
        AdConfigSource* config = nullptr;  // null: the fixed lists, no traffic
        std::map<int, HouseAdNetwork::Mode> modes;  // a house network left out loads
        std::string nativeBlankText;
    };

    GameAds(Engine& engine, HostActivity& host, GameServices& services, Options options);
    ~GameAds();
    GameAds(const GameAds&) = delete;
    GameAds& operator=(const GameAds&) = delete;

    // The engine's creation and start steps; the door's ads answer from here on.
    void start();
    // Once a tick, on real time: ads run while the game is paused.
    void tick(float dt);

    AdEngine& adEngine() { return *ads_; }
    HouseAdNetwork* houseNetwork(int id) const;
    // False: a house network's behaviour is not one of its modes, or the id is not a house one.
    bool setMode(int id, HouseAdNetwork::Mode mode);
    // Without network access no house network answers, and rewarded videos are sorry at once.
    void setOnline(bool online);
    bool online() const { return online_; }

private:
    void applyModes();

    Engine& engine_;
    HostActivity& host_;
    GameServices& services_;
    Options options_;
    std::unique_ptr<FixedAdConfig> fixed_;
    std::unique_ptr<AdEngine> ads_;
    std::map<int, HouseAdNetwork*> house_;
    bool online_ = true;
    bool installed_ = false;
    bool starting_ = false;
};

// The close button of a house interstitial on screen once it offers it, else null: what a
// player (or a bot) taps to go on. A video is left to run to its end.
Node* interstitialCloseButton(const Engine& engine);
// When the host's own interstitial shows (drawn by the front end), a press and release on its
// close through the pointer path, as a player's finger; false when none shows.
bool tapHostInterstitialClose(Engine& engine);

} // namespace qm
