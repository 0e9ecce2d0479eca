#include "app/MarketAutopilot.h"

#include <algorithm>

#include "app/TapInput.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "market/CustomerGeneration.h"
#include "market/MarketLevelState.h"
#include "market/MarketStock.h"
#include "market/MarketTutorialRules.h"
#include "market/Market_DataHandler.h"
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
    if (!pace_.due(engine_.realTime())) return;
    pace_.looked(engine_.realTime(), act());
}

bool MarketAutopilot::tap(Node* n, const char* why) { return botTap(engine_, n, why, taps_, last_); }

countersDetail* MarketAutopilot::counter(int n) const {
    return n >= 1 && size_t(n) < counters_.size() ? counters_[size_t(n)] : nullptr;
}

// The floor's counters by number, from the player's list: no path lookups on every look.
void MarketAutopilot::findCounters() {
    counters_.fill(nullptr);
    if (PlayerHandler* player = PlayerHandler::instance)
        for (countersDetail* c : player->AllCounter)
            if (c && c->counterNo >= 1 && size_t(c->counterNo) < counters_.size()) counters_[size_t(c->counterNo)] = c;
}

bool MarketAutopilot::usable(const countersDetail* c) const { return c && c->node()->activeInHierarchy(); }

bool MarketAutopilot::act() {
    auto* game = market_GameplayHandling::instance;
    if (!game) return false;
    if (MarketLevelState::current().isLevelOver) return goesOn_ && leaveLevel();
    findCounters();
    if (handlePrompts()) return true;
    if (game->MarketStore_panel && game->MarketStore_panel->activeInHierarchy())
        return loadCart(game->MarketStore_panel);
    return chooseCounter();
}

// Hints, the target prompt, pause and the stock view: whatever stands between the player and
// the floor is closed the way a player closes it.
bool MarketAutopilot::handlePrompts() {
    auto* game = market_GameplayHandling::instance;
    for (const char* op : {MarketTutorialRules::kNextOp, MarketTutorialRules::kCloseOp})
        if (Node* b = findButton(game->tutorial_panel, op)) return tap(b, "hint");
    if (game->target_panel && game->target_panel->activeInHierarchy())
        if (Node* b = findButton(game->target_panel, "targetBtn")) return tap(b, "target");
    if (game->pause_Panel && game->pause_Panel->activeInHierarchy())
        if (Node* b = findButton(game->pause_Panel, "resume_btn")) return tap(b, "resume");
    if (game->MarketStoreBtn_panel && game->MarketStoreBtn_panel->activeInHierarchy())
        if (Node* b = findButton(game->MarketStoreBtn_panel, "cross_marketStore")) return tap(b, "stock view");
    return false;
}

// The level's panel: on to the next level after a win; after a loss back to the farm, where
// the goods that ran short grow.
bool MarketAutopilot::leaveLevel() {
    Node* panel = market_GameplayHandling::instance->LevelOverPanel;
    if (!panel || !panel->activeInHierarchy()) return false;
    if (Node* b = findButton(panel->find("prompt/level_win"), "next_btn")) return tap(b, "next level");
    if (Node* b = findButton(panel->find("prompt/level_fail"), "home_btn")) return tap(b, "farm");
    return false;
}

MarketAutopilot::Wants MarketAutopilot::wants() const {
    Wants w;
    for (auto* v : {&w.waiting, &w.floor, &w.need, &w.fill}) v->assign(cartHandling::kItems, 0);
    // What the customers in the market will still take, counter by counter.
    if (CustomerGeneration* gen = CustomerGeneration::instance) {
        Node* root = gen->customersRoot ? gen->customersRoot : gen->node();
        for (auto& child : root->children())
            if (auto* c = child->get<customerHandler>(); c && !c->once && !c->isOrderCompleted)
                for (countersDetail* k : c->selectedCountersList)
                    if (k && k->isItemCounter()) ++w.floor[size_t(k->itemNo() - 1)];
    }
    // And what the next customers will ask, from the front of the level's plan.
    std::vector<int> ahead(cartHandling::kItems, 0);
    Market_DataHandler* mdh = findMarketData(engine_);
    if (mdh) {
        const auto& plan = mdh->allLevelItem_list;
        for (size_t i = 0; i < std::min(plan.size(), kPlanAhead); ++i)
            if (plan[i] >= 1 && plan[i] <= cartHandling::kItems) ++ahead[size_t(plan[i] - 1)];
    }
    for (int n = 1; n <= countersDetail::kItemCounters; ++n) {
        countersDetail* c = counter(n);
        if (!usable(c)) continue;
        const size_t i = size_t(n - 1);
        if (c->CurrentQuantity == 0) w.waiting[i] = int(c->waitingCustomerList.size());
        w.need[i] = std::max(0, w.floor[i] + ahead[i] - c->CurrentQuantity);
        const bool asked = w.floor[i] > 0 || ahead[i] > 0 || (mdh && mdh->countersItemRequestNo[i] > 0);
        w.fill[i] = std::max(w.need[i], asked ? c->MaxQuantity - c->CurrentQuantity : 0);
    }
    return w;
}

