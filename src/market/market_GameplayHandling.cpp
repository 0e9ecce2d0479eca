/*
 * Runs a market level from its opening to its result. start() prepares labels and panels, a timed
 * prompt shows the target, startGame() lets play begin and checkForLevelOver() ends it once and
 * saves a win. What customers, counters and buttons share lives in MarketLevelState, so the
 * handlers here change that state and then redraw from it. The store panel moves units between the
 * level's own copy of the store stock and the player's cart. The tutorial rules are consulted
 * along the way and can replace the prompt, limit the store or keep its panel open.
 */
#include "market/market_GameplayHandling.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "market/MarketLevelState.h"
#include "market/MarketTutorialRules.h"
#include "market/MarketStock.h"
#include "market/Market_DataHandler.h"
#include "market/PlayerHandler.h"
#include "market/cartHandling.h"
#include "market/countersDetail.h"
#include "market/waypointMover.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/ItemUnlock.h"
#include "progression/LevelProgress.h"
#include "progression/LevelTargetType.h"
#include "progression/LevelsHandling.h"
#include "progression/RatingCount.h"
#include "shell/ClockText.h"
#include "shell/Prompts.h"
#include "shell/SceneNames.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "shell/changeRandomBGSOUND.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/SavedState.h"

namespace qm {

market_GameplayHandling* market_GameplayHandling::instance = nullptr;

namespace {

constexpr double kTargetShowAfter = 0.5, kTargetShownFor = 1.5, kStartAfterTarget = 0.5;
constexpr double kEarningsLabelDelay = 0.6;
constexpr double kStockViewHide = 0.3;
constexpr float kPromptRowY = -70.f;
constexpr float kPointerAbove = 115.f;  // UI units above a counter's centre, clear of its sign
const Color kLockedTint{0.45f, 0.45f, 0.45f, 0.7f};
const Color kOpenTint{1, 1, 1, 1};

void setShown(Node* n, bool on) {
    if (n) n->setActive(on);
}

void placeAt(Node* n, float x) {
    if (!n) return;
    n->setActive(true);
    n->transform.pos.x = x;
    n->transform.pos.y = kPromptRowY;
}

} // namespace

// Climbs from the tapped node to the nearest ancestor named "item" plus digits, so a button inside
// a row finds its item: "plus" under "item12" gives 12. Names like "itemBox" are passed over. A
// number outside 1 to kItems ends the search with 0, which callers treat as no item.
int market_GameplayHandling::itemNumberOf(const Node* n) {
    for (; n; n = n->parent()) {
        const std::string& name = n->name;
        if (name.size() > 4 && name.compare(0, 4, "item") == 0 &&
            std::all_of(name.begin() + 4, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
            const int v = std::stoi(name.substr(4));
            return v >= 1 && v <= kItems ? v : 0;
        }
    }
    return 0;
}

void market_GameplayHandling::describe(Fields& f) {
    f.node("remainingCustomer", remainingCustomer);
    f.node("remainingTime", remainingTime);
    f.node("currentEarning_lbl", currentEarning_lbl);
    f.node("timerFill", timerFill);
    f.node("timerObj", timerObj);
    f.node("target_panel", target_panel);
    f.node("pause_Panel", pause_Panel);
    f.node("LevelOverPanel", LevelOverPanel);
    f.node("tutorial_panel", tutorial_panel);
    f.node("MarketStore_panel", MarketStore_panel);
    f.node("MarketStoreBtn_panel", MarketStoreBtn_panel);
    f.node("pauseBtnObj", pauseBtnObj);
    f.node("StoreBtnObj", StoreBtnObj);
    f.node("custIconImg", custIconImg);
    f.node("coinIconImg", coinIconImg);
    f.node("WV_win_btn", WV_win_btn);
    f.node("tutorialPointer", tutorialPointer, false);
    f.number("rateUsDelay", rateUsDelay);
    // These paths are the ones looked up by name further down, such as the item rows and result
    // labels. Renaming a node in the scene means changing both places.
    for (const char* p : {"./target_panel/prompt/ribbon/level_lbl", "./target_panel/prompt/info/coins",
                          "./target_panel/prompt/info/time", "./target_panel/prompt/info/customers",
                          "./target_panel/prompt/unfill_batch/fill_batch", "./LevelOverPanel/prompt/level_win",
                          "./LevelOverPanel/prompt/level_fail", "./LevelOverPanel/prompt/level_win/lower/level_earning",
                          "./LevelOverPanel/prompt/level_fail/lower/level_earning", "./MarketStore_panel/prompt/cartCurrentCapacity",
                          "./MarketStore_panel/prompt/cartBar/fill", "./MarketStore_panel/prompt/crossBtn", "GamePlay", "Player"})
        f.requirePath(p);
    for (int n = 1; n <= kItems; ++n) {
        const std::string item = "/UIGrid/item" + std::to_string(n);
        f.requirePath("./MarketStore_panel/prompt/storeItem" + item);
        f.requirePath("./MarketStore_panel/prompt/cartItem" + item);
        f.requirePath("./MarketStoreBtn_panel/prompt/Scroll View" + item);
    }
    for (int n = 1; n <= kCounters; ++n) f.requirePath("Counters/counter" + std::to_string(n));
    for (const char* clip : {"level_complete", "scale2"}) f.requireClip(clip);
    for (const std::string& part : MarketTutorialRules::sceneParts()) f.requirePath("./tutorial_panel/" + part);
}

void market_GameplayHandling::ops(Ops& o) {
    o.add("targetBtn", [this](Node*) { targetBtn(); });
    o.add("pause_btn", [this](Node*) { pause_btn(); });
    o.add("resume_btn", [this](Node*) { resume_btn(); });
    o.add("home_btn", [this](Node*) { home_btn(); });
    o.add("reloadBtn", [this](Node*) { reloadBtn(); });
    o.add("next_btn", [this](Node*) { next_btn(); });
    o.add("marketStoreBtn", [this](Node*) { marketStoreBtn(); });
    o.add("cross_marketStore", [this](Node*) { cross_marketStore(); });
    o.add("addItemToCart", [this](Node* n) { addItemToCart(n); });
    o.add("subItemFromCart", [this](Node* n) { subItemFromCart(n); });
    o.add("cross_Prompt", [this](Node* n) { cross_Prompt(n); });
    o.add("WV_Win_btn", [this](Node*) { WV_Win_btn(); });
    o.add("WV_Win_reward", [this](Node*) { WV_Win_reward(); });
    o.add(MarketTutorialRules::kNextOp, [this](Node* n) { MarketTutorialRules::nextButton(engine(), n); });
    o.add(MarketTutorialRules::kCloseOp, [this](Node* n) { MarketTutorialRules::closeButton(engine(), n); });
    // The next three are also started by name through invoke() and invokeRepeating(), so the
    // strings have to match those calls.
    o.add("enableRateUs", [this](Node*) { enableRateUs(); });
    o.add("startGame", [this](Node*) { startGame(); });
    o.add("timerTick", [this](Node*) { timerTick(); });
}

KeyValueStore* market_GameplayHandling::store() const { return engine().service<KeyValueStore>(); }

// Without level data the type is 0 and the selected level comes from LevelsHandling.
int market_GameplayHandling::levelType() const { return MDH ? MDH->levelTargetType : 0; }

int market_GameplayHandling::selectedLevel() const { return MDH ? MDH->selectedLevel() : LevelsHandling::selectedLevel; }

// The qm:: prefix reaches the free function, which this member of the same name would otherwise
// hide.
bool market_GameplayHandling::isItemUnlock(int itemNo) const { return qm::isItemUnlock(engine(), itemNo); }

// The shared level state is reset here so that start() works on fresh values.
void market_GameplayHandling::awake() {
    instance = this;
    MarketLevelState::current().reset();
    MarketTutorialRules::levelOpens(store());
}

// Clears the pointer only if it still refers to this object; another one may have registered
// itself in the meantime.
void market_GameplayHandling::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Looks up the data, player and counters before anything uses them. AllCounters keeps counter n at
// index n - 1 and holds null where the floor lacks one.
void market_GameplayHandling::start() {
    MDH = findMarketData(engine());
    PH = PlayerHandler::instance;
    AllCounters.assign(kCounters, nullptr);
    for (int n = 1; n <= kCounters; ++n) AllCounters[size_t(n - 1)] = countersDetail::find(engine(), n);
    auto& level = MarketLevelState::current();
    const int type = levelType();

    totalTime = timeLeft = MDH ? MDH->levelTime : 0;
    resetRemainingCustomerLabel_new();
    if (remainingTime) remainingTime->setText(clockText(totalTime));
    if (timerFill) timerFill->setFill(1.f);
    // Timed types show the clock, and the coins-and-time type hides the number of customers, which
    // does not decide it.
    setShown(timerObj, LevelTargetType::hasClock(type));
    setShown(remainingCustomer, type != LevelTargetType::kCoinsAndTime);
    resetCurrentEarnLabel();
    showOwnedCounters();

    // Runs before the stock is read below, so whatever it puts into the saved store is part of the
    // level's copy.
    MarketTutorialRules::stockTheStore(engine(), MDH);
    if (KeyValueStore* s = store()) {
        // The level works on this copy: loading the cart changes the copy, not the saved stock.
        level.MarketStoreItemsCount_temp = ItemStock::marketStore.read(*s);
    }
    for (Node* panel : {pause_Panel, target_panel, LevelOverPanel, MarketStore_panel, MarketStoreBtn_panel, WV_win_btn})
        setShown(panel, false);
    if (tutorial_panel)
        for (auto& hint : tutorial_panel->children()) hint->setActive(false);

    // Counters do not react to taps while the level opens.
    level.isCountersClickAble = false;
    if (MarketTutorialRules::runs()) {
        // The tutorial level runs without a target prompt or a clock.
        setShown(tutorial_panel, true);
        MarketTutorialRules::levelStarts(engine());
        setShown(pauseBtnObj, false);
        setShown(StoreBtnObj, false);
        setShown(timerObj, false);
    } else {
        setShown(tutorial_panel, false);
        // Holds play still behind the target prompt; customerHandler::update(), for one, returns
        // while this is set. startGame() ends it through resume().
        level.isStopEverything = true;
        startSequence("target", targetSequence());
    }
    if (changeRandomBGSOUND* bg = changeRandomBGSOUND::find(engine())) bg->playBgSound_after();
    outbound(engine()).ads().hideBanners();
}

void market_GameplayHandling::showOwnedCounters() {
    KeyValueStore* s = store();
    // A counter counts as bought only when its saved value is 1, so without a store they are all
    // hidden. The floor shadow is a separate node and has to be hidden along with its counter.
    for (int n = 1; n <= kCounters; ++n) {
        countersDetail* counter = AllCounters[size_t(n - 1)];
        if (!counter) continue;
        const bool owned = s && s->getInt(keys::counterBought(n), 0) == 1;
        counter->node()->setActive(owned);
        if (!owned)
            if (Node* shadow = engine().find("bg/shadow/" + std::to_string(n))) shadow->setActive(false);
    }
}

// Target prompt and the start of play

Task market_GameplayHandling::targetSequence() {
    // Untouched, the prompt appears after 0.5 seconds, closes 1.5 seconds later, and play starts
    // another 0.5 seconds after that, 2.5 seconds in total. Tapping the prompt shortens this.
    co_await wait(kTargetShowAfter);
    showTargetPrompt();
    co_await wait(kTargetShownFor);
    targetBtn();
}

// Fills in the three figures, then shows those that matter for the level type.
void market_GameplayHandling::showTargetPrompt() {
    if (!target_panel) {
        logWarn("market: no target prompt; play starts at once");
        startGame();
        return;
    }
    Node* prompt = target_panel->findChild("prompt");
    const int level = selectedLevel();
    if (Node* l = scenePart(prompt, "ribbon/level_lbl")) l->setText("Level " + std::to_string(level));
    Node* coins = scenePart(prompt, "info/coins");
    Node* time = scenePart(prompt, "info/time");
    Node* customers = scenePart(prompt, "info/customers");
    if (coins) coins->setText(std::to_string(MDH ? MDH->levelTarget : 0));
    if (time) time->setText(clockText(totalTime));
    if (customers) customers->setText(std::to_string(MDH ? MDH->totalLevelCustomer : 0));
    // Everything is hidden first, because placeAt() only turns figures on. Two-part types use two
    // positions, other types spread all three figures over the row.
    for (Node* n : {coins, time, customers}) setShown(n, false);
    switch (levelType()) {
    case LevelTargetType::kCustomersAndTime: placeAt(customers, -10); placeAt(time, 250); break;
    case LevelTargetType::kCoinsAndTime: placeAt(coins, -10); placeAt(time, 250); break;
    case LevelTargetType::kCustomersAndCoins: placeAt(customers, -10); placeAt(coins, 250); break;
    default: placeAt(customers, -10); placeAt(coins, 100); placeAt(time, 330); break;
    }
    // Fills the badge when this level was already won in an earlier game.
    bool wonBefore = false;
    if (KeyValueStore* s = store()) wonBefore = isLevelWon(getIntArray(*s, keys::levelBatch), level);
    showScenePart(prompt, "unfill_batch/fill_batch", wonBefore);
    openPrompt(*this, target_panel);
}

// Reached by a tap or by the end of the sequence, whichever comes first. Stopping the sequence
// makes a later tap do nothing and cancels the timed close after a tap.
void market_GameplayHandling::targetBtn() {
    if (!isSequenceRunning("target")) return;  // already closed
    stopSequence("target");
    if (target_panel && target_panel->activeSelf()) closePrompt(*this, target_panel);
    invoke("startGame", float(kStartAfterTarget));
}

// Lets the level run and hides the prompt. The clock ticks once a second, with the first tick
// after one second, and only for types that have a clock.
void market_GameplayHandling::startGame() {
    MarketLevelState::current().resume(engine());
    setShown(target_panel, false);
    if (LevelTargetType::hasClock(levelType())) invokeRepeating("timerTick", 1, 1);
}

// Time runs out on the tick after the one that shows zero: a level of 60 seconds counts down to 0
// in 60 ticks and ends on the 61st. With 45 of 60 seconds left the bar is filled to 0.75.
void market_GameplayHandling::timerTick() {
    auto& level = MarketLevelState::current();
    if (timeLeft <= 0) {
        if (timerFill) timerFill->setFill(0);
        level.isTimeOver = true;
        cancelInvoke("timerTick");
        if (LevelTargetType::hasClock(levelType())) {
            // No more customers and no more taps from here on, then the result is worked out.
            level.isCanGenerate = false;
            level.isCountersClickAble = false;
            checkForLevelOver();
        }
        return;
    }
    --timeLeft;
    if (remainingTime) remainingTime->setText(clockText(timeLeft));
    if (timerFill) timerFill->setFill(totalTime > 0 ? float(timeLeft) / float(totalTime) : 0.f);
}

// Labels

void market_GameplayHandling::resetRemainingCustomerLabel_new() {
    if (remainingCustomer)
        remainingCustomer->setText(std::to_string(MarketLevelState::current().currentServeCustomer) + "/" +
                                   std::to_string(MDH ? MDH->totalLevelCustomer : 0));
}

void market_GameplayHandling::resetCurrentEarnLabel() {
    if (!currentEarning_lbl) return;
    // Where customers decide the level, earnings are shown alone; otherwise they appear against
    // the target, as in 120/300.
    const int earned = MarketLevelState::current().levelCurrentEarnings;
    if (LevelTargetType::wonByCustomers(levelType())) currentEarning_lbl->setText(std::to_string(earned));
    else currentEarning_lbl->setText(std::to_string(earned) + "/" + std::to_string(MDH ? MDH->levelTarget : 0));
}

// The served count changes at once, the earnings 0.6 seconds later together with the coin sound.
// The delayed call reads the total when it runs, so it also includes payments made in between.
void market_GameplayHandling::customerPaid() {
    resetRemainingCustomerLabel_new();
    invoke("earningsLabel", float(kEarningsLabelDelay), [this] {
        resetCurrentEarnLabel();
        SoundController::play("coinCollectSound");
    });
}

// The store panel: loading the cart

Node* market_GameplayHandling::storeItem(int itemNo) const {
    return MarketStore_panel ? MarketStore_panel->find("prompt/storeItem/UIGrid/item" + std::to_string(itemNo)) : nullptr;
}

Node* market_GameplayHandling::cartItem(int itemNo) const {
    return MarketStore_panel ? MarketStore_panel->find("prompt/cartItem/UIGrid/item" + std::to_string(itemNo)) : nullptr;
}

// Redraws an item's row on the store side and on the cart side. itemNo must lie in 1 to kItems,
// because it is used as an index without a check. A locked item gets its other picture, a grey
// tint and no working button.
void market_GameplayHandling::refreshStoreItem(int itemNo) {
    const auto& level = MarketLevelState::current();
    const int stock = level.MarketStoreItemsCount_temp[size_t(itemNo - 1)];
    const bool open = isItemUnlock(itemNo);
    if (Node* s = storeItem(itemNo)) {
        if (Node* img = s->findChild("img"); img && img->sprite && MDH) {
            img->sprite->id = open ? MDH->requestingItemImg(itemNo) : MDH->bwItemImg(itemNo);
            img->sprite->color = open ? kOpenTint : kLockedTint;
        }
        if (Node* count = s->findChild("count")) count->setText(std::to_string(stock));
        if (s->button) s->button->interactable = open;
        // Loading is offered only for an unlocked item with stock left in the level's copy.
        showScenePart(s, "plus", open && stock > 0);
        if (Node* lock = s->findChild("lock")) lock->setActive(!open);
    }
    // With no cart the amount counts as 0, which hides the picture, number and minus button on the
    // cart side.
    const int carried = PH && PH->CH ? PH->CH->countOf(itemNo) : 0;
    if (Node* c = cartItem(itemNo)) {
        if (Node* img = c->findChild("img")) {
            img->setActive(carried > 0);
            if (img->sprite && MDH) img->sprite->id = MDH->requestingItemImg(itemNo);
        }
        if (Node* count = c->findChild("count")) {
            count->setActive(carried > 0);
            count->setText(std::to_string(carried));
        }
        showScenePart(c, "minus", carried > 0);
    }
}

// Shows the load as a number and as a bar: 3 units in a cart for 8 give 3/8 and a fill of 0.375.
// The check for a capacity of 0 avoids a division by zero.
void market_GameplayHandling::refreshCartCapacity() {
    if (!MarketStore_panel || !PH || !PH->CH) return;
    const cartHandling& cart = *PH->CH;
    if (Node* cap = MarketStore_panel->find("prompt/cartCurrentCapacity"))
        cap->setText(std::to_string(cart.currentCartItemValue) + "/" + std::to_string(cart.cartCapacity));
    if (Node* bar = MarketStore_panel->find("prompt/cartBar/fill"))
        bar->setFill(cart.cartCapacity > 0 ? float(cart.currentCartItemValue) / float(cart.cartCapacity) : 0.f);
}

void market_GameplayHandling::openMarketStore() {
    if (!MarketStore_panel) {
        logWarn("market: no store panel; the cart drives on");
        // The panel's close button is what normally lets the cart go; with no panel it has to be
        // released here or it would stay at the store.
        if (PH && PH->WPM) PH->WPM->Suspend(false);
        return;
    }
    openPrompt(*this, MarketStore_panel);
    for (int n = 1; n <= kItems; ++n) refreshStoreItem(n);
    refreshCartCapacity();
    MarketTutorialRules::storeOpened(engine());
    // Comes after the rows were refreshed, because refreshStoreItem() turns the buttons of
    // unlocked items back on. Rows the tutorial does not offer are then blocked again.
    for (int n = 1; n <= kItems; ++n) {
        Node* s = MarketTutorialRules::storeOffers(n) ? nullptr : storeItem(n);
        if (!s) continue;
        if (s->button) s->button->interactable = false;
        showScenePart(s, "plus", false);
    }
}

// Moves one unit from the level's stock to the cart. With 4 in stock and 2 in the cart, a tap
// leaves 3 and 3. If the item is unknown, locked or out of stock, or the cart is full or missing,
// nothing changes and the row plays the error response.
void market_GameplayHandling::addItemToCart(Node* item) {
    auto& level = MarketLevelState::current();
    const int n = itemNumberOf(item);
    cartHandling* cart = PH ? PH->CH : nullptr;
    Node* s = n ? storeItem(n) : item;
    // The test of n has to come first: it keeps 0 from being turned into an index of -1.
    if (n && cart && level.MarketStoreItemsCount_temp[size_t(n - 1)] > 0 && !cart->isFull() && isItemUnlock(n)) {
        --level.MarketStoreItemsCount_temp[size_t(n - 1)];
        cart->addOne(n);
        refreshStoreItem(n);
        refreshCartCapacity();
        PH->resetPlayerCartImage();
        playNodeAnimation(engine(), s, "tap");
        SoundController::play("itemPlusSound");
        // Told last, so the rules see the cart with the new unit already in it.
        MarketTutorialRules::itemLoaded(engine(), *cart);
        return;
    }
    playNodeAnimation(engine(), s, "scale2");
    SoundController::play("errorSound");
}

void market_GameplayHandling::subItemFromCart(Node* item) {
    // The tutorial can forbid unloading; the tap is then ignored without a sound.
    if (!MarketTutorialRules::unloadAllowed()) return;
    auto& level = MarketLevelState::current();
    const int n = itemNumberOf(item);
    cartHandling* cart = PH ? PH->CH : nullptr;
    Node* c = n ? cartItem(n) : item;
    // The store gets the unit back only when removeOne() reports success, so the sum of stock and
    // load stays the same.
    if (n && cart && cart->removeOne(n)) {
        ++level.MarketStoreItemsCount_temp[size_t(n - 1)];
        refreshStoreItem(n);
        refreshCartCapacity();
        PH->resetPlayerCartImage();
        playNodeAnimation(engine(), c, "tap");
        SoundController::play("itemMinusSound");
        return;
    }
    playNodeAnimation(engine(), c, "scale2");
    SoundController::play("errorSound");
}

// A refusal returns before the cart is released, so the panel stays open and the cart stays where
// it is.
void market_GameplayHandling::cross_Prompt(Node* button) {
    cartHandling* cart = PH ? PH->CH : nullptr;
    if (!MarketTutorialRules::mayLeaveStore(cart)) {
        // Leaving without what the hint asks for would leave no counter to tap.
        playNodeAnimation(engine(), button, "scale2");
        SoundController::play("errorSound");
        return;
    }
    if (PH && PH->WPM) PH->WPM->Suspend(false);  // the cart leaves the store
    if (MarketStore_panel) closePrompt(*this, MarketStore_panel);
    MarketTutorialRules::storeLeft(engine(), cart);
    // Counters accept taps again here only when the rules say so.
    if (MarketTutorialRules::leavingStoreOpensCounters()) MarketLevelState::current().isCountersClickAble = true;
}

// The stock view

void market_GameplayHandling::refreshStockView() {
    // Shows the level's copy of the stock for viewing only. Locked items hide their number and
    // show the lock.
    if (!MarketStoreBtn_panel) return;
    const auto& level = MarketLevelState::current();
    for (int n = 1; n <= kItems; ++n) {
        Node* item = MarketStoreBtn_panel->find("prompt/Scroll View/UIGrid/item" + std::to_string(n));
        if (!item) continue;
        const bool open = isItemUnlock(n);
        if (Node* img = item->findChild("img"); img && img->sprite && MDH) {
            img->sprite->id = open ? MDH->requestingItemImg(n) : MDH->bwItemImg(n);
            img->sprite->color = open ? kOpenTint : kLockedTint;
        }
        if (Node* count = item->findChild("count")) {
            count->setActive(open);
            count->setText(std::to_string(level.MarketStoreItemsCount_temp[size_t(n - 1)]));
        }
        if (Node* lock = item->findChild("lock")) lock->setActive(!open);
    }
}

// The rows are refreshed before the panel opens, since stock changes during play. With no panel
// the level is not paused either, as there would be nothing to close.
void market_GameplayHandling::marketStoreBtn() {
    if (!MarketStoreBtn_panel) return;
    refreshStockView();
    openPrompt(*this, MarketStoreBtn_panel);
    MarketLevelState::current().pause(engine());
}

// When there is a panel, resume() gets false and counters become tappable in the callback handed
// to closePrompt() with the 0.3-second hide time. When there is none, resume() gets true and
// nothing else is left to do.
void market_GameplayHandling::cross_marketStore() {
    MarketLevelState::current().resume(engine(), !MarketStoreBtn_panel);
    if (!MarketStoreBtn_panel) return;
    closePrompt(*this, MarketStoreBtn_panel, kStockViewHide,
                [] { MarketLevelState::current().isCountersClickAble = true; });
}

// Pause

void market_GameplayHandling::pause_btn() {
    MarketLevelState::current().pause(engine());
    openPrompt(*this, pause_Panel);
    outbound(engine()).ads().hideBanners();
}

void market_GameplayHandling::resume_btn() {
    MarketLevelState::current().resume(engine());
    setShown(pause_Panel, false);
    outbound(engine()).ads().showBanners();
}

// The end of the level

bool market_GameplayHandling::won() const {
    // Reaching the target exactly is enough. Types decided by customers compare the number served;
    // the others compare the earnings.
    const auto& level = MarketLevelState::current();
    if (LevelTargetType::wonByCustomers(levelType())) return level.currentServeCustomer >= (MDH ? MDH->totalLevelCustomer : 0);
    return level.levelCurrentEarnings >= (MDH ? MDH->levelTarget : 0);
}

// Ends the level once; isLevelOver makes further calls return. Setting it also makes customers who
// are still waiting give up, as customerHandler::update() checks it. Open panels are hidden so
// that only the result remains.
void market_GameplayHandling::checkForLevelOver() {
    auto& level = MarketLevelState::current();
    if (level.isLevelOver) return;
    level.isCanGenerate = false;
    level.isLevelOver = true;
    level.isCountersClickAble = false;
    cancelInvoke("timerTick");
    setShown(LevelOverPanel, true);
    KeyValueStore* s = store();
    MarketTutorialRules::levelEnds(s);
    for (Node* panel : {tutorial_panel, MarketStore_panel, MarketStoreBtn_panel, pause_Panel}) setShown(panel, false);
    const bool win = won();
    showResult(win);
    // The next level, the badge and the totals of a win are kept together.
    if (win && s && !s->transaction([&] { recordWin(*s); }))
        logError("market: the win of level " + std::to_string(selectedLevel()) + " could not be saved");
    if (!win) {
        // Freezes the scene behind the lost result. The buttons that leave the level set the time
        // scale back to 1.
        engine().timeScale = 0;
        SoundController::play("levelFailSound");
    }
    // A missing key counts as true, so a cloud save is requested only when the flag is stored and
    // false.
    const bool loadFromServer = s && (!s->hasKey(keys::isLoadFromServer) || getFlag(*s, keys::isLoadFromServer));
    if (!loadFromServer) outbound(engine()).cloudSave().requestCloudSave();
}

void market_GameplayHandling::showResult(bool win) {
    Node* prompt = LevelOverPanel ? LevelOverPanel->findChild("prompt") : nullptr;
    const auto& level = MarketLevelState::current();
    showScenePart(prompt, "level_win", win);
    showScenePart(prompt, "level_fail", !win);
    if (win) {
        if (Node* l = scenePart(prompt, "level_win/lower/level_earning")) l->setText(std::to_string(level.levelCurrentEarnings));
        playNodeAnimation(engine(), prompt, "level_complete");
        return;
    }
    // A lost level shows how far the player got, such as 7/10, with the icon of whatever decided
    // the level.
    const bool byCustomers = LevelTargetType::wonByCustomers(levelType());
    if (Node* l = scenePart(prompt, "level_fail/lower/level_earning")) {
        l->setText(byCustomers ? std::to_string(level.currentServeCustomer) + "/" + std::to_string(MDH ? MDH->totalLevelCustomer : 0)
                               : std::to_string(level.levelCurrentEarnings) + "/" + std::to_string(MDH ? MDH->levelTarget : 0));
    }
    setShown(custIconImg, byCustomers);
    setShown(coinIconImg, !byCustomers);
}

// Runs inside the transaction opened by checkForLevelOver(). Both lists start at level 1 with
// index 0: winning level 4 sets detail[4], which opens level 5, and batch[3], the badge of level
// 4. The last level opens nothing but still gets its badge.
void market_GameplayHandling::recordWin(KeyValueStore& s) {
    const int level = selectedLevel();
    const int earned = MarketLevelState::current().levelCurrentEarnings;
    isLevelComplete = true;
    std::vector<int> detail = loadOrSeedLevelDetail(s);
    if (level >= 1 && level < kLastLevel && size_t(level) < detail.size()) {
        detail[size_t(level)] = 1;  // the next level opens
        setIntArray(s, keys::levelDetail, detail);
    }
    std::vector<int> batch = loadOrSeedLevelBatch(s);
    if (level >= 1 && size_t(level) <= batch.size()) {
        batch[size_t(level - 1)] = 1;
        setIntArray(s, keys::levelBatch, batch);
    } else {
        logWarn("market: level " + std::to_string(level) + " was won but has no badge to set");
    }
    addToKey(engine(), keys::winCoins_achievement, earned);
    addToKey(engine(), keys::leaderBoardScore, earned);
    // Reads the score after the earnings were added to it, so the reported value includes this
    // win.
    outbound(engine()).gameServices().reportLeaderboardScore(s.getInt(keys::leaderBoardScore, 0));
    SoundController::play("levelcompleteSound");
    if (countRatingEvent(s)) invoke("enableRateUs", float(rateUsDelay));
    outbound(engine()).ads().requestInterstitial();
}

void market_GameplayHandling::enableRateUs() { outbound(engine()).rating().openRatingPrompt(); }

void market_GameplayHandling::update(float) {
    // Checked on each update because a video can become available while the result is on screen.
    // The button goes away once the reward has been given.
    if (WV_win_btn) WV_win_btn->setActive(isLevelComplete && !is_reward_double && outbound(engine()).ads().rewardedVideoAvailable());
    placeTutorialPointer();
}

void market_GameplayHandling::WV_Win_btn() { outbound(engine()).ads().requestRewardedVideo(AdsOutbound::kRewardGameOver); }

// Each payment already went into the saved cash at the reception, so adding the earnings once more
// doubles them: 250 earned shows 500 and adds another 250.
void market_GameplayHandling::WV_Win_reward() {
    if (is_reward_double) return;
    if (!isLevelComplete || !won()) {
        logInfo("WV_Win_reward: this level is not won; nothing doubled");
        return;
    }
    // Set before the coins are added, so a repeated reward call finds it and pays nothing more.
    is_reward_double = true;
    const int earned = MarketLevelState::current().levelCurrentEarnings;
    if (Node* l = engine().find("UI Root/LevelOverPanel/prompt/level_win/lower/level_earning")) l->setText(std::to_string(2 * earned));
    addToKey(engine(), keys::Total_cash, earned);
}

// The market tutorial

void market_GameplayHandling::placeTutorialPointer() {
    // Runs on each update, so the pointer follows its counter on screen. It hides while the store
    // panel is open or the target counter is not active.
    if (!tutorialPointer) return;
    const countersDetail* target = MarketTutorialRules::pointedAt();
    const bool storeOpen = MarketStore_panel && MarketStore_panel->activeSelf();
    const bool shown = target && target->node()->activeInHierarchy() && !storeOpen;
    // Switches the node only when its visibility really changes.
    if (tutorialPointer->activeSelf() != shown) tutorialPointer->setActive(shown);
    if (!shown) return;
    const Vec2 at = worldToUi(engine(), target->node()->worldPosition());
    tutorialPointer->setWorldPosition({at.x, at.y + kPointerAbove, 0});
}

// Leaving

void market_GameplayHandling::next_btn() {
    // A lost level stopped the clock, so the time scale is restored before the scene changes. On
    // the last level the selection stays where it is.
    engine().timeScale = 1;
    LevelsHandling::selectedLevel = std::min(kLastLevel, selectedLevel() + 1);
    LevelsHandling::openOnArrival = true;
    SoundController::play("promptOutSound");
    engine().loadScene(scenes::home);
}

void market_GameplayHandling::home_btn() {
    // Restores the time scale a lost level set to 0, so the next scene does not start frozen.
    engine().timeScale = 1;
    SoundController::play("uibuttonClickSound");
    engine().loadScene(scenes::home);
}

void market_GameplayHandling::reloadBtn() {
    // The retry needs the same reset, since it is offered after a loss that froze time.
    engine().timeScale = 1;
    SoundController::play("uibuttonClickSound");
    engine().loadScene(scenes::market_gameplayD);
}

} // namespace qm
