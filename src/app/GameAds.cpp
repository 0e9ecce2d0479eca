/*
 * Builds a run's ad engine and the house networks it uses, and joins them to the scene and to the
 * outbound door. The constructor wires the engine's callbacks to this object, hangs one node per
 * house network under a persistent overlay root and sets their modes. start() must follow: it
 * hands over the player's identity and puts the engine behind the door; tick() then drives it, and
 * the destructor takes it out again. Changes of mode and of network access meet in applyModes(),
 * which works out each network's behaviour from both.
 */
#include "app/GameAds.h"

#include <sys/utsname.h>

#include "engine/Engine.h"
#include "engine/HostAdsView.h"
#include "engine/Log.h"
#include "platform/GameServices.h"
#include "platform/HostActivity.h"
#include "state/GameOutbound.h"

namespace qm {

namespace {
constexpr int kOverlayOrder = 900;  // above every scene's UI, below the host's toasts

std::string osText() {
    utsname u{};
    if (uname(&u) != 0) return "";
    return std::string(u.sysname) + " " + u.release;
}
} // namespace

GameAds::GameAds(Engine& engine, HostActivity& host, GameServices& services, Options options)
    : engine_(engine), host_(host), services_(services), options_(std::move(options)) {
    AdConfigSource* config = options_.config;
    if (!config) {
        // The engine is given a bare pointer, so the fallback lists live in fixed_, which is
        // declared before ads_ and therefore outlives it. A config passed in the options stays the
        // caller's to keep alive.
        fixed_ = std::make_unique<FixedAdConfig>();
        config = fixed_.get();
    }
    AdEngine::Deps deps;
    deps.host = &host_;
    deps.config = config;
    deps.online = [this] { return online_; };
    // The start asks the player once (the cloud save's start does): the engine's creation takes
    // that answer rather than asking a second time; a later Login() asks.
    deps.signIn = [this] {
        if (starting_) return services_.isSignedIn();
        if (!services_.isSignedIn()) services_.signIn();
        return services_.isSignedIn();
    };
    deps.signedIn = [this] { return services_.isSignedIn(); };
    deps.nativeBlankText = options_.nativeBlankText;
    ads_ = std::make_unique<AdEngine>(std::move(deps));

    Node* root = engine_.createNode(kRootName);
    root->tag = "UI";
    root->layer = "UI";
    root->order = kOverlayOrder;
    engine_.dontDestroyOnLoad(root);
    for (int id : kHouseNetworks) {
        auto* n = engine_.addComponent<HouseAdNetwork>(engine_.createNode("network" + std::to_string(id), root));
        n->setup(id, HouseAdNetwork::Mode::Load);
        house_[id] = n;
        ads_->addNetwork(n);
    }
    applyModes();
}

GameAds::~GameAds() {
    GameOutbound& door = outbound(engine_);
    // The door is cleared only while it still points at this engine, so ads that someone else
    // installed later are left in place.
    if (installed_ && &door.ads() == ads_.get()) door.install(static_cast<AdsOutbound*>(nullptr));
}

void GameAds::start() {
    AdIdentity id;
    id.androidId = host_.androidId();
    id.deviceId = id.androidId;
    id.packageName = host_.packageName();
    id.versionName = host_.versionName();
    id.osVersion = osText();
    id.model = "desktop";
    id.appName = "Quillmead";
    id.language = "English";
    starting_ = true;
    ads_->start(id);
    starting_ = false;
    // A test that installed its own ads keeps them.
    GameOutbound& door = outbound(engine_);
    if (door.standingIn(door.ads())) {
        door.install(ads_.get());
        installed_ = true;
    }
}

void GameAds::tick(float dt) { ads_->tick(dt); }

HouseAdNetwork* GameAds::houseNetwork(int id) const {
    auto it = house_.find(id);
    return it == house_.end() ? nullptr : it->second;
}

bool GameAds::setMode(int id, HouseAdNetwork::Mode mode) {
    if (!houseNetwork(id)) return false;
    // The choice is stored even while offline, when applyModes() still keeps the network Off; it
    // takes effect at the next setOnline(true).
    options_.modes[id] = mode;
    applyModes();
    return true;
}

void GameAds::setOnline(bool online) {
    online_ = online;
    applyModes();
    logInfo(std::string("ads: network access ") + (online ? "on" : "off"));
}

void GameAds::applyModes() {
    for (auto& [id, n] : house_) {
        auto it = options_.modes.find(id);
        HouseAdNetwork::Mode mode = it == options_.modes.end() ? HouseAdNetwork::Mode::Load : it->second;
        n->setMode(online_ ? mode : HouseAdNetwork::Mode::Off);
    }
}

Node* interstitialCloseButton(const Engine& engine) {
    Node* root = engine.find(GameAds::kRootName);
    if (!root) return nullptr;
    for (auto& child : root->children()) {
        auto* net = child->get<HouseAdNetwork>();
        if (!net || !net->cardShown() || net->cardIsVideo()) continue;
        Node* close = child->find("card/close");
        if (close && close->activeInHierarchy()) return close;
    }
    return nullptr;
}

bool tapHostInterstitialClose(Engine& engine) {
    const HostAdsView* host = engine.service<HostAdsView>();
    if (!host || !host->hostInterstitialShown()) return false;
    // The close position is in UI units while pointer events carry screen positions, so it is
    // converted once and used for both press and release.
    Vec2 p = engine.screen.uiToScreen({HostAdsView::kCloseX, HostAdsView::kCloseY});
    engine.pushPointer({PointerPhase::Press, 0, p});
    engine.pushPointer({PointerPhase::Release, 0, p});
    return true;
}

} // namespace qm