// The item to load next: customers waiting at an empty counter, then what the customers in the
// market and the next ones will take, then shelves the level uses; 0 when nothing more is wanted.
int MarketAutopilot::nextLoad(const Wants& w, const cartHandling& cart) const {
    const auto& stock = MarketLevelState::current().MarketStoreItemsCount_temp;
    for (const std::vector<int>* tier : {&w.waiting, &w.need, &w.fill}) {
        int best = 0, bestGap = 0;
        for (int n = 1; n <= cartHandling::kItems; ++n) {
            const int gap = (*tier)[size_t(n - 1)] - cart.countOf(n);
            if (gap > bestGap && stock[size_t(n - 1)] > 0) {
                best = n;
                bestGap = gap;
            }
        }
        if (best) return best;
    }
    return 0;
}

bool MarketAutopilot::loadCart(Node* panel) {
    auto* player = PlayerHandler::instance;
    cartHandling* cart = player ? player->CH : nullptr;
    if (cart && !cart->isFull())
        if (int item = nextLoad(wants(), *cart)) {
            Node* b = findButton(panel, "addItemToCart",
                                 [&](Node* n) { return market_GameplayHandling::itemNumberOf(n) == item; });
            if (b) return tap(b, "load");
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
    if (!level.isCountersClickAble) {
        countersDetail* highlighted = MarketTutorialRules::highlighted();
        return highlighted && tapCounter(highlighted, "highlighted");
    }
    // While the grass machine runs, taps would only queue behind it.
    if (player->isDropingGrass) return false;
    const bool idle = player->selectedCountersList.empty();

    cartHandling* cart = player->CH;
    countersDetail* reception = counter(countersDetail::kReception);
    countersDetail* store = counter(countersDetail::kStore);
    countersDetail* baskets = counter(countersDetail::kBaskets);
    countersDetail* station = counter(countersDetail::kStation);
    const auto& stock = level.MarketStoreItemsCount_temp;

    // Customers pay while the cart stands at the checkout; once there, just wait.
    if (usable(reception) && !reception->waitingCustomerList.empty()) {
        if (idle && player->standsAt(reception)) return false;
        if (tapCounter(reception, "serve")) return true;
    }
    for (int n = 1; n <= countersDetail::kItemCounters + 2; ++n)
        if (countersDetail* c = counter(n); usable(c) && c->showsDroppedBasket() && tapCounter(c, "dropped basket")) return true;
    if (usable(baskets) && baskets->CurrentQuantity == 0 && shownChildren(baskets->node()->findChild("upgrade1_exit")) > 0 &&
        tapCounter(baskets, "baskets"))
        return true;

    const Wants w = wants();
    // A sale on grass pays a fifth: cut it before customers buy there.
    for (int n = 1; n <= countersDetail::kItemCounters; ++n)
        if (countersDetail* c = counter(n); usable(c) && c->isGrassOn && w.floor[size_t(n - 1)] > 0 && tapCounter(station, "cut grass"))
            return true;

    // Counters the cart can fill, those with customers waiting first; several queue up.
    countersDetail* best = nullptr;
    int bestScore = -1;
    for (int n = 1; n <= countersDetail::kItemCounters && cart; ++n) {
        countersDetail* c = counter(n);
        if (!usable(c) || player->isQueued(c) || cart->countOf(n) <= 0 || c->CurrentQuantity >= c->MaxQuantity) continue;
        const size_t i = size_t(n - 1);
        const int score = w.waiting[i] > 0 ? 3 : !c->waitingCustomerList.empty() ? 2 : w.need[i] > 0 ? 1 : 0;
        if (score == 0 && !idle) continue;  // topping up can wait for a free cart
        if (score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    if (best) return tapCounter(best, bestScore >= 2 ? "refill" : "top up");

    // The store, for what the cart cannot cover: at once for customers waiting at an empty
    // counter, after the queued counters for what the customers in the market and the next ones ask.
    bool urgent = false, needed = false;
    for (int n = 1; n <= countersDetail::kItemCounters && cart; ++n) {
        const size_t i = size_t(n - 1);
        if (stock[i] <= 0) continue;
        urgent = urgent || w.waiting[i] > cart->countOf(n);
        needed = needed || w.need[i] > cart->countOf(n);
    }
    if (cart && !cart->isFull() && (urgent || (needed && (idle || cart->currentCartItemValue == 0))))
        if (tapCounter(store, urgent ? "restock" : "stock up")) return true;

    if (!idle) return false;  // let the cart finish its round
    // Grass elsewhere lowers prices too: cut it when nothing else waits.
    for (auto* c : player->AllCounter)
        if (usable(c) && c->isGrassOn && c != station) return tapCounter(station, "cut grass");
    // An empty cart and shelves the level uses to fill: go to the store.
    if (cart && cart->currentCartItemValue == 0 && nextLoad(w, *cart)) return tapCounter(store, "stock up");
    return false;
}

} // namespace qm
