/*
 * Steers the guided market level by switching hint cards and choosing the one counter that may be
 * tapped. levelOpens() decides whether the tutorial runs; after that the question methods tell the
 * floor what it may do, and the event methods hide the finished hint, show the following one and
 * move the highlight. No progress is kept here: the highlight and the store visit count live in
 * MarketLevelState, the once-only marks in AlStateKey. storeOpened() has to come before the other
 * store calls, since they go by the visit count it raises.
 */
#include "market/MarketTutorialRules.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "market/CustomerGeneration.h"
#include "market/MarketLevelState.h"
#include "market/Market_DataHandler.h"
#include "market/cartHandling.h"
#include "market/countersDetail.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/ItemStock.h"
#include "state/SavedState.h"
#include "state/StateKeys.h"

namespace qm {

namespace {

constexpr const char* kPanel = "UI Root/tutorial_panel/";
// From "Tut7" on, a hint's next button also hides the hint before it.
constexpr size_t kFirstPairedHint = 7;
constexpr int kCustomersAtOnce = 1;

MarketLevelState& level() { return MarketLevelState::current(); }

// A hint's buttons sit on its card, so the hint is the button's grandparent; its place in the
// order, or -1 for a button that is not on a hint.
int hintIndexOf(const Node* button) {
    // The lookup compares names only, so a card in the scene must carry exactly the name listed in
    // hints().
    const Node* hint = button && button->parent() ? button->parent()->parent() : nullptr;
    if (!hint) return -1;
    const auto& hints = MarketTutorialRules::hints();
    auto it = std::find(hints.begin(), hints.end(), hint->name);
    return it == hints.end() ? -1 : int(it - hints.begin());
}

std::string nameOf(const Node* n) { return n ? n->path() : std::string("a button"); }

// There is room for one highlight, so setting a new one withdraws the tap permission from the
// counter before it.
void highlight(Engine& engine, int counterNo) { level().tutorialCounter = countersDetail::find(engine, counterNo); }

// The player learns the floor from hints that stop the game until closed.
void pauseForHint(Engine& engine, const char* hint) {
    // The matching resume is in closeButton(), so a hint shown this way needs a button with the
    // close op.
    MarketTutorialRules::showHint(engine, hint, true);
    level().pause(engine);
}

// A hint shown once a run: `flag` is the run's memory of it.
bool firstTime(int AlStateKey::*flag) {
    // Asking uses the mark up: 1 means still due and becomes 0 on the first yes. Callers therefore
    // test their other conditions first, or the hint would be spent without being seen. Without an
    // AlStateKey the answer is no.
    AlStateKey* keys = AlStateKey::instance;
    if (!keys || keys->*flag != 1) return false;
    keys->*flag = 0;
    return true;
}

} // namespace

const std::vector<std::string>& MarketTutorialRules::hints() {
    // nextButton() walks this list by position, so the order is the order of play. "Tut6_2" takes
    // index 6, which puts "Tut7" at index 7, the value of kFirstPairedHint; an entry added before
    // it means changing that constant too.
    static const std::vector<std::string> hints = {"Tut1", "Tut2",  "Tut3",  "Tut4",  "Tut5",  "Tut6",  "Tut6_2", "Tut7",
                                                   "Tut8", "Tut9", "Tut10", "Tut11", "Tut12", "Tut13", "Tut14"};
    return hints;
}

const std::vector<std::string>& MarketTutorialRules::sceneParts() {
    // Built once from a copy of hints(), so that list stays free of the three parts. itemLoaded()
    // switches these parts separately from their card.
    static const std::vector<std::string> parts = [] {
        std::vector<std::string> all = hints();
        for (const char* part : {"Tut13/Tut/blackScreen", "Tut13/Arrow", "Tut13/Arrow2"}) all.emplace_back(part);
        return all;
    }();
    return parts;
}

void MarketTutorialRules::showHint(Engine& engine, const std::string& name, bool shown) {
    Node* n = engine.find(kPanel + name);
    if (!n) {
        warnOnce("the market tutorial has no hint " + name);
        return;
    }
    n->setActive(shown);
}

// Questions

bool MarketTutorialRules::runs() { return level().isTutorial; }

bool MarketTutorialRules::tappable(const countersDetail* counter) {
    return level().isCountersClickAble || level().tutorialCounter == counter;
}

countersDetail* MarketTutorialRules::highlighted() { return level().tutorialCounter; }

// Unlike highlighted(), this goes null as soon as the tutorial is over, even if a highlight is
// still set in the level.
const countersDetail* MarketTutorialRules::pointedAt() { return runs() ? level().tutorialCounter : nullptr; }

bool MarketTutorialRules::patienceDrops() { return !runs(); }

int MarketTutorialRules::customersAtOnce(int usual) { return runs() ? kCustomersAtOnce : usual; }

bool MarketTutorialRules::customersComeAtStart() { return !runs(); }

// Each order asks for the first-order mark, and only the first one to ask gets the carrot. With
// the mark unspent, a customer with 2 orders gets {1, 7}, and the next one with 2 gets {7, 7}.
// Call it once per customer, because the call itself spends the mark.
std::vector<int> MarketTutorialRules::requestedCounters(int orders) {
    std::vector<int> counters;
    for (int o = 0; o < orders; ++o) counters.push_back(firstTime(&AlStateKey::isOrderFirst) ? kCarrot : kBanana);
    return counters;
}

// The count is already 1 during the first visit, because storeOpened() raises it on entry. From
// the second visit on every item is offered.
bool MarketTutorialRules::storeOffers(int itemNo) { return !runs() || level().tutorialStoreVisits != 1 || itemNo == kCarrot; }

bool MarketTutorialRules::unloadAllowed() { return !runs(); }

bool MarketTutorialRules::mayLeaveStore(const cartHandling* cart) {
    if (!runs() || !cart) return true;
    // The two extra ways out keep the player from being locked in: a full cart cannot take the
    // wanted item, and a store with none left cannot give it. The running stock is checked, not
    // the saved one, as that is what can still be loaded.
    const int item = level().tutorialStoreVisits <= 1 ? kCarrot : kBanana;
    return cart->countOf(item) > 0 || cart->isFull() || level().MarketStoreItemsCount_temp[size_t(item - 1)] <= 0;
}

bool MarketTutorialRules::leavingStoreOpensCounters() { return !runs(); }

// What happened

void MarketTutorialRules::levelOpens(KeyValueStore* store) {
    // Without a store the level opens as an ordinary one.
    level().isTutorial = store && getFlag(*store, keys::isTutorial_MarketActive);
}

// The farm's first truck normally brings what the customers ask for; a store without it would
// leave the tutorial with nothing to sell, so the missing units are given.
void MarketTutorialRules::stockTheStore(Engine& engine, const Market_DataHandler* data) {
    KeyValueStore* s = engine.service<KeyValueStore>();
    if (!runs() || !s || !data) return;
    // Counts orders, not customers: one customer with 1 order and one with 2 make 3 orders, so the
    // store needs 1 carrot and 2 bananas, matching what requestedCounters() hands out. With no
    // orders the needs are 0 and -1, and nothing is given.
    const int orders = std::max(0, data->customerWithOrder1) + 2 * std::max(0, data->customerWithOrder2) +
                       3 * std::max(0, data->customerWithOrder3);
    const std::vector<int> stock = ItemStock::marketStore.read(*s);
    for (auto [item, needed] : {std::pair{kCarrot, std::min(orders, 1)}, std::pair{kBanana, orders - 1}}) {
        const int missing = needed - stock[size_t(item - 1)];
        if (missing <= 0) continue;
        logInfo("market tutorial: the store holds " + std::to_string(stock[size_t(item - 1)]) + " of item " +
                std::to_string(item) + ", its customers ask for " + std::to_string(needed) + "; " +
                std::to_string(missing) + " given");
        // Only the saved stock is raised, so this has to run before the level takes its running
        // copy from it.
        changeSavedStock(engine, item, missing);
    }
}

void MarketTutorialRules::levelStarts(Engine& engine) {
    if (runs()) showHint(engine, "Tut2", true);
}

void MarketTutorialRules::levelEnds(KeyValueStore* store) {
    // levelOpens() reads this same key, so clearing it keeps the tutorial from running again in
    // the next level. The level's own flag is cleared as well, which makes the event methods go
    // quiet at once.
    if (store) setFlag(*store, keys::isTutorial_MarketActive, false);
    level().isTutorial = false;
}

void MarketTutorialRules::nextButton(Engine& engine, Node* button) {
    const int i = hintIndexOf(button);
    if (i < 0) {
        logWarn("market tutorial: " + nameOf(button) + " is not on a hint card; nothing happens");
        return;
    }
    const auto& all = hints();
    SoundController::play("uibuttonClickSound");
    // On "Tut7" (index 7) this hides "Tut7" and "Tut6_2" and shows "Tut8"; on "Tut14", the last,
    // nothing follows. The pairing limit also keeps the index before the hint from going below 0.
    showHint(engine, all[size_t(i)], false);
    if (size_t(i) >= kFirstPairedHint) showHint(engine, all[size_t(i) - 1], false);
    if (size_t(i) + 1 < all.size()) showHint(engine, all[size_t(i) + 1], true);
    // "Tut3" has just come up, and the baskets become the only counter open to a tap while the
    // others are closed.
    if (all[size_t(i)] == "Tut2") highlight(engine, countersDetail::kBaskets);
}

void MarketTutorialRules::closeButton(Engine& engine, Node* button) {
    const int i = hintIndexOf(button);
    // A pausing hint must never leave the game stopped, wherever its button sits. Counter taps
    // stay as they are: the tutorial hands them out through its highlight.
    level().resume(engine, level().isCountersClickAble);
    if (i < 0) {
        logWarn("market tutorial: " + nameOf(button) + " is not on a hint card; only the game speed is restored");
        return;
    }
    SoundController::play("uibuttonClickSound");
    showHint(engine, hints()[size_t(i)], false);
}

void MarketTutorialRules::counterTapped(Engine& engine) {
    if (!runs()) return;
    // The permission is good for one tap: with counter taps closed, no counter can be tapped until
    // a later event sets a new highlight. All the tap hints are hidden together, so it does not
    // matter which one was showing.
    level().tutorialCounter = nullptr;
    for (const char* hint : {"Tut3", "Tut4", "Tut9", "Tut11", "Tut13", "Tut14"}) showHint(engine, hint, false);
}

// The first stocked carrot counter lets the customers come.
void MarketTutorialRules::counterServed(Engine& engine, const countersDetail& counter) {
    // Other counters, and a carrot counter that is still empty, change nothing. Since
    // customersComeAtStart() is false in the tutorial, this is the event that brings the customers
    // in.
    if (!runs() || counter.counterNo != kCarrot || counter.CurrentQuantity <= 0) return;
    showHint(engine, "Tut6_2", false);
    level().tutorialCounter = nullptr;
    if (CustomerGeneration::instance) CustomerGeneration::instance->startCustomers();
}

void MarketTutorialRules::basketsFilled(Engine& engine) {
    // runs() is tested first so that filling baskets in an ordinary level does not use up the
    // mark.
    if (!runs() || !firstTime(&AlStateKey::isStoreTut)) return;
    showHint(engine, "Tut4", true);
    highlight(engine, countersDetail::kStore);
}

void MarketTutorialRules::storeOpened(Engine& engine) {
    if (!runs()) return;
    // The count goes up before it is compared, so 1 means the visit that has just begun. Later
    // visits come from an empty shelf, whose hint "Tut11" is replaced by "Tut12".
    if (++level().tutorialStoreVisits == 1) {
        showHint(engine, "Tut4", false);
        showHint(engine, "Tut5", true);
    } else {
        showHint(engine, "Tut11", false);
        showHint(engine, "Tut12", true);
    }
}

void MarketTutorialRules::itemLoaded(Engine& engine, const cartHandling& cart) {
    if (!runs()) return;
    Node* tut5 = engine.find(std::string(kPanel) + "Tut5");
    // A visible "Tut5" means nothing has been loaded yet on the first visit, so the first unit
    // moves on to "Tut6" and further units find it hidden. On later visits a banana in the cart
    // swaps the arrows inside "Tut13".
    if (tut5 && tut5->activeSelf()) {
        showHint(engine, "Tut5", false);
        showHint(engine, "Tut6", true);
    } else if (level().tutorialStoreVisits > 1 && cart.countOf(kBanana) > 0) {
        showHint(engine, "Tut13/Tut/blackScreen", false);
        showHint(engine, "Tut13/Arrow2", true);
        showHint(engine, "Tut13/Arrow", false);
    }
}

void MarketTutorialRules::storeLeft(Engine& engine, const cartHandling* cart) {
    if (!runs()) return;
    // The first visit leads to the carrot counter, later ones to the banana counter. A later visit
    // that ends without bananas, for instance with a full cart, leaves the hints and the highlight
    // as they were.
    if (level().tutorialStoreVisits == 1) {
        showHint(engine, "Tut6", false);
        showHint(engine, "Tut6_2", true);
        highlight(engine, kCarrot);
    } else if (cart && cart->countOf(kBanana) > 0) {
        // Bananas loaded while "Tut12" was still up finish its step too.
        showHint(engine, "Tut12", false);
        showHint(engine, "Tut13", false);
        showHint(engine, "Tut14", true);
        highlight(engine, kBanana);
    }
}

void MarketTutorialRules::customerAtBaskets(Engine& engine) {
    if (!runs()) return;
    // The pausing hint comes once a run, but "Tut10", put up by customerPaid(), is taken down each
    // time a customer gets here.
    if (firstTime(&AlStateKey::isBasketTutorial)) pauseForHint(engine, "Tut7");
    showHint(engine, "Tut10", false);
}

void MarketTutorialRules::customerAtReception(Engine& engine, countersDetail* reception) {
    if (!runs()) return;
    level().tutorialCounter = reception;
    showHint(engine, "Tut9", true);
}

void MarketTutorialRules::customerFindsShelfEmpty(Engine& engine) {
    if (!runs()) return;
    // Sends the player back to the store; opening it makes storeOpened() replace this hint with
    // "Tut12".
    showHint(engine, "Tut11", true);
    highlight(engine, countersDetail::kStore);
}

void MarketTutorialRules::customerMovesOn(Engine& engine, const countersDetail* next) {
    // The reception is ruled out before the mark is asked for, so a customer going straight to pay
    // does not spend the order hint.
    if (!runs() || !next || next->counterNo == countersDetail::kReception) return;
    if (firstTime(&AlStateKey::isOrderTutorial)) pauseForHint(engine, "Tut8");
}

void MarketTutorialRules::customerPaid(Engine& engine) {
    if (runs()) showHint(engine, "Tut10", true);
}

} // namespace qm
