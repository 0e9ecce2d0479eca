// The farm after the tutorial, as a sensible player keeps it: announcements read, crops planted
// and harvested, factories collected and repaired, what the next level asks for bought and
// grown, the truck sent with it, and the market entered once its store holds the level's goods.
#include <algorithm>

#include "app/FarmAutopilot.h"
#include "app/TapInput.h"
#include "engine/Engine.h"
#include "farm/cropHandling.h"
#include "farm/dragableObject.h"
#include "farm/factoryHandling.h"
#include "farm/farmCustomerhandling.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelPreview.h"
#include "progression/LevelProgress.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

namespace qm {

namespace {

constexpr const char* kBubble = "UI Root/Tutorial_panel/Tut/bg";
constexpr const char* kTruck = "GamePlay/TruckHandling/Truck";
constexpr const char* kPlay = "MarketHandling/play";
constexpr int kBroken = 3;  // a factory's state when it waits for its repair

template <class T> void collect(Node* n, std::vector<T*>& out) {
    if (!n) return;
    if (T* c = n->get<T>()) out.push_back(c);
    for (auto& child : n->children()) collect(child.get(), out);
}

template <class T> std::vector<T*> all(Engine& engine) {
    std::vector<T*> out;
    for (Node* root : engine.roots()) collect(root, out);
    return out;
}

} // namespace

int FarmAutopilot::nextLevel() const {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (!store) return 0;
    const std::vector<int> open = readLevelDetail(*store), won = getIntArray(*store, keys::levelBatch);
    for (int level = 1; isLevelOpen(open, level); ++level)
        if (!isLevelWon(won, level)) return level;
    return 0;
}

// Units of each item the next level asks for beyond what the market store (and, with onRoad,
// the truck on its way) holds, as the level's target prompt would list them short.
std::vector<int> FarmAutopilot::marketShort(bool onRoad) const {
    std::vector<int> out(kItemCount, 0);
    KeyValueStore* store = engine_.service<KeyValueStore>();
    auto preview = levelPreview(nextLevel());
    if (!store || !preview) return out;
    const std::vector<int> market = ItemStock::marketStore.read(*store), road = ItemStock::truck.read(*store);
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::max(0, preview->requests[i] - market[i] - (onRoad ? road[i] : 0));
    return out;
}

bool FarmAutopilot::playFarm() {
    // An announcement's bubble is read and tapped away.
    if (tapPath(kBubble, "announcement")) return true;
    if (closePopups()) return true;
    if (answerCustomer()) return true;
    if (tendShip()) return true;
    if (tendCrops()) return true;
    if (tendFactories()) return true;
    if (buyProducers()) return true;
    if (sendTruck()) return true;
    if (enterMarket()) return true;
    return false;
}

// What the farm puts before the player at its start: the daily bonus is claimed, the rest closed.
bool FarmAutopilot::closePopups() {
    if (tapPath("UI Root/DailyBonus_panel/prompt/claim_DailyBonus", "daily bonus")) return true;
    for (const char* path : {"UI Root/rateUs_panel/prompt/crossBtn", "UI Root/save_panel/prompt/saveNo",
                             "UI Root/Achievements/achievement_panel/prompt/crossBtn", "UI Root/LockItem_panel/prompt/crossBtn",
                             "UI Root/Truck_panel/prompt/crossBtn", "UI Root/exit_panel/prompt/crossBtn"})
        if (tapPath(path, "close")) return true;
    return false;
}

// A customer waiting at the farm is sold to when the farm store holds the units asked beyond
// what the next level lacks; otherwise sent away (gems are not spent on it).
bool FarmAutopilot::answerCustomer() {
    if (Node* panel = shown("UI Root/farmCustomer_panel")) {
        auto units = [&](const char* path) {
            Node* n = panel->find(path);
            return n ? parseInt32(n->text()).value_or(0) : 0;
        };
        const int asked = units("prompt/requiredItem/count"), held = units("prompt/yourItem/count");
        int item = 0;
        for (farmCustomerhandling* c : all<farmCustomerhandling>(engine_))
            if (c->status() == farmCustomerhandling::Waiting && c->node()->path() == object_) item = c->requestedItem();
        const std::vector<int> lack = marketShort();
        const int keep = item >= 1 && item <= kItemCount ? lack[size_t(item - 1)] : 0;
        if (asked > 0 && held >= asked + keep) return tapPath("UI Root/farmCustomer_panel/prompt/yesBtn", "sell");
        return tapPath("UI Root/farmCustomer_panel/prompt/sorryBtn", "sorry");
    }
    for (farmCustomerhandling* c : all<farmCustomerhandling>(engine_))
        if (c->status() == farmCustomerhandling::Waiting && !c->walking()) {
            object_ = c->node()->path();
            if (tap(c->node(), "customer")) return true;
        }
    return false;
}

// The ship's order: each box packed once the farm store holds its units, the ship sent when all
// three are; back with its reward sign, the reward collected. A box the store cannot fill yet is
// looked at again a while later, not on every look.
bool FarmAutopilot::tendShip() {
    if (Node* panel = shown("UI Root/Ship_panel")) {
        Node* order = panel->find("prompt/Ship_Farm");
        if (order && order->activeInHierarchy()) {
            bool packed = true;
            for (int k = 1; k <= 3; ++k) {
                Node* pack = order->find("box" + std::to_string(k) + "/packBtn");
                if (!pack || !pack->activeInHierarchy()) continue;
                // "asked/held", as the box's button reads.
                Node* label = pack->findChild("capacity");
                const std::string text = label ? label->text() : "";
                const auto slash = text.find('/');
                const int asked = parseInt32(text.substr(0, slash)).value_or(0);
                const int held = slash == std::string::npos ? 0 : parseInt32(text.substr(slash + 1)).value_or(0);
                if (asked > 0 && held >= asked) return tap(pack, "pack box");
                packed = false;
            }
            if (packed && tapPath("UI Root/Ship_panel/prompt/Ship_Farm/sailBtn", "sail")) return true;
        }
        shipLookAt_ = engine_.realTime() + kShipLookGap;
        return tapPath("UI Root/Ship_panel/prompt/crossBtn", "close ship");
    }
    Node* ship = shown("ShipHandling/ship");
    if (!ship) return false;
    if (shown("ShipHandling/ship/coin")) return tap(ship, "ship reward");
    if (engine_.realTime() < shipLookAt_) return false;
    for (int k = 1; k <= 3; ++k)
        if (shown(("ShipHandling/ship/box" + std::to_string(k) + "/icon").c_str())) return tap(ship, "ship order");
    return false;
}

// Units of each item still to be made for the next level: what the market lacks beyond the
// farm store's stock.
std::vector<int> FarmAutopilot::stillToMake() const {
    std::vector<int> need = marketShort();
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (!store) return need;
    const std::vector<int> farm = ItemStock::farmStore.read(*store);
    for (size_t i = 0; i < need.size(); ++i) need[i] = std::max(0, need[i] - farm[i]);
    return need;
}

// Room in the farm store for `units` of `item`: anything still to be made takes what is left;
// other goods leave kRoomKept free for it while something is still to be made.
bool FarmAutopilot::roomFor(int item, int units, int room, const std::vector<int>& need) const {
    const bool needed = item >= 1 && item <= kItemCount && need[size_t(item - 1)] > 0;
    const bool any = std::any_of(need.begin(), need.end(), [](int n) { return n > 0; });
    return needed ? room >= units : room - units >= (any ? kRoomKept : 0);
}

// Empty plots of bought crops are planted; ripe ones harvested while the farm store has room
// for them, what the next level still needs first.
bool FarmAutopilot::tendCrops() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (!store) return false;
    const int room = int(store->getInt(keys::FarmStoreLimit) - store->getInt(keys::FarmStoreCurrentCount));
    const std::vector<int> need = stillToMake();
    Node* tool = shown("UI Root/BaseTapPrompt/item1");
    auto* held = tool ? tool->get<dragableObject>() : nullptr;
    auto work = [&](Node* plot, bool ripe) {
        // The plot's prompt is open with the tool it needs: drag it on.
        if (held && held->selectedBase == plot && held->isCutter == ripe) return drag(tool, plot, ripe ? "harvest" : "plant");
        object_ = plot->path();
        return tap(plot, ripe ? "ripe plot" : "empty plot");
    };
    cropHandling* firstField = nullptr;
    Node* firstPlot = nullptr;
    for (cropHandling* field : all<cropHandling>(engine_)) {
        if (!field->bought()) continue;
        for (Node* plot : field->activeBases) {
            if (!plot || !plot->activeInHierarchy()) continue;
            if (plot->tag == "notStarted") return work(plot, false);
            if (plot->tag != "ready" || !roomFor(field->counterNo, field->unitAfterCuting, room, need)) continue;
            const bool needed = need[size_t(std::clamp(field->counterNo, 1, kItemCount) - 1)] > 0;
            if (needed) return work(plot, true);
            if (!firstPlot) {
                firstField = field;
                firstPlot = plot;
            }
        }
    }
    return firstField && work(firstPlot, true);
}

