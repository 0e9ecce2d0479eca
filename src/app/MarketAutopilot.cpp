#include "app/MarketAutopilot.h"

#include <algorithm>

#include "app/TapInput.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "market/MarketLevelState.h"
#include "market/PlayerHandler.h"
#include "market/cartHandling.h"
#include "market/countersDetail.h"
#include "market/customerHandler.h"
#include "market/market_GameplayHandling.h"

namespace qm {

namespace {

// The first shown, tappable button below root whose operation is op (and that passes keep).
template <class Keep> Node* findButton(Node* root, const std::string& op, Keep keep) {
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (root->button && root->button->op == op && root->button->interactable && keep(root)) return root;
    for (auto& c : root->children())
        if (Node* n = findButton(c.get(), op, keep)) return n;
    return nullptr;
}
Node* findButton(Node* root, const std::string& op) {
    return findButton(root, op, [](Node*) { return true; });
}

int shownChildren(const Node* n) {
    if (!n) return 0;
    int k = 0;
    for (auto& c : n->children())
        if (c->activeSelf()) ++k;
    return k;
}

} // namespace

void MarketAutopilot::step() {
    if (engine_.realTime() < nextAt_) return;
    if (act()) nextAt_ = engine_.realTime() + kTapGap;
}

bool MarketAutopilot::tap(Node* n, const char* why) {
    std::string reason;
    if (!n || !tapNode(engine_, n, &reason)) return false;
    ++taps_;
    last_ = std::string(why) + ": " + n->path();
    return true;
}

countersDetail* MarketAutopilot::counter(int n) const {
    Node* node = engine_.find("Counters/counter" + std::to_string(n));
    return node ? node->get<countersDetail>() : nullptr;
}

bool MarketAutopilot::usable(const countersDetail* c) const { return c && c->node()->activeInHierarchy(); }

bool MarketAutopilot::act() {
    auto* game = market_GameplayHandling::instance;
    if (!game || MarketLevelState::current().isLevelOver) return false;
    if (handlePrompts()) return true;
    if (game->MarketStore_panel && game->MarketStore_panel->activeInHierarchy())
        return loadCart(game->MarketStore_panel);
    return chooseCounter();
}

// Hints, the target prompt, pause and the stock view: whatever stands between the player and
// the floor is closed the way a player closes it.
bool MarketAutopilot::handlePrompts() {
    auto* game = market_GameplayHandling::instance;
    for (const char* op : {"tut_Btn", "tut_Btn2"})
        if (Node* b = findButton(game->tutorial_panel, op)) return tap(b, "hint");
    if (game->target_panel && game->target_panel->activeInHierarchy())
        if (Node* b = findButton(game->target_panel, "targetBtn")) return tap(b, "target");
    if (game->pause_Panel && game->pause_Panel->activeInHierarchy())
        if (Node* b = findButton(game->pause_Panel, "resume_btn")) return tap(b, "resume");
    if (game->MarketStoreBtn_panel && game->MarketStoreBtn_panel->activeInHierarchy())
        if (Node* b = findButton(game->MarketStoreBtn_panel, "cross_marketStore")) return tap(b, "stock view");
    return false;
}

std::vector<int> MarketAutopilot::wantedUnits() const {
    std::vector<int> want(cartHandling::kItems, 0);
    for (int n = 1; n <= countersDetail::kItemCounters; ++n) {
        countersDetail* c = counter(n);
        if (!usable(c)) continue;
        int gap = c->MaxQuantity - c->CurrentQuantity;
        // Customers queueing at an empty counter come first: one unit each.
        int waiting = int(c->waitingCustomerList.size());
        want[size_t(n - 1)] = std::max(gap, waiting);
    }
    return want;
}

bool MarketAutopilot::loadCart(Node* panel) {
    auto* player = PlayerHandler::instance;
    cartHandling* cart = player ? player->CH : nullptr;
    const auto& stock = MarketLevelState::current().MarketStoreItemsCount_temp;
    if (cart && !cart->isFull()) {
        std::vector<int> want = wantedUnits();
        // Items customers wait for first, then the emptiest shelves.
        std::vector<int> order;
        for (int i = 1; i <= cartHandling::kItems; ++i) order.push_back(i);
        auto waitingAt = [&](int item) {
            countersDetail* c = counter(item);
            return usable(c) && c->CurrentQuantity == 0 ? int(c->waitingCustomerList.size()) : 0;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (waitingAt(a) != waitingAt(b)) return waitingAt(a) > waitingAt(b);
            return want[size_t(a - 1)] - cart->countOf(a) > want[size_t(b - 1)] - cart->countOf(b);
        });
        for (int item : order) {
            if (want[size_t(item - 1)] - cart->countOf(item) <= 0 || stock[size_t(item - 1)] <= 0) continue;
            Node* b = findButton(panel, "addItemToCart",
                                 [&](Node* n) { return market_GameplayHandling::itemNumberOf(n) == item; });
            if (b) return tap(b, "load");
        }
    }
    if (Node* close = findButton(panel, "cross_Prompt")) return tap(close, "leave store");
    return false;
}

