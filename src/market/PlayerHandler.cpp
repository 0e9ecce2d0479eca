/*
 * Runs the player's cart: the counters it will visit, where it stands, the baskets it carries and
 * how it is drawn. Chosen counters wait in selectedCountersList, and OnClick_counter() takes the
 * front one, serving it on the spot or asking the wayPointHolder for a route. awake() gathers the
 * counters, cart and movers, and start() then puts the run's state back to its beginning.
 * isDropingGrass decides whether the cart or the grass machine is drawn, so it has to be set
 * before the methods that change the look are called.
 */
#include "market/PlayerHandler.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/MarketFlash.h"
#include "market/MarketLevelState.h"
#include "market/MarketTutorialRules.h"
#include "market/cartHandling.h"
#include "market/countersDetail.h"
#include "market/waypointMover.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"

namespace qm {

PlayerHandler* PlayerHandler::instance = nullptr;

namespace {
constexpr int kFillEffectLayer = 16000;
constexpr Vec2 kFillEffectOffset{-0.22f, 1.f};
// Absorbs rounding in the distance check of standsAt(), which would otherwise fail at exactly the
// stopping distance.
constexpr float kParkSlack = 1e-3f;

void setVisible(Node* n, bool on) {
    if (n) n->setActive(on);
}

void flipX(Node* n, float sign) {
    // The absolute value makes the sign final rather than a toggle, so repeated calls with the
    // same sign do not flip the picture back, and the size is kept.
    if (n) n->transform.scale.x = std::abs(n->transform.scale.x) * sign;
}
} // namespace

void PlayerHandler::describe(Fields& f) {
    f.node("initialWaypoint", initialWaypoint);
    f.node("cloud", cloud);
    f.node("fillEffect", fillEffect);
    f.node("playerImg", playerImg);
    f.node("cartObj", cartObj);
    f.node("grassMachine", grassMachine);
    f.node("Text_panel", Text_panel);
    f.node("Counters", countersRoot_);
    f.sprite("playerFront", playerFront);
    f.sprite("playerBack", playerBack);
    f.sprite("playerIdle", playerIdle);
    f.sprite("playerFill", playerFill);
    for (int n : {countersDetail::kReception, countersDetail::kBaskets, countersDetail::kStation})
        f.requirePath("Counters/" + CounterId::objectName(n));
}

void PlayerHandler::ops(Ops& o) {
    o.add("undo_btn", [this](Node*) { undo_btn(); });
}

void PlayerHandler::awake() {
    instance = this;
    // Both lists hold the same counters in scene order, one by their own type and one for the
    // routing code. They are emptied first so that a second awake() does not list a counter twice.
    AllCounter.clear();
    allView_.clear();
    if (countersRoot_)
        for (auto& child : countersRoot_->children())
            if (auto* c = child->get<countersDetail>()) {
                AllCounter.push_back(c);
                allView_.push_back(c);
            }
    // A missing counter is logged and left null, so users of the three pointers must cope with
    // null.
    auto counterNamed = [&](int number) -> countersDetail* {
        const std::string name = CounterId::objectName(number);
        Node* n = countersRoot_ ? countersRoot_->findChild(name) : nullptr;
        countersDetail* c = n ? n->get<countersDetail>() : nullptr;
        if (!c) logWarn(std::string("PlayerHandler: the floor has no ") + name);
        return c;
    };
    receptionCounter = counterNamed(countersDetail::kReception);
    basketCounter = counterNamed(countersDetail::kBaskets);
    grassMCounter = counterNamed(countersDetail::kStation);
    CH = node()->getInChildren<cartHandling>();
    if (!CH) logWarn("PlayerHandler: the Player has no cart (cartHandling)");
    WPH = node()->getInChildren<wayPointHolder>();
    WPM = node()->get<waypointMover>();
    if (!WPH || !WPM) logWarn("PlayerHandler: the Player needs a wayPointHolder and a waypointMover to drive");
}

void PlayerHandler::onDestroy() {
    // A newer handler may have taken the place already; its registration must survive the old
    // one's end.
    if (instance == this) instance = nullptr;
}

void PlayerHandler::start() {
    selectedCountersList.clear();
    countersWithGrass.clear();
    pickUpBasket = 0;
    isDropingBasket = false;
    // Has to be false before resetCartNPlayer() below, which would otherwise bring out the grass
    // machine instead of the cart.
    isDropingGrass = false;
    current_ = nullptr;
    currentWaypoint = nullptr;
    currentCounterName = "initial";
    if (initialWaypoint) node()->setWorldPosition(initialWaypoint->worldPosition());
    else logWarn("PlayerHandler: no initialWaypoint; the cart starts where the scene put it");
    setVisible(cloud, false);
    resetCartNPlayer(true, true);
    resetPlayerDirection(Facing::kIdle);
    if (fillEffect) {
        fillEffect->setActive(false);
        fillEffect->order = kFillEffectLayer;
    }
    if (Text_panel) Text_panel->setActive(false);
    showCuttingAnimations(false);
    resetPlayerCartImage();
}

const std::vector<CounterRouting*>& PlayerHandler::selectedCounters() const {
    // The same view is refilled on every call, so the returned reference shows the queue as of the
    // last call and does not follow later changes.
    selectedView_.assign(selectedCountersList.begin(), selectedCountersList.end());
    return selectedView_;
}

CounterRouting* PlayerHandler::currentCounter() const { return current_; }
CounterRouting* PlayerHandler::grassMachineCounter() const { return grassMCounter; }

void PlayerHandler::setCurrentCounter(countersDetail* c) {
    // The counter, its waypoint and its name change together here; null means the starting point,
    // which goes by the name "initial".
    current_ = c;
    currentWaypoint = c ? c->myWaypoint : nullptr;
    currentCounterName = c ? c->myCounterName : std::string("initial");
}

bool PlayerHandler::isMoving() const { return WPM && WPM->isStartMoving(); }

void PlayerHandler::stopMoving() {
    if (WPM) WPM->stop();
}

bool PlayerHandler::standsAt(const countersDetail* c) const {
    if (!c || !c->myWaypoint || !c->myWaypoint->node() || isMoving()) return false;
    // Where the cart is, not which counter it served last: a store visit ends a point past the
    // store's stop, a grass run at the grass.
    const float reach = WPM ? WPM->walker.waypointActivationDistance : 0.f;
    // Height is left out by comparing x and y only. Without a mover the reach is 0, and only the
    // slack remains.
    return (node()->worldPosition().xy() - c->myWaypoint->node()->worldPosition().xy()).length() <= reach + kParkSlack;
}

// The queue

bool PlayerHandler::isQueued(const countersDetail* c) const { return queueIndex(c) >= 0; }

int PlayerHandler::queueIndex(const countersDetail* c) const {
    auto it = std::find(selectedCountersList.begin(), selectedCountersList.end(), c);
    return it == selectedCountersList.end() ? -1 : int(it - selectedCountersList.begin());
}

countersDetail* PlayerHandler::firstQueued() const {
    return selectedCountersList.empty() ? nullptr : selectedCountersList.front();
}

void PlayerHandler::enqueue(countersDetail* c) {
    // A counter is in the queue at most once; queueing it again keeps its place and its number.
    if (!c || isQueued(c)) return;
    selectedCountersList.push_back(c);
    // Labels count from 1, so the size after adding is the new counter's place.
    c->showQueueNumber(int(selectedCountersList.size()));
}

void PlayerHandler::dequeue(countersDetail* c) {
    const int i = queueIndex(c);
    if (i < 0) return;
    selectedCountersList.erase(selectedCountersList.begin() + i);
    c->hideQueueNumber();
    // Those behind move up: taking the second of three out turns label 3 into 2.
    renumberLabels();
}

void PlayerHandler::putFirst(countersDetail* c) {
    if (!c) return;
    const int i = queueIndex(c);
    // A counter already waiting is moved rather than added, which keeps the queue free of
    // duplicates. Its old label needs no hiding because the renumbering overwrites it.
    if (i >= 0) selectedCountersList.erase(selectedCountersList.begin() + i);
    selectedCountersList.insert(selectedCountersList.begin(), c);
    renumberLabels();
}

void PlayerHandler::renumberLabels() {
    for (size_t i = 0; i < selectedCountersList.size(); ++i) selectedCountersList[i]->showQueueNumber(int(i) + 1);
}

// Only the last entry goes, so the remaining labels stay correct without renumbering.
void PlayerHandler::undo_btn() {
    // The counter the cart is heading for stays.
    if (selectedCountersList.size() < 2) return;
    countersDetail* last = selectedCountersList.back();
    selectedCountersList.pop_back();
    last->hideQueueNumber();
}

// Dispatch

void PlayerHandler::OnClick_counter() {
    if (!WPH) return;
    // The grass station comes before the queue check because the cart has a route to drive from
    // there even when no counter is waiting. Testing current_ for null first matters: a floor
    // without the station has a null grassMCounter, which would equal a null current_.
    if (!isMoving() && current_ && current_ == grassMCounter) {
        WPH->CheckPathForDestinationCounter_NewGrass(current_);
        return;
    }
    // A tap during a drive only leaves the counter in the queue; this method has to be called
    // again once the cart stands still.
    if (isMoving() || selectedCountersList.empty()) return;
    countersDetail* first = selectedCountersList.front();
    // The basket counter is left out of the shortcut and always goes through the route check.
    if (standsAt(first) && first != basketCounter) {
        // Already there: served as on arriving, without a drive.
        first->serveInPlace();
        return;
    }
    // With no counter served yet there is no stop to route from, so the path begins at the
    // starting point.
    if (!current_) WPH->initial_to_other_new(first);
    else WPH->CheckPathForDestinationCounter_New(current_, first);
}

// Baskets

void PlayerHandler::exitBasketCounter() {
    Node* returned = basketCounter ? scenePart(basketCounter->node(), "upgrade1_exit") : nullptr;
    if (!returned) return;
    // Counting down with the test before the decrement keeps the unsigned index from wrapping,
    // also when there are no slots. Baskets are added to those already carried: 2 in hand and 3 on
    // the rack make 5.
    for (size_t i = returned->childCount(); i-- > 0;) {
        Node* slot = returned->child(i);
        if (!slot->activeSelf()) continue;
        slot->setActive(false);
        ++pickUpBasket;
    }
    showCarriedBaskets();
}

void PlayerHandler::entryBasketCounter() { resetBasketCounter(true, false, false); }

void PlayerHandler::resetBasketCounter(bool isFill, bool isCustomerPick, bool isCustomerDrop) {
    if (!basketCounter) return;
    // Filling puts the carried baskets on the ready rack, a customer's pick takes one from it, and
    // a customer's drop adds one to the returned rack. The flags are independent, and pick and
    // drop change only the slots shown, not CurrentQuantity.
    Node* ready = scenePart(basketCounter->node(), "upgrade1_entry");
    Node* returned = scenePart(basketCounter->node(), "upgrade1_exit");
    if (isFill) {
        resetPlayerDirection(Facing::kRightDown);
        int k = 0;
        if (ready)
            while (size_t(k) < ready->childCount() && ready->child(size_t(k))->activeSelf()) ++k;
        if (ready && k + pickUpBasket <= basketCounter->MaxQuantity)
            for (int i = k; i < k + pickUpBasket && size_t(i) < ready->childCount(); ++i) ready->child(size_t(i))->setActive(true);
        basketCounter->CurrentQuantity = k + pickUpBasket;
        // Cleared only after the quantity has been worked out from it. The tutorial is told last,
        // when the counter is already stocked.
        pickUpBasket = 0;
        setVisible(cloud, false);
        MarketTutorialRules::basketsFilled(engine());
    }
    if (isCustomerPick && ready) {
        // Takes the last shown basket, which keeps the shown ones in an unbroken run from the
        // front, as the count for filling needs.
        for (size_t i = ready->childCount(); i-- > 0;)
            if (ready->child(i)->activeSelf()) {
                ready->child(i)->setActive(false);
                break;
            }
    }
    if (isCustomerDrop && returned) {
        // Takes the first free slot; when the rack is full, nothing more is shown.
        for (size_t i = 0; i < returned->childCount(); ++i)
            if (!returned->child(i)->activeSelf()) {
                returned->child(i)->setActive(true);
                break;
            }
    }
}

void PlayerHandler::showCarriedBaskets() {
    if (!cloud) return;
    cloud->setActive(pickUpBasket > 0);
    if (Node* no = cloud->findChild("no")) no->setText(std::to_string(pickUpBasket));
}

// Look

void PlayerHandler::resetPlayerDirection(int code) {
    direction = code;
    const bool front = Facing::showsFront(code);
    if (Facing::walking(code)) {
        // The pictures are drawn for one side, so two of the walking directions are mirrored. The
        // player and the vehicle get the same sign to face the same way.
        const float sign = (code == Facing::kRightDown || code == Facing::kLeftUp) ? -1.f : 1.f;
        if (playerImg && playerImg->sprite) playerImg->sprite->id = front ? playerFront : playerBack;
        flipX(playerImg, sign);
        resetCartNPlayer(true, true);
        Node* vehicle = isDropingGrass ? grassMachine : cartObj;
        Node* other = isDropingGrass ? cartObj : grassMachine;
        setVisible(vehicle, true);
        setVisible(other, false);
        if (vehicle) {
            flipX(vehicle, sign);
            showScenePart(vehicle, "front", front);
            showScenePart(vehicle, "back", !front);
            if (vehicle->animator) playNodeAnimation(engine(), vehicle, "drive");
        }
    } else if (code == Facing::kIdle || code == Facing::kFilling) {
        if (playerImg && playerImg->sprite) playerImg->sprite->id = code == Facing::kIdle ? playerIdle : playerFill;
        // Standing only halts the drive animation; the vehicle keeps the side and mirroring of its
        // last walk.
        for (Node* v : {cartObj, grassMachine})
            if (v && v->animator) v->animator->playing = false;
    }
    // Comes last because the load is drawn only on the side that is showing, which the walking
    // branch has just chosen.
    resetPlayerCartImage();
}

void PlayerHandler::resetPlayerCartImage() {
    if (!cartObj) return;
    const bool loaded = CH && CH->currentCartItemValue > 0;
    for (const char* piece : {"front", "back"}) {
        Node* p = cartObj->findChild(piece);
        if (!p) continue;
        // Hidden on the side that is not showing as well as on an empty cart. Call this again
        // whenever the cart's load or side changes.
        if (Node* fill = p->findChild("fill")) fill->setActive(loaded && p->activeSelf());
    }
}

void PlayerHandler::resetCartNPlayer(bool istrue, bool isPlayer) {
    Node* vehicle = isDropingGrass ? grassMachine : cartObj;
    setVisible(vehicle, istrue);
    // Hiding covers both vehicles, so none stays behind after a change of isDropingGrass. Showing
    // touches only the chosen one.
    if (!istrue) setVisible(isDropingGrass ? cartObj : grassMachine, false);
    setVisible(playerImg, isPlayer);
}

void PlayerHandler::resetPlayerLayering(int layer) {
    for (size_t i = 0; i < node()->childCount(); ++i) {
        Node* child = node()->child(i);
        // Children are stacked by their place in the node: with layer 100 the third child gets 100
        // + 2 + 501 = 603.
        const int at = layer + int(i) + 501;
        child->order = at;
        if (child == cloud) {
            if (Node* img = child->findChild("img")) img->order = at + 1;
            // The number gets a higher order than the picture, so the two do not share a layer.
            if (Node* no = child->findChild("no")) no->order = at + 2;
            continue;
        }
        // shiftOrders() takes a difference, not a target: under a child at 603, a part at order 10
        // is shifted by 594 to reach 604.
        for (auto& grand : child->children()) shiftOrders(grand.get(), at + 1 - grand->order);
    }
}

void PlayerHandler::showCuttingAnimations(bool on) {
    if (!grassMachine) return;
    for (const char* part : {"cut1", "cut2"}) showScenePart(grassMachine, part, on);
}

void PlayerHandler::showMessage(const countersDetail* at, const std::string& text) {
    // The sound comes before the panel check, so the player gets a signal even when the text
    // cannot be shown.
    SoundController::play("errorSound");
    if (!Text_panel) {
        logWarn("PlayerHandler: no item-message panel for \"" + text + "\"");
        return;
    }
    // The panel belongs to the UI, so the counter's world position is converted first; without a
    // counter the message appears at the UI origin. showFillEffect() needs no conversion, as it
    // flashes in world space.
    const Vec2 ui = at ? worldToUi(engine(), at->node()->worldPosition()) : Vec2{};
    flashNode(Text_panel, {ui.x, ui.y, 0}, text);
}

void PlayerHandler::showFillEffect(const countersDetail* at) {
    if (!fillEffect || !at) return;
    const Vec3 p = at->node()->worldPosition();
    // A counter at (2, 3) gets the effect at (1.78, 4), slightly left of it and one unit up, at
    // the counter's own depth.
    flashNode(fillEffect, {p.x + kFillEffectOffset.x, p.y + kFillEffectOffset.y, p.z});
}

} // namespace qm