// Factories with units made are collected while the store has room for them; broken ones repaired.
bool FarmAutopilot::tendFactories() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (!store) return false;
    const int room = int(store->getInt(keys::FarmStoreLimit) - store->getInt(keys::FarmStoreCurrentCount));
    const std::vector<int> need = stillToMake();
    for (factoryHandling* f : all<factoryHandling>(engine_)) {
        const int state = f->state();
        const bool collectable = state == 1 && f->quantity() > 0 && room > 0 &&
                                 roomFor(f->counterNo, std::min(f->quantity(), room), room, need);
        const bool broken = state == kBroken;
        if (!collectable && !broken) continue;
        Node* tool = shown(broken ? "UI Root/FactoryTapPrompt/repair" : "UI Root/FactoryTapPrompt/collector");
        auto* held = tool ? tool->get<dragableObject>() : nullptr;
        if (held && held->requestParent == f->node() && held->isCanWork)
            return drag(tool, f->node(), broken ? "repair" : "collect");
        return tap(f->node(), broken ? "broken factory" : "factory");
    }
    return false;
}

// A crop or factory the next level asks for, open at this level and not yet bought, is bought
// when the coins cover it.
bool FarmAutopilot::buyProducers() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    auto preview = levelPreview(nextLevel());
    if (!store || !preview) return false;
    const std::vector<int> open = readLevelDetail(*store);
    const int coins = int(store->getInt(keys::Total_cash));
    auto asked = [&](int item) { return item >= 1 && item <= kItemCount && preview->requests[size_t(item - 1)] > 0; };
    for (cropHandling* field : all<cropHandling>(engine_))
        if (!field->bought() && asked(field->counterNo) && isLevelOpen(open, field->unlockLevel) &&
            coins >= field->baseBuyMoney && !field->activeBases.empty())
            return tap(field->activeBases.front(), "buy crop");
    for (factoryHandling* f : all<factoryHandling>(engine_))
        if (f->state() == 0 && asked(f->counterNo) && isLevelOpen(open, f->unlockLevel) && coins >= f->factoryBuyValue)
            return tap(f->node(), "buy factory");
    return false;
}

// The truck leaves with the farm store's goods once they cover what the market lacks for the
// next level, or fill it.
bool FarmAutopilot::sendTruck() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (!store || store->getInt(keys::TruckInMarket) == 1) return false;
    const std::vector<int> farm = ItemStock::farmStore.read(*store), lack = marketShort();
    int units = 0;
    bool covers = true, helps = false;
    for (size_t i = 0; i < farm.size(); ++i) {
        units += farm[i];
        covers = covers && farm[i] >= lack[i];
        helps = helps || (lack[i] > 0 && farm[i] > 0);
    }
    if (units == 0 || !(units >= store->getInt(keys::TruckCapacity) || (covers && helps))) return false;
    return tapPath(kTruck, "truck");
}

// With the next level's goods in the market store, in through the market's entrance.
bool FarmAutopilot::enterMarket() {
    if (!nextLevel()) return false;
    const std::vector<int> lack = marketShort(false);
    if (std::any_of(lack.begin(), lack.end(), [](int n) { return n > 0; })) return false;
    return tapPath(kPlay, "market");
}

} // namespace qm
