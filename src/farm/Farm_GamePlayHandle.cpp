/*
 * Brings the farm map in line with the saved state when the map starts. start() returns early
 * without a store, and showCounters() and startForCustomer() then use the store untested, so a new
 * caller of either must have one; resetOtherData() checks for itself. The looks are set by
 * switching nodes and swapping sprite ids. startForCustomer() also writes: it gathers the facts
 * into a FarmCustomerTurn, lets that decide, saves the outcome in one operation and only then sets
 * the customer walking.
 */
#include "farm/Farm_GamePlayHandle.h"

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "farm/FarmCustomerTurn.h"
#include "farm/Farm_UIHandling.h"
#include "farm/farmCustomerhandling.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/ItemUnlock.h"
#include "progression/LevelProgress.h"
#include "shell/SceneNodes.h"
#include "state/GameOutbound.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr int kCustomersLevel = 4;      // farm customers come once this level is open
constexpr int kFieldRepairedStep = 34;  // the tutorial's step that restores the field
constexpr int kBasketsCounter = 18;     // its look is on its first two child sprites
constexpr int kMinWaitHours = 2, kMaxWaitHours = 6;
} // namespace

void Farm_GamePlayHandle::describe(Fields& f) {
    f.sprites("countersUpg_SecImg", countersUpg_SecImg);
    f.sprites("countersUpg_ThirdImg", countersUpg_ThirdImg);
    f.node("destroyedField", destroyedField, false);
    f.nodes("farmCustomer", farmCustomer);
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
    if (!tutorial && isLevelOpen(readLevelDetail(*s), kCustomersLevel)) startForCustomer();
    // Outside the tutorial the field is hidden whatever the saved step. During it, step 33 still
    // shows it and step 34 does not.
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
        // Only the value 1 counts as bought. The counter and its shadow are switched together, and
        // a counter not owned is left without a look.
        bool bought = s.getInt(keys::counterBought(n)) == 1;
        counter->setActive(bought);
        if (Node* shadow = market->find("shadow/" + std::to_string(n))) shadow->setActive(bought);
        if (!bought) continue;
        int level = s.getInt(keys::counterUpgradeNo(n));
        // Levels other than 2 and 3 pick an empty list, so the size test below skips them and the
        // scene's sprite stays. The choice yields a temporary copy of the list, which this
        // reference keeps alive for the rest of the pass.
        const auto& looks = level == 2 ? countersUpg_SecImg : level == 3 ? countersUpg_ThirdImg : std::vector<std::string>{};
        // Counters are numbered from 1 and the lists from 0, so counter 5 uses entry 4. A list
        // that is too short or an empty entry leaves the sprite alone.
        if (size_t(n - 1) >= looks.size() || looks[size_t(n - 1)].empty()) continue;
        const std::string& look = looks[size_t(n - 1)];
        if (n == kBasketsCounter) {
            int set = 0;
            // Children without a sprite are passed over and do not count towards the two.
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
    // Switches the overlay both ways, so a call after a repair takes it off again.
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

int Farm_GamePlayHandle::checkForOrder(Engine& engine) {
    KeyValueStore* s = engine.service<KeyValueStore>();
    // Without a store, only items whose unlock level is 0 are candidates.
    std::vector<int> unlocked;
    for (int n = 1; n <= kItemCount; ++n)
        if (s ? isItemUnlock(*s, n) : itemUnlockLevel(n) == 0) unlocked.push_back(n);
    // Carrot, banana and milk are always unlocked, so the list is never empty.
    return unlocked[size_t(engine.random().range(0, int(unlocked.size())))];
}

void Farm_GamePlayHandle::startForCustomer() {
    KeyValueStore& s = *engine().service<KeyValueStore>();
    WallClock* clock = engine().service<WallClock>();
    if (!clock) {
        logWarn("Farm_GamePlayHandle: no clock; no farm customer is sent");
        return;
    }
    if (!s.hasKey(keys::lastCustomer)) s.setInt(keys::lastCustomer, 1);
    // Despite the key's name, this is the number of the customer who goes next, counted from 1.
    int next = s.getInt(keys::lastCustomer);
    if (next < 1 || next > int(farmCustomer.size())) {
        logWarn("\"lastCustomer\" is " + std::to_string(next) + ", not a customer on the map; customer 1 is next");
        next = 1;
    }
    // Null when the map has no customers, or when the node or its component is missing; the status
    // below is then given as Coming.
    farmCustomerhandling* customer = next <= int(farmCustomer.size()) && farmCustomer[size_t(next - 1)]
                                         ? farmCustomer[size_t(next - 1)]->get<farmCustomerhandling>()
                                         : nullptr;
    FarmCustomerTurn turn;
    turn.inFarm = s.getInt(keys::CustomerInFarm_no);
    turn.now = clock->nowTicks();
    if (s.hasKey(keys::customerStartDate)) {
        turn.startDate = ticksFromText(s.getText(keys::customerStartDate));
        // An unreadable date counts from now, so customers do not stop for good.
        if (!turn.startDate) {
            logWarn("\"customerStartDate\" is not a timestamp; counted from now");
            turn.startDate = turn.now;
        }
    }
    turn.tutorialShown = getFlag(s, keys::isCustomerTut);
    // Drawn anew at each call and not saved. The upper bound is left out, so adding 1 makes 6
    // possible: 2 to 6.
    turn.wait = engine().random().range(kMinWaitHours, kMaxWaitHours + 1);
    turn.nextStatus = customer ? int(customer->status()) : int(farmCustomerhandling::Coming);
    FarmCustomerTurn::Decision d = turn.decide();
    if (!d.send && !d.renewDate) return;
    int item = d.send ? checkForOrder(engine()) : 0;
    // The customer's own writes, the count, the next number and the date describe one turn, so
    // they go into one operation with one result.
    bool saved = withinOperation(engine(), [&] {
        if (d.send) {
            customer->sendWrites(s, item);
            s.setInt(keys::CustomerInFarm_no, turn.inFarm + 1);
            // Wraps round: with three customers, 1 gives 2, 2 gives 3 and 3 gives 1.
            s.setInt(keys::lastCustomer, next % int(farmCustomer.size()) + 1);
        }
        // Written for a sent customer and for a mere renewal alike, so the date counts from now in
        // both cases.
        s.setText(keys::customerStartDate, ticksToText(turn.now));
    });
    if (!saved) {
        logWarn("Farm_GamePlayHandle: the farm customer's turn could not be saved; nobody is sent");
        return;
    }
    // Comes after the save has succeeded, so nobody sets out whose turn was not recorded.
    if (d.send) customer->startGoingToFarm();
}

} // namespace qm