bool MarketAutopilot::chooseCounter() {
    auto* player = PlayerHandler::instance;
    auto& level = MarketLevelState::current();
    if (!player) return false;
    auto tapCounter = [&](countersDetail* c, const char* why) {
        if (!usable(c) || player->isQueued(c)) return false;
        return tap(c->node(), why);
    };
    // The tutorial lets one counter be tapped at a time.
    if (!level.isCountersClickAble) return level.tutorialCounter && tapCounter(level.tutorialCounter, "highlighted");
    if (!player->selectedCountersList.empty()) return false;  // let the cart finish its round

    cartHandling* cart = player->CH;
    countersDetail* reception = counter(countersDetail::kReception);
    countersDetail* store = counter(countersDetail::kStore);
    countersDetail* baskets = counter(countersDetail::kBaskets);
    const auto& stock = level.MarketStoreItemsCount_temp;

    // Customers pay while the cart stands at the checkout; once there, just wait.
    if (usable(reception) && !reception->waitingCustomerList.empty()) {
        if (player->standsAt(reception)) return false;
        return tapCounter(reception, "serve");
    }
    for (int n = 1; n <= countersDetail::kItemCounters + 2; ++n)
        if (countersDetail* c = counter(n); usable(c) && c->showsDroppedBasket()) return tapCounter(c, "dropped basket");
    if (usable(baskets) && baskets->CurrentQuantity == 0 && shownChildren(baskets->node()->findChild("upgrade1_exit")) > 0)
        return tapCounter(baskets, "baskets");

    // Empty counters with customers waiting: fill from the cart, else fetch from the store.
    bool needStore = false;
    for (int n = 1; n <= countersDetail::kItemCounters; ++n) {
        countersDetail* c = counter(n);
        if (!usable(c) || c->waitingCustomerList.empty() || c->CurrentQuantity > 0) continue;
        if (cart && cart->countOf(n) > 0) return tapCounter(c, "refill");
        if (stock[size_t(n - 1)] > 0) needStore = true;
    }
    if (needStore) return tapCounter(store, "restock");

    // Top up low shelves with what the cart carries.
    for (int n = 1; n <= countersDetail::kItemCounters; ++n) {
        countersDetail* c = counter(n);
        if (usable(c) && cart && cart->countOf(n) > 0 && c->CurrentQuantity < c->MaxQuantity) return tapCounter(c, "top up");
    }
    // Grass lowers prices: cut it when nothing is waiting.
    countersDetail* station = counter(countersDetail::kStation);
    for (auto* c : player->AllCounter)
        if (usable(c) && c->isGrassOn && c != station) return tapCounter(station, "cut grass");
    // An empty cart and shelves to fill: go to the store.
    if (cart && cart->currentCartItemValue == 0) {
        auto want = wantedUnits();
        for (int n = 1; n <= countersDetail::kItemCounters; ++n)
            if (want[size_t(n - 1)] > 0 && stock[size_t(n - 1)] > 0) return tapCounter(store, "stock up");
    }
    return false;
}

} // namespace qm
