/*
 * Runs one market counter: its level and stock, how they are shown, the customers queued at it and
 * the timed service by the player. A tap puts the counter in the player's queue; startFilling()
 * sets a countdown that update() runs down, ending in checkForGrass() during a grass run and in
 * PlayerFilledCounter() otherwise. The latter picks up a dropped basket or unloads the cart, takes
 * a counter off the player's queue and normally sends the player on. Stock changes pass through
 * resetCounterItems(), which keeps the visible slots in step with the quantity.
 */
#include "market/countersDetail.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/CustomerGeneration.h"
#include "market/MarketLevelState.h"
#include "market/MarketTutorialRules.h"
#include "market/MarketStock.h"
#include "market/Market_DataHandler.h"
#include "market/PlayerHandler.h"
#include "market/cartHandling.h"
#include "market/customerHandler.h"
#include "market/dropedBasketHandling.h"
#include "market/wayPointHolder.h"
#include "market/waypointMoverCustomer.h"
#include "platform/KeyValueStore.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"

namespace qm {

namespace {

const char* const kFullMessage = "Counter Already Full";
const char* const kNoItemMessage = "Don't have required item";

// Queue places step away from the first one, by counter kind.
constexpr Vec2 kItemQueueStep{-0.1f, 0.04f};
constexpr Vec2 kBasketQueueStep{0.2f, -0.1f};
constexpr Vec2 kReceptionQueueStep{0.4f, 0.1f};

int slotCount(const Node* holder) { return holder ? int(holder->childCount()) : 0; }

// Activates the first `shown` children and hides the rest; a number above the child count simply
// shows them all.
void showFirstSlots(Node* holder, int shown) {
    if (!holder) return;
    for (size_t i = 0; i < holder->childCount(); ++i) holder->child(i)->setActive(int(i) < shown);
}

} // namespace

countersDetail* countersDetail::find(Engine& engine, int n) {
    Node* node = engine.find("Counters/counter" + std::to_string(n));
    countersDetail* c = node ? node->get<countersDetail>() : nullptr;
    if (!c) warnOnce("the market floor has no Counters/counter" + std::to_string(n));
    return c;
}

// Reads the digits at the end of the name, so "counter12" gives 12. No digits, or more than three,
// give 0, which awake() reports; the limit also keeps stoi within the range of int.
int countersDetail::numberFromName(const std::string& name) {
    size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
    if (i == name.size() || name.size() - i > 3) return 0;
    return std::stoi(name.substr(i));
}

// For levels 1 to 3 the basket stand holds 4, 6 and 8, the other counters 3, 6 and 9.
int countersDetail::capacityFor(int counterNo, int level) {
    if (counterNo == kBaskets) return 2 * level + 2;
    return 3 * level;
}

int countersDetail::unitPrice(int itemNo, bool grassOn) {
    const int price = Market_DataHandler::itemPrice(itemNo);
    // Integer division drops the remainder: a price of 12 becomes 2 while grass is on, and a price
    // below 5 becomes 0.
    return grassOn ? price / 5 : price;
}

void countersDetail::describe(Fields& f) {
    f.text("myCounterName", myCounterName);
    f.number("row_No", row_No);
    f.number("col_no", col_no);
    f.node("myWaypoint", waypointNode_);
    f.nodes("myWaypointArray", pathNodes_);
    f.number("maxFillingTime", maxFillingTime);
    f.texts("countersUpgradeImg", countersUpgradeImg);
    f.sprite("itemSprite", itemSprite);
    if (f.mode() != Fields::Mode::Validate || !node()) return;
    // Taken from the name, as awake() does, so validation does not depend on counterNo having been
    // set.
    const int n = numberFromName(node()->name);
    f.requirePath("./customerPlace");
    if (n >= 1 && n < kExit)
        for (const char* part : {"./upgradeImg", "./counterLabel", "./counterLabel/text", "./grass"}) f.requirePath(part);
    if (n >= 1 && n <= kItemCounters) {
        for (const char* part : {"./item1", "./item2", "./item3", "./iconIndication", "./basketPlace"})
            f.requirePath(part);
    }
    if (n == kBaskets) {
        f.requirePath("./upgrade1_exit");
        f.requirePath("./upgrade1_entry");
    }
    if (n == kStation) f.requirePath("./upgrade1img");
}

void countersDetail::awake() {
    counterObject = node();
    // Must come before readLevel(), which uses the number both for the storage key and for the
    // capacity.
    counterNo = numberFromName(node()->name);
    if (counterNo == 0) logWarn("a counter without a number in its name: " + node()->path());
    if (myCounterName.empty()) myCounterName = node()->name;
    myWaypoint = waypointNode_ ? waypointNode_->get<wayPoint>() : nullptr;
    if (!myWaypoint) logWarn(node()->path() + " has no stop (myWaypoint); routes to it leave it out");
    myWaypointArray.clear();
    // A path node without a wayPoint leaves a null entry, so whoever walks this array has to
    // expect nulls.
    for (Node* n : pathNodes_) myWaypointArray.push_back(n ? n->get<wayPoint>() : nullptr);
    counterLabel = node()->findChild("counterLabel");
    readLevel();
    // Where the first waiting customer stands is known before any customer can arrive.
    if (Node* place = scenePart(node(), "customerPlace")) customerPos = place->worldPosition().xy();
    else customerPos = node()->worldPosition().xy();
}

void countersDetail::readLevel() {
    KeyValueStore* store = engine().service<KeyValueStore>();
    int level = 1;
    // Counters numbered outside 1 to kCounterCount have no stored level read for them and stand at
    // level 1.
    if (store && counterNo >= 1 && counterNo <= kCounterCount)
        level = store->getInt(keys::counterUpgradeNo(counterNo), 1);
    if (level < 1 || level > 3) {
        logWarn(keys::counterUpgradeNo(counterNo) + " holds " + std::to_string(level) +
                ", not a counter level; the counter stands at level 1");
        level = 1;
    }
    upgradeLevel = level;
    MaxQuantity = capacityFor(counterNo, level);
}

void countersDetail::start() {
    hideQueueNumber();
    CurrentQuantity = 0;
    // Comes before resetCounterItems() and applyDrawOrder(), since both work on the
    // counterItemHolder that is chosen here.
    showLook();
    if (Node* place = scenePart(node(), "customerPlace")) customerPos = place->worldPosition().xy();
    if (counterNo == kExit) return;  // the exit is only a point customers walk to
    setGrass(isGrassOn);
    for (int l = 1; l <= 3; ++l)
        if (Node* extra = node()->findChild("upgrade" + std::to_string(l) + "_extra")) extra->setActive(l == upgradeLevel);
    // Changes no stock, but brings the slots and the "iconIndication" sign into line with an empty
    // counter.
    resetCounterItems(0, 0);
    applyDrawOrder();
}

void countersDetail::showLook() {
    if (Node* look = scenePart(node(), "upgradeImg"); look && look->sprite) {
        // The list holds one colour per level, level 1 at index 0. A list too short for the level
        // leaves the sprite's colour untouched.
        if (size_t(upgradeLevel) <= countersUpgradeImg.size()) {
            if (auto c = parseColor(countersUpgradeImg[size_t(upgradeLevel - 1)])) look->sprite->color = *c;
            else logWarn(node()->path() + ": countersUpgradeImg holds " + countersUpgradeImg[size_t(upgradeLevel - 1)] +
                         ", not a colour");
        }
    }
    if (isItemCounter()) {
        counterItemHolder = nullptr;
        // Only the holder of the current level is shown and kept as counterItemHolder, yet the
        // slots of all three get the item's sprite. If the current level has no holder, the
        // pointer stays null and the stock is counted without being drawn.
        for (int l = 1; l <= 3; ++l) {
            Node* holder = scenePart(node(), "item" + std::to_string(l));
            if (!holder) continue;
            holder->setActive(l == upgradeLevel);
            if (l == upgradeLevel) counterItemHolder = holder;
            for (auto& slot : holder->children())
                if (slot->sprite && !itemSprite.empty()) slot->sprite->id = itemSprite;
        }
        if (Node* sign = node()->findChild("sign"); sign && sign->sprite && !itemSprite.empty()) sign->sprite->id = itemSprite;
        showFirstSlots(counterItemHolder, 0);
    }
    if (counterNo == kBaskets) {
        // Every basket starts on the returned side: customers find none until the cart moves them.
        Node* returned = scenePart(node(), "upgrade1_exit");
        Node* ready = scenePart(node(), "upgrade1_entry");
        if (slotCount(returned) < MaxQuantity)
            logWarn(node()->path() + "/upgrade1_exit has " + std::to_string(slotCount(returned)) + " places for " +
                    std::to_string(MaxQuantity) + " baskets");
        showFirstSlots(returned, MaxQuantity);
        showFirstSlots(ready, 0);
    }
}

// Derives the draw orders from the counter's grid cell. With cell layer L, child i gets L + 1 + i
// and its child j is shifted to L + 2 + i + j; the reception's children start at L + 601 instead.
// The order of the steps matters, as the later ones overwrite what the loop gave the item slots
// and the level extras.
void countersDetail::applyDrawOrder() {
    const int cell = gridCellLayer(row_No, col_no);
    node()->order = cell;
    const bool reception = counterNo == kReception;
    const int first = cell + (reception ? 601 : 1);
    for (size_t i = 0; i < node()->childCount(); ++i) {
        Node* child = node()->child(i);
        child->order = first + int(i);
        for (size_t j = 0; j < child->childCount(); ++j) {
            Node* grand = child->child(j);
            const int delta = first + 1 + int(i + j) - grand->order;
            shiftOrders(grand, delta);
        }
    }
    if (counterItemHolder)
        for (size_t i = 0; i < counterItemHolder->childCount(); ++i) counterItemHolder->child(i)->order = cell + 2 + int(i);
    for (int l = 1; l <= 3; ++l)
        if (Node* extra = node()->findChild("upgrade" + std::to_string(l) + "_extra")) extra->order = cell + 5;
    // The label's own order was set by the loop above, so the number can be placed just in front
    // of it.
    if (counterLabel)
        if (Node* number = counterLabel->findChild("text")) number->order = counterLabel->order + 1;
}

void countersDetail::update(float dt) {
    if (!isFilling || MarketLevelState::current().isStopEverything || dt <= 0.f) return;
    // The service runs one fixed step per frame at normal speed, in step with the game speed.
    currentFillingTime -= float(Engine::kFixedStep) * (dt / float(Engine::kTick));
    // A countdown set to 0 therefore ends in the next running update, not inside startFilling()
    // itself.
    if (currentFillingTime > 0) return;
    PlayerHandler* ph = PlayerHandler::instance;
    if (ph && ph->isDropingGrass) checkForGrass();
    else PlayerFilledCounter();
}

void countersDetail::onTap() { tap(); }

void countersDetail::onDestroy() {
    // Customers outlive nothing of the scene, but a counter can go first when the scene closes.
    waitingCustomerList.clear();
}

void countersDetail::tap() {
    if (!MarketTutorialRules::tappable(this)) {
        SoundController::play("counterTapSound");
        return;
    }
    PlayerHandler* ph = PlayerHandler::instance;
    if (!ph) {
        logWarn(node()->path() + " was tapped but the market has no Player");
        SoundController::play("counterTapSound");
        return;
    }
    if (!ph->isQueued(this)) {
        // The counter has to be in the queue before OnClick_counter(), which moves the player on
        // to the first one queued.
        ph->enqueue(this);
        ph->OnClick_counter();
    } else if (ph->queueIndex(this) > 0) {
        // The counter the cart is heading for cannot be taken back this way.
        ph->dequeue(this);
    }
    MarketTutorialRules::counterTapped(engine());
    SoundController::play("counterTapSound");
}

// Sets the countdown for the visit; the order of the cases decides what the visit is for. Outside
// a grass run a dropped basket comes before everything else, even on a full counter. The full
// check comes before the look into the cart, so a full counter shows its own message whatever the
// cart carries.
void countersDetail::startFilling() {
    PlayerHandler* ph = PlayerHandler::instance;
    const bool grassRun = ph && ph->isDropingGrass;
    isFilling = true;
    if (!grassRun && showsDroppedBasket()) {
        isBasketDroped = true;
        currentFillingTime = 0;
    } else if (grassRun) {
        currentFillingTime = 0;  // the machine cuts at once
    } else if (isServiceCounter()) {
        currentFillingTime = maxFillingTime;
    } else if (CurrentQuantity >= MaxQuantity) {
        // With nothing to wait for, the next update ends the service and the player can go on.
        currentFillingTime = 0;
        showMessage(kFullMessage);
    } else if (ph && ph->CH && ph->CH->countOf(itemNo()) > 0) {
        currentFillingTime = maxFillingTime;
        ph->resetPlayerDirection(Facing::kFilling);
    } else {
        // The full time still runs; at its end the counter leaves the queue like a served one,
        // with nothing unloaded.
        currentFillingTime = maxFillingTime;
        showMessage(kNoItemMessage);
    }
}

// Does the service at once, without a countdown. It does nothing while one is running, because
// that countdown will finish the service itself.
void countersDetail::serveInPlace() {
    if (isFilling) return;
    // What the arrival would have marked: a basket dropped here is picked up.
    isBasketDroped = showsDroppedBasket() && !(PlayerHandler::instance && PlayerHandler::instance->isDropingGrass);
    PlayerFilledCounter();
}

void countersDetail::showMessage(const std::string& text) {
    if (PlayerHandler* ph = PlayerHandler::instance) ph->showMessage(this, text);
    else logWarn(node()->path() + ": " + text + " (no player to show it)");
}

void countersDetail::PlayerFilledCounter() {
    PlayerHandler* ph = PlayerHandler::instance;
    // Cleared before anything can return, or update() would end the same service again on the next
    // frame.
    isFilling = false;
    if (!ph) {
        logWarn(node()->path() + ": a service ended without a player");
        return;
    }
    hideQueueNumber();
    ph->setCurrentCounter(this);
    if (isBasketDroped && showsDroppedBasket()) {
        collectDroppedBasket();
    } else if (!ph->selectedCountersList.empty()) {
        // If this counter is not in the queue, the first queued one is removed in its place.
        ph->dequeue(ph->isQueued(this) ? this : ph->firstQueued());
        if (isItemCounter()) refillFromCart();
        // The reception needs no stock to serve; other counters must hold at least one unit. The
        // call is delayed, so counterFillNowChkCustomerList() tests stock and queue again when it
        // runs.
        if ((counterNo == kReception || CurrentQuantity > 0) && !waitingCustomerList.empty() &&
            waitingCustomerList.front()->hasCountersToVisit())
            invoke("counterFillNowChkCustomerList", 0.3f, [this] { counterFillNowChkCustomerList(); });
        MarketTutorialRules::counterServed(engine(), *this);
    }
    isBasketDroped = false;
    ph->renumberLabels();
    // Stopping comes before OnClick_counter(), which sets the player off again towards the first
    // counter left in the queue.
    ph->stopMoving();
    // The player stays at the reception while anybody waits to pay.
    if (!(counterNo == kReception && !waitingCustomerList.empty())) ph->OnClick_counter();
}

void countersDetail::refillFromCart() {
    PlayerHandler* ph = PlayerHandler::instance;
    cartHandling* cart = ph ? ph->CH : nullptr;
    if (!cart || cart->countOf(itemNo()) <= 0) return;
    // Only the free places are filled: with 4 of 6 taken and 5 units in the cart, 2 move and 3
    // stay aboard.
    const int moved = cart->unload(itemNo(), MaxQuantity - CurrentQuantity);
    if (moved <= 0) return;
    resetCounterItems(0, moved);
    ph->resetPlayerCartImage();
    ph->showFillEffect(this);
    SoundController::play("counterFillSound");
}

// Expects a basket place to exist; PlayerFilledCounter() makes sure of it through
// showsDroppedBasket(). The place counts as one basket and each active child with a sprite as one
// more, so two visible extras make 3. The extras are hidden as they are counted, so they do not
// count again at the next pickup.
void countersDetail::collectDroppedBasket() {
    PlayerHandler* ph = PlayerHandler::instance;
    Node* place = basketPlace();
    int carried = 1;
    for (auto& extra : place->children())
        if (extra->activeSelf() && extra->sprite) {
            ++carried;
            extra->setActive(false);
        }
    place->setActive(false);
    ph->pickUpBasket += carried;
    ph->showCarriedBaskets();

    // Removed first, so that firstQueued() answers with the stop after this one. If a dropped
    // basket lies there too, the player goes on collecting; otherwise the basket stand is put at
    // the head of the queue.
    ph->dequeue(this);
    countersDetail* next = ph->firstQueued();
    if (!(next && next->showsDroppedBasket()) && ph->basketCounter) {
        // Home with the baskets: the stand is entered from its returned side.
        ph->putFirst(ph->basketCounter);
        ph->isDropingBasket = true;
        ph->basketCounter->row_No = 1;
        ph->basketCounter->col_no = 1;
    }
    if (dropedBasketHandling* basket = droppedBasket(); basket && basket->holdsItems()) {
        auto* mdh = findMarketData(engine());
        // The units go back to the store before clear() empties the basket's counts.
        returnUnitsToStore(engine(), basket->itemsCount, mdh ? mdh->AfterPickingBasket : nullptr, place->worldPosition());
        basket->clear();
    } else if (dropedBasketHandling* b = droppedBasket()) {
        b->clear();
    }
}

void countersDetail::resetCounterItems(int pickUpQuantity, int fillQuantity) {
    // Kept between 0 and MaxQuantity: at 5 of 6, adding 3 gives 6, and picking 7 gives 0. Surplus
    // is dropped silently, so a caller moving real units must limit them first, as
    // refillFromCart() does.
    CurrentQuantity = std::max(0, std::min(MaxQuantity, CurrentQuantity - pickUpQuantity + fillQuantity));
    showFirstSlots(counterItemHolder, CurrentQuantity);
    if (isItemCounter()) showScenePart(node(), "iconIndication", CurrentQuantity == 0);
}

// Gets the first waiting customer going. The reception and the basket stand pass without a stock
// test; other counters wait until they hold something.
void countersDetail::counterFillNowChkCustomerList() {
    if (!(CurrentQuantity > 0 || counterNo == kReception || counterNo == kBaskets)) return;
    if (waitingCustomerList.empty()) return;
    customerHandler* first = waitingCustomerList.front();
    // A pick or a payment under way goes on; starting it again would never let it end.
    if (first->hasCountersToVisit() && first->WPMC && !first->WPMC->isServing()) first->WPMC->CustomersHandlingOnCounters();
}

// Index 0 stands exactly at customerPos. At an item counter index 2 stands (-0.2, 0.08) away from
// it.
Vec2 countersDetail::placeInQueue(size_t index) const {
    const Vec2 step = counterNo == kBaskets ? kBasketQueueStep : counterNo == kReception ? kReceptionQueueStep : kItemQueueStep;
    return customerPos + step * float(index);
}

// The queue's size is the index just behind the last customer, so the answer holds only until
// somebody joins or leaves.
Vec2 countersDetail::findPos_forComingCustomer() const { return placeInQueue(waitingCustomerList.size()); }

bool countersDetail::isQueued(const customerHandler* customer) const {
    return std::find(waitingCustomerList.begin(), waitingCustomerList.end(), customer) != waitingCustomerList.end();
}

void countersDetail::customerJoins(customerHandler* customer) {
    // A second call for the same customer is ignored; otherwise they would take two places and
    // count twice towards the grass.
    if (!customer || isQueued(customer)) return;
    ++totalCustomerOnCounter;
    waitingCustomerList.push_back(customer);
    resetLayerForCustomers();
}

void countersDetail::customerLeaves(customerHandler* customer) {
    auto it = std::find(waitingCustomerList.begin(), waitingCustomerList.end(), customer);
    if (it == waitingCustomerList.end()) return;
    // Erased before the others are moved, so the indexes below are already the new places and
    // everybody behind steps up by one.
    waitingCustomerList.erase(it);
    for (size_t i = 0; i < waitingCustomerList.size(); ++i)
        if (waitingCustomerList[i]->WPMC) waitingCustomerList[i]->WPMC->walkToQueuePlace(placeInQueue(i));
    relayerQueue();
    counterFillNowChkCustomerList();
}

void countersDetail::relayerQueue() {
    // The basket stand's queue runs down the screen, so each later customer gets a layer 6 higher
    // (0, 6, 12). The other queues run upwards and count down (0, -6, -12), which keeps the nearer
    // customer in front.
    const int step = counterNo == kBaskets ? 6 : -6;
    for (size_t i = 0; i < waitingCustomerList.size(); ++i) waitingCustomerList[i]->setQueueLayer(step * int(i));
}

void countersDetail::resetLayerForCustomers() {
    relayerQueue();
    growGrass();
}

void countersDetail::growGrass() {
    // The threshold is drawn anew at each call, so fewer than 4 arrivals never bring grass and
    // beyond that it depends on the draw. Arrivals while grass is already showing still count
    // towards the next growth, because the total is reset only when grass appears.
    const int k = engine().random().range(4, 9);
    if (totalCustomerOnCounter >= k && !isGrassOn) {
        totalCustomerOnCounter = 0;
        setGrass(true);
    }
}

void countersDetail::setGrass(bool on) {
    isGrassOn = on;
    showScenePart(node(), "grass", on);
}

// Ends the cutting at this counter. When no other counter is left in the grass run, the grass
// machine's counter goes to the head of the player's queue. The route is worked out last, when
// this counter is off the grass list and the queue is settled.
void countersDetail::checkForGrass() {
    isFilling = false;
    setGrass(false);
    PlayerHandler* ph = PlayerHandler::instance;
    if (!ph) return;
    ph->setCurrentCounter(this);
    auto& grass = ph->countersWithGrass;
    const bool last = grass.empty() || (grass.size() == 1 && grass.front() == this);
    if (last && ph->grassMCounter) ph->putFirst(ph->grassMCounter);
    grass.erase(std::remove(grass.begin(), grass.end(), static_cast<CounterRouting*>(this)), grass.end());
    ph->showCuttingAnimations(false);
    if (ph->WPH) ph->WPH->CheckPathForDestinationCounter_NewGrass(this);
}

Node* countersDetail::basketPlace() const { return node() ? node()->findChild("basketPlace") : nullptr; }

bool countersDetail::showsDroppedBasket() const {
    Node* place = basketPlace();
    // The place's own active flag is the mark that a basket lies here; collectDroppedBasket()
    // removes the mark by hiding the place.
    return place && place->activeSelf();
}

dropedBasketHandling* countersDetail::droppedBasket() const {
    Node* place = basketPlace();
    return place ? place->get<dropedBasketHandling>() : nullptr;
}

// The place is shown as given, so whoever reorders the queue has to call this again for the
// numbers to stay right. A counter without a label is skipped.
void countersDetail::showQueueNumber(int place) {
    if (!counterLabel) return;
    counterLabel->setActive(true);
    if (Node* text = counterLabel->findChild("text")) text->setText(std::to_string(place));
}

void countersDetail::hideQueueNumber() {
    if (counterLabel) counterLabel->setActive(false);
}

} // namespace qm
