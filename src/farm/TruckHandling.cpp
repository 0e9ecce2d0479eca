/*
 * Sets up the farm's truck: binds its scene nodes and clips, registers its button operations and
 * publishes the live component through `instance`. The helpers in namespace truck guard against
 * missing nodes, so callers can pass the result of a scene lookup straight in. Whether a trip or
 * the tutorial is under way is read from the store at each call rather than kept in a member, so
 * the answers follow the saved state.
 */
#include "farm/TruckHandling.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TruckHandlingParts.h"
#include "farm/TruckMoveHandling.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/SceneNodes.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

TruckHandling* TruckHandling::instance = nullptr;

namespace truck {
namespace {
constexpr int kArrivedStep = 44;  // the farm tutorial's step after the first delivery
} // namespace

// A panel that is closing is still active but ignores clicks, so it counts as closed.
bool promptOpen(const Node* panel) { return panel && panel->activeSelf() && !panel->ignoresClicks; }

void setText(Node* parent, const std::string& path, const std::string& text) {
    if (Node* n = scenePart(parent, path)) n->setText(text);
}

void setSprite(Node* node, const std::string& id) {
    // An empty id keeps the present picture instead of blanking it.
    if (node && node->sprite && !id.empty()) node->sprite->id = id;
}

// A part of a whole for the fill bars, kept within 0 and 1: 3 of 12 gives 0.25 and 15 of 12 gives
// 1. A whole of 0 or less gives 0 instead of dividing by it.
float share(int part, int whole) { return whole > 0 ? std::clamp(float(part) / float(whole), 0.f, 1.f) : 0.f; }

void tutorialArrived(Engine& engine, KeyValueStore& s) {
    // The step only moves forward, so a later call, or a player already past this step, changes
    // nothing and does not reset the tutorial again.
    if (s.getInt(keys::TutorialActiveStep) >= kArrivedStep) return;
    s.setInt(keys::TutorialActiveStep, kArrivedStep);
    outbound(engine).farmTutorial().resetTutorial(true, false);
}

Component& promptOwner(Component& self) {
    // The cast gives both branches the same type, which the conditional needs; without a hub the
    // component itself owns the prompt.
    return Farm_UIHandling::FUM ? static_cast<Component&>(*Farm_UIHandling::FUM) : self;
}
} // namespace truck

using namespace truck;

void TruckHandling::describe(Fields& f) {
    f.notificationId("truckNotficationID", truckNotficationID);
    f.text("truckDes", truckDes);
    f.node("truckObj", truckObj);
    f.node("truckFarmPos", truckFarmPos);
    f.node("truckMarketPos", truckMarketPos);
    f.node("truckTime1", truckTime1, false);
    f.node("truckTime2", truckTime2, false);
    f.node("truckTimerFill", truckTimerFill, false);
    f.node("truckTimerFill2", truckTimerFill2, false);
    f.node("unloading", unloading, false);
    f.node("FarmStore_panel", FarmStore_panel, false);
    f.node("Truck_panel", Truck_panel, false);
    f.nodes("loads", loads);
    f.nodes("smoke", smoke);
    // These clips are asked for by name, so they are declared here as needed by the component.
    for (const char* clip : {kReturnClip, kUnloadClip, kItemClip, kRefusedClip}) f.requireClip(clip);
}

void TruckHandling::ops(Ops& o) {
    o.add("TruckBtn_farm", [this](Node*) { TruckBtn_farm(); });
    o.add("addItemToTruck", [this](Node* b) { addItemToTruck(b); });
    o.add("subItemFromTruck", [this](Node* b) { subItemFromTruck(b); });
    o.add("proceedTruck", [this](Node*) { proceedTruck(); });
    o.add("TruckBtnUI_farm", [this](Node*) { TruckBtnUI_farm(); });
    o.add("UpgradeTruck", [this](Node*) { UpgradeTruck(); });
    o.add("InstantProcessTruck", [this](Node*) { InstantProcessTruck(); });
}

void TruckHandling::awake() {
    instance = this;
    // Only logged: the component stays in use, so code that calls mover() has to expect null.
    if (!mover()) logWarn("TruckHandling: the truck has no TruckMoveHandling; it stands still");
}

void TruckHandling::onDestroy() {
    // Cleared only while it still points here, so destroying an old truck after a new one has
    // awakened does not wipe out the new one.
    if (instance == this) instance = nullptr;
}

KeyValueStore* TruckHandling::store() const { return engine().service<KeyValueStore>(); }

TruckMoveHandling* TruckHandling::mover() const { return get<TruckMoveHandling>(); }

bool TruckHandling::tutorial() const {
    KeyValueStore* s = store();
    // Without a store the tutorial counts as inactive.
    return s && getFlag(*s, keys::isTutorialActive);
}

bool TruckHandling::tripUnderWay() const {
    KeyValueStore* s = store();
    // Only the value 1 means a trip; any other number, or no store, reads as a truck at rest.
    return s && s->getInt(keys::TruckInMarket) == 1;
}

int TruckHandling::tripSeconds() const {
    // Before the run-wide state exists, the first entry of the trip-time table stands in for it.
    return AlStateKey::instance ? AlStateKey::instance->truckCompleteTime : AlStateKey::truckTripSeconds[0];
}

} // namespace qm
