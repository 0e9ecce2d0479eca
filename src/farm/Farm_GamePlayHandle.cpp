#include "farm/Farm_GamePlayHandle.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelProgress.h"
#include "shell/SceneNodes.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr int kCustomersLevel = 4;      // farm customers come once this level is open
constexpr int kFieldRepairedStep = 34;  // the tutorial's step that restores the field
constexpr int kBasketsCounter = 18;     // its look is on its first two child sprites
} // namespace

void Farm_GamePlayHandle::describe(Fields& f) {
    f.sprites("countersUpg_SecImg", countersUpg_SecImg);
    f.sprites("countersUpg_ThirdImg", countersUpg_ThirdImg);
    f.node("destroyedField", destroyedField, false);
}

void Farm_GamePlayHandle::start() {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (!s) {
        logError("Farm_GamePlayHandle: no store; the map keeps its scene look");
        return;
    }
    outbound(engine()).ads().hideBanners();
    showCounters();
    resetOtherData();
    bool tutorial = getFlag(*s, keys::isTutorialActive);
    if (!tutorial && isLevelOpen(readLevelDetail(*s), kCustomersLevel)) outbound(engine()).farmParts().startForCustomer();
    if (destroyedField) destroyedField->setActive(tutorial && s->getInt(keys::TutorialActiveStep) < kFieldRepairedStep);
}

void Farm_GamePlayHandle::showCounters() {
    KeyValueStore& s = *engine().service<KeyValueStore>();
    Node* market = engine().find(kCounters);
    if (!market) {
        logWarn("Farm_GamePlayHandle: no " + std::string(kCounters) + " on the map");
        return;
    }
    for (int n = 1; n <= kCounterCount; ++n) {
        Node* counter = scenePart(market, "counter" + std::to_string(n));
        if (!counter) continue;
        bool bought = s.getInt(keys::counterBought(n)) == 1;
        counter->setActive(bought);
        if (Node* shadow = market->find("shadow/" + std::to_string(n))) shadow->setActive(bought);
        if (!bought) continue;
        int level = s.getInt(keys::counterUpgradeNo(n));
        const auto& looks = level == 2 ? countersUpg_SecImg : level == 3 ? countersUpg_ThirdImg : std::vector<std::string>{};
        if (size_t(n - 1) >= looks.size() || looks[size_t(n - 1)].empty()) continue;
        const std::string& look = looks[size_t(n - 1)];
        if (n == kBasketsCounter) {
            int set = 0;
            for (auto& child : counter->children())
                if (child->sprite && set < 2) child->sprite->id = look, ++set;
        } else if (counter->sprite) {
            counter->sprite->id = look;
        }
    }
}

void Farm_GamePlayHandle::resetOtherData() {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (!s) return;
    auto gray = [this](const char* building, bool shown) {
        Node* b = engine().find(building);
        if (Node* g = b ? b->findChild("gray") : nullptr) {
            g->setActive(shown);
            if (shown) g->material["_Fill"] = 1;
        } else {
            logWarn(std::string("Farm_GamePlayHandle: no ") + building + "/gray on the map");
        }
    };
    gray(Farm_UIHandling::kFarmStorePath, s->getInt(keys::FarmStoreUpgradeNo) == 0);
    gray(Farm_UIHandling::kMainBuildingPath, s->getInt(keys::FarmMainBuildingActive) == 0);
    gray(Farm_UIHandling::kMarketStorePath, getFlag(*s, keys::isTutorialActive));
}

} // namespace qm
