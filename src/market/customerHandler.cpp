/*
 * Runs one customer's visit as a list of counters whose front entry is the current target. begin()
 * builds the route, the walker's service steps call the methods that take units, pay or handle the
 * basket, and leaving a counter removes the front entry and starts the walk to the next. Patience
 * drains in update() only while the customer waits; when it runs out, giveUp() drops the basket
 * and swaps the rest of the route for the exit, except at the reception, where the customer goes
 * on to return its basket. Items held, bill and patience are shared by all these steps.
 */
#include "market/customerHandler.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/CustomerGeneration.h"
#include "market/MarketLevelState.h"
#include "market/MarketTutorialRules.h"
#include "market/MarketStock.h"
#include "market/Market_DataHandler.h"
#include "market/PlayerHandler.h"
#include "market/countersDetail.h"
#include "market/dropedBasketHandling.h"
#include "market/market_GameplayHandling.h"
#include "market/wayPointHolderCustomer.h"
#include "market/waypointMoverCustomer.h"
#include "shell/SceneNodes.h"
#include "state/Operation.h"
#include "state/SavedState.h"

namespace qm {

namespace {
// Upper limit and starting point of each heart's band of patience. Bands are about a third wide,
// which is why refreshHearts() multiplies by 3: patience 0.5 lies in heart 2 and fills it to 3 *
// (0.5 - 0.34) = 0.48.
constexpr float kBandTop[customerHandler::kHearts] = {0.33f, 0.67f, 1.0f, 1.33f, customerHandler::kMaxPatience};
constexpr float kBandStart[customerHandler::kHearts] = {0.f, 0.34f, 0.68f, 1.0f, 1.33f};
constexpr double kRemoveDelay = 0.1;

// Records the nodes that draw something together with their original order, so applyLayer() can
// compute from a fixed base.
void collectOrders(Node* n, std::vector<std::pair<Node*, int>>& out) {
    if (n->sprite || n->label) out.emplace_back(n, n->order);
    for (auto& c : n->children()) collectOrders(c.get(), out);
}
} // namespace

void customerHandler::describe(Fields& f) {
    f.node("custImg", custImg);
    f.node("cart", cart);
    f.node("dummyHand", dummyHand);
    f.node("cloud", cloud);
    f.node("cartFill", cartFill);
    f.node("bag", bag, false);
    f.number("custInitialLayer", custInitialLayer);
    f.text("healthBarTemplate", healthBarTemplate);
    f.requirePath("./healthBar_pos");
    f.requirePrefab(healthBarTemplate);
}

// The original draw orders are taken here, before begin() applies the first layers. A missing
// walker is only logged, so later uses of WPMC and WPHC test for null.
void customerHandler::awake() {
    WPMC = get<waypointMoverCustomer>();
    WPHC = get<wayPointHolderCustomer>();
    if (!WPMC || !WPHC) logWarn("customerHandler: " + node()->path() + " needs a waypointMoverCustomer and a wayPointHolderCustomer");
    ownOrders_.clear();
    collectOrders(node(), ownOrders_);
}

Market_DataHandler* customerHandler::data() const { return findMarketData(engine()); }

// Resets the visit, builds the whole route and only then asks for the first walk, because
// checkForNext_counter() needs a complete list. Without a baskets counter the route starts at the
// first requested item.
void customerHandler::begin() {
    countersDetail* baskets = countersDetail::find(engine(), countersDetail::kBaskets);
    selectedCountersList.clear();
    if (baskets) selectedCountersList.push_back(baskets);
    currentCounter = baskets;
    iswaiting = false;
    requestedItemNo = 0;
    currentHoldItemNo.clear();
    currentBill = 0;
    currentTime = kStartPatience;
    isEntering = true;
    isOrderCompleted = false;
    once = false;
    isMineBasketDropped = false;
    band_ = highestBand_ = 0;
    bandHeartName_.clear();
    for (Node* n : {cart, dummyHand, cloud, cartFill, bag})
        if (n) n->setActive(false);

    // The health bar is created after awake() collected the orders, so its pictures are added
    // here; otherwise they would keep their own order while the customer changes layers.
    Node* at = scenePart(node(), "healthBar_pos");
    HealthBar = at ? engine().instantiatePrefab(healthBarTemplate, at) : nullptr;
    if (HealthBar) {
        HealthBar->name = "HealthBar";
        HealthBar->setActive(false);
        collectOrders(HealthBar, ownOrders_);
    }
    checkCustomerRequests();
    // The reception and a second visit to the baskets counter close the route. A customer wanting
    // items 3 and 7 visits 18, 3, 7, 16 and 18.
    for (int n : {countersDetail::kReception, countersDetail::kBaskets})
        if (countersDetail* c = countersDetail::find(engine(), n)) selectedCountersList.push_back(c);
    applyLayer();
    if (WPHC) WPHC->checkForNext_counter();
}

// Takes items from the front of the plan but avoids the same item twice in a row by rotating
// repeats to the back. Plan 3, 3, 5 with three orders gives 3, 5, 3. Both removal and rotation
// change the caller's plan, so the next customer goes on from what is left.
std::vector<int> customerHandler::chooseItems(std::vector<int>& plan, int orders) {
    std::vector<int> taken;
    int previous = 0;
    for (int o = 0; o < orders; ++o) {
        // A dry plan ends the choosing: the customer shops for what it has chosen.
        if (plan.empty()) break;
        const bool anotherItem = std::any_of(plan.begin(), plan.end(), [&](int i) { return i != previous; });
        // Rotating only when a different item exists keeps the loop finite; a plan of 3, 3 after a
        // 3 would otherwise turn forever.
        if (anotherItem)
            while (plan.front() == previous) std::rotate(plan.begin(), plan.begin() + 1, plan.end());
        previous = plan.front();
        plan.erase(plan.begin());
        taken.push_back(previous);
    }
    return taken;
}

// Uses up the front entry of the order counts, so the next customer gets the following one. With
// the list empty the count is 0. In the tutorial the rules name the counters and the item plan
// stays untouched.
void customerHandler::checkCustomerRequests() {
    Market_DataHandler* mdh = data();
    int orders = 0;
    if (mdh && !mdh->custOrderNO.empty()) {
        orders = mdh->custOrderNO.front();
        mdh->custOrderNO.erase(mdh->custOrderNO.begin());
    }
    requestedItemNo = orders;
    if (MarketTutorialRules::runs()) {
        for (int n : MarketTutorialRules::requestedCounters(orders))
            if (countersDetail* c = countersDetail::find(engine(), n)) selectedCountersList.push_back(c);
        requestedItemNo = 0;
        return;
    }
    if (!mdh) return;
    const std::vector<int> items = chooseItems(mdh->allLevelItem_list, orders);
    // Keeps the number of orders the plan could not serve: 3 orders with 2 items left in the plan
    // give 1.
    requestedItemNo = orders - int(items.size());
    if (requestedItemNo > 0)
        logInfo(node()->name + ": the item plan ran dry; it shops for " + std::to_string(items.size()) + " of " +
                std::to_string(orders) + " orders");
    // An item whose counter is not found or not on the floor has already left the plan; the
    // customer just does not visit it.
    for (int item : items)
        if (countersDetail* c = countersDetail::find(engine(), item); c && c->isOnFloor()) selectedCountersList.push_back(c);
}

// Patience

int customerHandler::heartOf(float patience) {
    // Limits are inclusive, so patience 1.0 is still heart 3. The last limit is not tested:
    // whatever exceeds 1.33 belongs to heart 5.
    for (int h = 0; h < kHearts - 1; ++h)
        if (patience <= kBandTop[h]) return h + 1;
    return kHearts;
}

// Clamping keeps the index inside the table for a heart outside 1 to 5.
float customerHandler::heartStart(int heart) { return kBandStart[std::clamp(heart, 1, kHearts) - 1]; }

int customerHandler::patienceBonus(float patience) {
    if (patience >= 0.75f) return 3;
    if (patience >= 0.25f) return 1;
    return 0;
}

// The rise of 0.1 is capped at the maximum: 1.5 becomes 1.6, while 1.58 becomes 1.65 and not 1.68.
float customerHandler::patienceAfterItem(float patience) {
    return patience < 1.6f ? std::min(kMaxPatience, patience + 0.1f) : kMaxPatience;
}

// Patience falls by dt / 36 per tick, so the starting 1.0 lasts 36 seconds of waiting. When the
// level is over nothing drains, but a waiting customer gives up at once. The once flag stops a
// customer that waits again on its way out from giving up a second time.
void customerHandler::update(float dt) {
    const auto& level = MarketLevelState::current();
    if (!iswaiting || level.isStopEverything || !MarketTutorialRules::patienceDrops()) return;
    if (currentTime > 0 && !level.isLevelOver) {
        currentTime -= dt / kPatienceSeconds;
        refreshHearts();
    }
    if ((currentTime <= 0 || level.isLevelOver) && !once) giveUp();
}

void customerHandler::startWaiting() {
    iswaiting = true;
    showHearts(true);
}

void customerHandler::stopWaiting() {
    iswaiting = false;
    showHearts(false);
}

// Showing the bar forces a redraw of the hearts and a pulse of the current one, even when the band
// is unchanged.
void customerHandler::showHearts(bool shown) {
    if (!HealthBar) return;
    HealthBar->setActive(shown);
    if (shown) refreshHearts(true);
}

// Other hearts are touched only when the band changes or on force; the current heart's fill is set
// on each call. Hearts 4 and 5 appear once patience has reached them and then stay visible,
// emptied, because highestBand_ keeps the peak.
void customerHandler::refreshHearts(bool force) {
    if (!HealthBar) return;
    // The last tick can take patience below 0; it is treated as 0 here and counts as heart 1.
    const int band = heartOf(std::max(0.f, currentTime));
    highestBand_ = std::max(highestBand_, band);
    if (band != band_ || force) {
        band_ = band;
        for (int h = 1; h <= kHearts; ++h) {
            Node* heart = HealthBar->findChild("heart" + std::to_string(h));
            if (!heart) continue;
            heart->setActive(h <= 3 || h <= highestBand_);
            if (h < band) heart->setFill(1.f);
            if (h > band) heart->setFill(0.f);
        }
        bandHeartName_ = "heart" + std::to_string(band);
        if (Node* current = HealthBar->findChild(bandHeartName_)) playNodeAnimation(engine(), current, "heartPulse");
    }
    requiredFill = std::clamp(3.f * (currentTime - heartStart(band)), 0.f, 1.f);
    if (bandHeartName_.empty()) bandHeartName_ = "heart" + std::to_string(band);
    if (Node* current = HealthBar->findChild(bandHeartName_)) current->setFill(requiredFill);
}

// At the counters

void customerHandler::takeUnit(countersDetail* at) {
    // Moves one unit from the counter to the customer. The item is remembered in
    // currentHoldItemNo, since giving up later needs to know what goes into the dropped basket or
    // back to the store.
    const int item = at->itemNo();
    at->resetCounterItems(1, 0);
    // The unit leaves the stock and counts as sold in one save.
    withinOperation(engine(), [&] {
        changeSavedStock(engine(), item, -1);
        addToKey(engine(), keys::sellInMarket_achievement, 1);
    });
    // The bonus uses the patience from before this item raises it. At 0.7 the unit earns 1 extra
    // coin; patience then becomes 0.8, so the next unit taken at once would earn 3.
    if (item >= 1 && item <= countersDetail::kItemCounters)
        currentBill += countersDetail::unitPrice(item, at->isGrassOn) + patienceBonus(currentTime);
    if (cartFill) cartFill->setActive(true);
    currentTime = patienceAfterItem(currentTime);
    currentHoldItemNo.push_back(item);
    refreshHearts();
}

// The level totals are raised before customerPaid() redraws the labels from them. The reception is
// fetched before leaving, because leaving removes it from the route.
void customerHandler::payAtReception() {
    auto& level = MarketLevelState::current();
    withinOperation(engine(), [&] {
        addToKey(engine(), keys::Total_cash, currentBill);
        addToKey(engine(), keys::serveCustomerMarket_achievement, 1);
    });
    level.levelCurrentEarnings += currentBill;
    level.currentServeCustomer += 1;
    if (auto* mgh = market_GameplayHandling::instance) mgh->customerPaid();
    currentBill = 0;
    isOrderCompleted = true;
    countersDetail* reception = firstCounter();
    leaveCounterAndWalkOn(reception);
    MarketTutorialRules::customerPaid(engine());
    // Checked after this customer has left the queue, so the player's handler is called only when
    // nobody else is waiting to pay.
    if (reception && reception->waitingCustomerList.empty())
        if (PlayerHandler* ph = PlayerHandler::instance) ph->OnClick_counter();
}

// Clearing isEntering is what makes holdsBasket() true. The number of ready baskets stops at 0.
void customerHandler::takeBasket(countersDetail* baskets) {
    isEntering = false;
    if (PlayerHandler* ph = PlayerHandler::instance) ph->resetBasketCounter(false, true, false);
    baskets->CurrentQuantity = std::max(0, baskets->CurrentQuantity - 1);
    if (cart) cart->setActive(true);
    if (dummyHand) dummyHand->setActive(true);
}

// A customer who paid keeps its hand and gets the bag; one who did not loses the hand too. Unlike
// leaveCounterAndWalkOn(), this takes the counter off the route without starting the next walk.
void customerHandler::returnBasket(countersDetail* baskets) {
    if (PlayerHandler* ph = PlayerHandler::instance) ph->resetBasketCounter(false, false, true);
    if (cart) cart->setActive(false);
    if (cartFill) cartFill->setActive(false);
    if (isOrderCompleted) {
        if (bag) bag->setActive(true);
    } else if (dummyHand) {
        dummyHand->setActive(false);
    }
    if (baskets) baskets->customerLeaves(this);
    if (!selectedCountersList.empty() && selectedCountersList.front() == baskets)
        selectedCountersList.erase(selectedCountersList.begin());
}

// Leaves the queue first so the others can close up, then removes the counter if it is the front
// of the route. With no counter left the customer is removed from the scene; a null counter skips
// only the queue step.
void customerHandler::leaveCounterAndWalkOn(countersDetail* at) {
    if (at) at->customerLeaves(this);
    if (!selectedCountersList.empty() && selectedCountersList.front() == at) selectedCountersList.erase(selectedCountersList.begin());
    if (WPMC) WPMC->stop();
    if (selectedCountersList.empty()) {
        removeSoon();
        return;
    }
    countersDetail* next = selectedCountersList.front();
    showRequest(next);
    if (WPHC) WPHC->CheckPathForDestinationCounter_New(at, next);
}

// The second firstCounter() is read after the route has advanced, so the tutorial gets the new
// target, or null at the end of the route.
void customerHandler::moveOnToNextCounter() {
    countersDetail* at = firstCounter();
    leaveCounterAndWalkOn(at);
    MarketTutorialRules::customerMovesOn(engine(), firstCounter());
}

// Items show their picture and the reception a coin; for other counters the bubble stays up with
// its picture hidden.
void customerHandler::showRequest(countersDetail* next) {
    if (!cloud || !next) return;
    cloud->setActive(true);
    Node* img = cloud->findChild("img");
    if (!img || !img->sprite) return;
    Market_DataHandler* mdh = data();
    if (next->isItemCounter() && mdh) {
        img->sprite->id = mdh->requestingItemImg(next->itemNo());
        img->setActive(true);
    } else if (next->counterNo == countersDetail::kReception) {
        img->sprite->id = "coin";
        img->setActive(true);
    } else {
        img->setActive(false);
    }
}

// Sets once before anything else, so the walk that follows cannot trigger it again. At an item
// counter the basket stays behind with its items and the customer heads for the exit.
void customerHandler::giveUp() {
    once = true;
    stopWaiting();
    if (selectedCountersList.empty()) return;
    countersDetail* at = selectedCountersList.front();
    if (at->counterNo == countersDetail::kReception) {
        // Walks out without paying; the basket goes back on the way (dropBasket).
        leaveCounterAndWalkOn(at);
        return;
    }
    if (Node* place = at->basketPlace()) {
        if (!isMineBasketDropped) {
            isMineBasketDropped = true;
            if (place->activeSelf()) {
                // Another basket already lies here, so one hidden extra picture is turned on. The
                // items still join the same dropped basket.
                for (auto& extra : place->children())
                    if (extra->sprite && !extra->activeSelf()) {
                        extra->setActive(true);
                        break;
                    }
            } else {
                place->setActive(true);
            }
        }
        if (auto* basket = place->get<dropedBasketHandling>())
            for (int item : currentHoldItemNo) basket->addItem(item);
        currentHoldItemNo.clear();
        if (cart) cart->setActive(false);
        if (cartFill) cartFill->setActive(false);
        if (dummyHand) dummyHand->setActive(false);
    }
    // Without a basket place (the baskets counter, where it never got one) it simply leaves.
    at->customerLeaves(this);
    selectedCountersList.clear();
    countersDetail* exit = countersDetail::find(engine(), countersDetail::kExit);
    if (WPMC) WPMC->stop();
    if (exit) {
        selectedCountersList.push_back(exit);
        if (cloud) cloud->setActive(false);
        if (WPHC) WPHC->CheckPathForDestinationCounter_New(at, exit);
    } else {
        removeSoon();
    }
    // Asks for a replacement as soon as the customer turns to leave. The reception case returned
    // earlier; there returnBasketOnTheWayOut() asks once the basket is back.
    if (CustomerGeneration::instance) CustomerGeneration::instance->generateNewCustomer();
}

void customerHandler::returnBasketOnTheWayOut() {
    countersDetail* baskets = firstCounter();
    const bool unpaidWithItems = !isOrderCompleted && !currentHoldItemNo.empty();
    returnBasket(baskets);
    if (unpaidWithItems) returnHeldItemsToStore();
    if (selectedCountersList.empty() && CustomerGeneration::instance) CustomerGeneration::instance->generateNewCustomer();
}

// Undoes the sales of an unpaid customer: holding 2, 2 and 5 gives two units at index 1 and one at
// index 4, and takes 3 off the saved sales count.
void customerHandler::returnHeldItemsToStore() {
    std::vector<int> counts(size_t(MarketLevelState::kItems), 0);
    for (int item : currentHoldItemNo)
        if (item >= 1 && item <= MarketLevelState::kItems) {
            ++counts[size_t(item - 1)];
            addToKey(engine(), keys::sellInMarket_achievement, -1);
        }
    currentHoldItemNo.clear();
    Market_DataHandler* mdh = data();
    returnUnitsToStore(engine(), counts, mdh ? mdh->AfterDropingBasket : nullptr, node()->worldPosition());
}

// The delayed destroy lets the calling code finish on a live customer, and removing_ keeps a
// second call from scheduling another.
void customerHandler::removeSoon() {
    if (removing_) return;
    removing_ = true;
    invoke("remove", float(kRemoveDelay), [this] { engine().destroy(node()); });
}

// Counters hold plain pointers to their customers, so this one has to leave any queue it is still
// in before it is gone.
void customerHandler::onDestroy() {
    if (PlayerHandler* ph = PlayerHandler::instance)
        for (countersDetail* c : ph->AllCounter)
            if (c->isQueued(this)) c->customerLeaves(this);
}

// Look

void customerHandler::setWalkLayer(int layer) {
    walkLayer_ = layer;
    applyLayer();
}

void customerHandler::setQueueLayer(int layer) {
    queueLayer_ = layer;
    applyLayer();
}

// Adds the layers to each picture's original order, not its current one, so repeated changes do
// not pile up: own 2, initial 10, walk 100 and queue 5 give 117.
void customerHandler::applyLayer() {
    for (auto& [n, own] : ownOrders_) n->order = own + custInitialLayer + walkLayer_ + queueLayer_;
}

// The sign of the x scale mirrors the picture, and abs keeps its size however often it turns.
// Other codes leave the last direction standing.
void customerHandler::face(int code) {
    facing_ = code;
    if (!custImg) return;
    if (code == Facing::kRightDown || code == Facing::kRightUp) custImg->transform.scale.x = -std::abs(custImg->transform.scale.x);
    else if (code == Facing::kLeftUp || code == Facing::kLeftDown) custImg->transform.scale.x = std::abs(custImg->transform.scale.x);
}

} // namespace qm
