/*
 * Runs the market's counter upgrades: it shows each counter at its saved level, takes coins to
 * start a timed upgrade, and completes it when the time is up or gems are paid. The store holds
 * the truth; CheckRemainingTime rebuilds two parallel in-memory lists from it, and the one-second
 * timer counts them down. counterUpgrade opens the prompt and leaves its choice in
 * currentCounterClicked for UpgradeBtn. Completion is saved first, by saveCompletion inside a
 * transaction, and shown by showCompletion only once that succeeded.
 */
#include "store/MarketStore_Counters.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "platform/StateHelpers.h"
#include "shell/CountUpLabel.h"
#include "shell/InstantPrice.h"
#include "shell/Prompts.h"
#include "shell/RemainingTime.h"
#include "shell/SceneNames.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"
#include "store/UpgradingCounterList.h"

namespace qm {

// 0 means no counter is chosen. Being static it outlives the component, so awake and onDestroy
// both reset it.
int MarketStore_Counters::currentCounterClicked = 0;

namespace {

const char* kTimer = "counterUpgradeTimer";
const char* kCoinCount = "resetCoinLbl_incremental";
const char* kGemCount = "resetGemLbl_incremental";
constexpr double kPromptCloseSeconds = 0.5;
constexpr double kCounterGainWait = 0.7;
constexpr int64_t kCancelDelay = 10;
// Baskets on the stand at level 1, 2, 3.
constexpr std::array<int, 3> kBasketsShown = {4, 6, 8};

// Index i belongs to counter i + 1, here and in the price table, so Baskets at index 17 is counter
// 18.
const std::array<const char*, 19> kNames = {
    "Carrot Counter", "Corn Counter",     "Pumpkin Counter", "Tomato Counter",   "Eggplant Counter",
    "Lemon Counter",  "Banana Counter",   "Apple Counter",  "Orange Counter",   "Milk Counter",
    "Bacon Counter",  "Egg Counter",      "Crab Counter",   "Starfish Counter", "Fish Counter",
    "Reception",      "Store",            "Baskets",        "Player Cart",
};
// Coins for the upgrade from level 1 and from level 2.
const std::array<std::array<int, 2>, 19> kPrices = {{
    {50, 100},  {103, 206}, {211, 426}, {86, 172},  {176, 355}, {364, 735},  {60, 120},
    {123, 247}, {253, 511}, {72, 144},  {147, 296}, {303, 613}, {435, 882},  {522, 1058},
    {626, 1269}, {176, 355}, {522, 1058}, {435, 882}, {435, 882},
}};
constexpr std::array<int, 2> kInstantPrices = {30, 60};
// Indexed by the level the upgrade starts from: by default level 1 to 2 runs 600 seconds and level
// 2 to 3 runs 1200.
constexpr std::array<int, 2> kUpgradeSeconds = {600, 1200};
constexpr std::array<int, 3> kPictureEdges = {76, 86, 96};
const std::array<const char*, 3> kGreen = {"#2e9d3a", "#43b649", "#6bd16f"};
const std::array<const char*, 3> kYellow = {"#d69a00", "#efb800", "#ffd54a"};

// Fits a scene list to one entry per counter (or per level), filling from `fallback`; a list of
// the wrong length is the scene's fault and is said so.
template <class T, class F>
void fitList(std::vector<T>& list, size_t size, const char* name, F fallback) {
    if (list.size() == size) return;
    if (!list.empty())
        logError(std::string("MarketStore_Counters: ") + name + " has " + std::to_string(list.size()) +
                 " entries, not " + std::to_string(size) + "; the rest take their defaults");
    // Taken before the resize so the scene's own entries survive: 5 entries fitted to 19 places
    // get 5 to 18 from the fallback, and a list that is too long is only cut.
    size_t had = std::min(list.size(), size);
    list.resize(size);
    for (size_t i = had; i < size; ++i) list[i] = fallback(i);
}

void eraseAt(std::vector<int>& v, size_t i) { v.erase(v.begin() + long(i)); }

std::string levelText(int level) { return "Lv " + std::to_string(level); }

} // namespace

void MarketStore_Counters::describe(Fields& f) {
    f.nodes("AllMarketCounter", AllMarketCounter);
    f.sprites("countersUpg_FirstImg", countersUpg_FirstImg);
    f.sprites("countersUpg_SecImg", countersUpg_SecImg);
    f.sprites("countersUpg_ThirdImg", countersUpg_ThirdImg);
    f.ints("pictureSize", pictureSize);
    f.ints("counterNotiID", counterNotiID);
    f.texts("descriptions", descriptions);
    f.texts("countersName", countersName);
    f.ints("CounterUpgradePrice", CounterUpgradePrice);
    f.ints("CounterUpgradeInstantPrice", CounterUpgradeInstantPrice);
    f.ints("upgradeTime", upgradeTime);
    f.texts("greenArrow", greenArrow);
    f.texts("yellowArrow", yellowArrow);
    f.number("messageSeconds", messageSeconds);
    f.node("UpgradePrompt", UpgradePrompt);
    f.node("coinAddAnim", coinAddAnim, false);
    f.node("gemAddAnim", gemAddAnim, false);
    f.node("totalCoin_lbl", totalCoin_lbl);
    f.node("totalGem_lbl", totalGem_lbl);
    f.node("InAppPrompt", InAppPrompt, false);

    // These are the paths counterUpgrade looks up when it fills the prompt; a part added there
    // belongs in this list too.
    for (const char* p : {"currentImg", "finalImg", "currentLv/text", "finalLv/text", "description", "item_name",
                          "UpgradeBtn/amount"})
        f.requirePath(std::string("**/UpgradePrompt/prompt/") + p);
    // The paths the code reaches through part(); their parents, such as fillBar and
    // instantUpGrade, are switched on and off as well.
    for (int n = 1; n <= kCounters; ++n)
        for (const char* p : {"upgradeArrow", "fillBar/fill", "fillBar/time", "instantUpGrade/amount", "notEnoughCoins",
                              "level", "title"})
            f.requirePath("./**/counter" + std::to_string(n) + "/CounterData/" + p);
    f.requireClip("tapAgain");
}

void MarketStore_Counters::ops(Ops& o) {
    // This operation expects the counter node itself as sender, while InstantUpgrade expects a
    // button two levels below it.
    o.add("counterUpgrade", [this](Node* sender) { counterUpgrade(sender); });
    o.add("UpgradeBtn", [this](Node*) { UpgradeBtn(); });
    o.add("crossBtn", [this](Node*) { crossBtn(); });
    o.add("false_me", [this](Node*) { false_me(); });
    o.add("InstantUpgrade", [this](Node* sender) { InstantUpgrade(sender); });
    o.add("CheckRemainingTime", [this](Node*) { CheckRemainingTime(); });
    // Each call counts as one second for every running upgrade, whoever makes it.
    o.add("counterUpgradeTimer", [this](Node*) { counterUpgradeTimer(); });
    o.add("checkForUpgradableCounters", [this](Node*) { checkForUpgradableCounters(); });
    o.add("resetCoinGem", [this](Node*) { resetCoinGem(); });
    o.add("backHome", [this](Node*) { backHome(); });
    o.add("playGame", [this](Node*) { playGame(); });
}

void MarketStore_Counters::fillDefaults() {
    if (AllMarketCounter.empty())
        for (int n = 1; n <= kCounters; ++n) {
            Node* c = node()->find("**/counter" + std::to_string(n));
            if (!c) logError("MarketStore_Counters: the scene has no counter" + std::to_string(n));
            // A counter that was not found is still added, as nullptr, so that index n - 1 keeps
            // meaning counter n.
            AllMarketCounter.push_back(c);
        }
    fitList(AllMarketCounter, kCounters, "AllMarketCounter", [](size_t) { return nullptr; });
    // Must come before the descriptions, whose fallback reads countersName.
    fitList(countersName, kCounters, "countersName", [](size_t i) { return std::string(kNames[i]); });
    // Counter 1 gets 3001 and counter 19 gets 3019. The id ties an upgrade to its notification,
    // and CheckRemainingTime asks for the time left by the same id, so ids must differ between
    // counters.
    fitList(counterNotiID, kCounters, "counterNotiID", [](size_t i) { return 3001 + int(i); });
    fitList(descriptions, kCounters, "descriptions",
            [this](size_t i) { return countersName[i] + " is upgraded."; });
    // Two prices per counter, laid flat: entries 4 and 5 are counter 3's, 211 and 426 by default.
    fitList(CounterUpgradePrice, kCounters * 2, "CounterUpgradePrice",
            [](size_t i) { return kPrices[i / 2][i % 2]; });
    fitList(CounterUpgradeInstantPrice, kCounters * 2, "CounterUpgradeInstantPrice",
            [](size_t i) { return kInstantPrices[i % 2]; });
    fitList(upgradeTime, 2, "upgradeTime", [](size_t i) { return kUpgradeSeconds[i]; });
    fitList(pictureSize, kMaxLevel, "pictureSize", [](size_t i) { return kPictureEdges[i]; });
    fitList(greenArrow, 3, "greenArrow", [](size_t i) { return std::string(kGreen[i]); });
    fitList(yellowArrow, 3, "yellowArrow", [](size_t i) { return std::string(kYellow[i]); });
    // An entry with no picture is left empty, which showLevel and counterUpgrade take as a sign to
    // keep the sprite's present picture.
    for (auto* pics : {&countersUpg_FirstImg, &countersUpg_SecImg, &countersUpg_ThirdImg})
        fitList(*pics, kCounters, "the counter pictures", [](size_t) { return std::string(); });
    // Runs after both arrow lists were fitted to three entries, so from[i] exists for each slot. A
    // text that is no colour is logged and shown as white.
    auto colours = [](const std::vector<std::string>& from, std::array<Color, 3>& to, const char* name) {
        for (size_t i = 0; i < to.size(); ++i) {
            auto c = parseColor(from[i]);
            if (!c) logError(std::string("MarketStore_Counters: ") + name + " holds \"" + from[i] + "\", not \"#rrggbb\"");
            to[i] = c.value_or(Color{1, 1, 1, 1});
        }
    };
    colours(greenArrow, green_, "greenArrow");
    colours(yellowArrow, yellow_, "yellowArrow");
}

// The screen is dressed as soon as it exists, so its first frame already shows the counters
// as they stand.
void MarketStore_Counters::awake() {
    currentCounterClicked = 0;
    // Has to precede openScreen, which indexes the fitted lists without checking their length.
    fillDefaults();
    openScreen();
}

void MarketStore_Counters::onDestroy() { currentCounterClicked = 0; }

void MarketStore_Counters::openScreen() {
    KeyValueStore* s = store();
    if (!s) return;
    if (totalCoin_lbl) totalCoin_lbl->setText(std::to_string(s->getInt(keys::Total_cash)));
    if (totalGem_lbl) totalGem_lbl->setText(std::to_string(s->getInt(keys::Total_gem)));
    if (UpgradePrompt) UpgradePrompt->setActive(false);

    for (int n = 1; n <= kCounters; ++n) {
        Node* c = counterNode(n);
        if (!c) continue;
        // The raw number is read only for the warning. Display goes through levelOf, so a stored 0
        // appears as level 1, and the saved value is not corrected here.
        int stored = s->getInt(keys::counterUpgradeNo(n), 1);
        if (stored < 1 || stored > kMaxLevel)
            logWarn("\"" + keys::counterUpgradeNo(n) + "\" holds " + std::to_string(stored) +
                    "; counter" + std::to_string(n) + " is shown at level " + std::to_string(levelOf(n)));
        if (Node* title = part(n, "CounterData/title")) title->setText(countersName[size_t(n - 1)]);
        bool bought = s->getInt(keys::counterBought(n)) == 1;
        c->setActive(bought);
        if (bought) showLevel(n);
    }
    // The order matters: checkForUpgradableCounters hides the arrows of the counters in
    // upgradingCounter, and this call is what fills that list.
    CheckRemainingTime();
    checkForUpgradableCounters();
}

KeyValueStore* MarketStore_Counters::store() const {
    KeyValueStore* s = engine().service<KeyValueStore>();
    // Nearly every method asks for the store, so its absence is logged once per component and not
    // at each call.
    if (!s && !warnedNoStore_) {
        warnedNoStore_ = true;
        logError("MarketStore_Counters: no state store; the counter store does nothing");
    }
    return s;
}

// nullptr stands both for a number out of range and for a counter the scene lacks; callers treat
// the two alike.
Node* MarketStore_Counters::counterNode(int counter) const {
    if (counter < 1 || counter > int(AllMarketCounter.size())) return nullptr;
    return AllMarketCounter[size_t(counter - 1)];
}

int MarketStore_Counters::counterNumberOf(const Node* counter) const {
    auto it = std::find(AllMarketCounter.begin(), AllMarketCounter.end(), counter);
    // The null test is needed because the list can hold nullptr for an absent counter, which a
    // null argument would otherwise match.
    return counter && it != AllMarketCounter.end() ? int(it - AllMarketCounter.begin()) + 1 : 0;
}

Node* MarketStore_Counters::part(int counter, const std::string& path) const {
    Node* c = counterNode(counter);
    Node* p = c ? c->find(path) : nullptr;
    // Warns only when the counter is there but the part is not; for an absent counter the result
    // is a silent nullptr.
    if (c && !p) logWarn("counter" + std::to_string(counter) + " has no " + path);
    return p;
}

Node* MarketStore_Counters::pictureNode(int counter) const {
    Node* c = counterNode(counter);
    // The baskets' picture is read from the first child, the stand that showLevel dresses along
    // with the counter.
    if (c && counter == kBasketCounter) return c->child(0);
    return c;
}

const std::string& MarketStore_Counters::pictureFor(int counter, int level) const {
    const auto& pics = level >= 3 ? countersUpg_ThirdImg : level == 2 ? countersUpg_SecImg : countersUpg_FirstImg;
    return pics[size_t(counter - 1)];
}

int MarketStore_Counters::levelOf(int counter) const {
    KeyValueStore* s = store();
    int level = s ? s->getInt(keys::counterUpgradeNo(counter), 1) : 1;
    // The clamp keeps every table lookup by level in range, even when the save holds a number
    // outside it.
    return std::clamp(level, 1, kMaxLevel);
}

int MarketStore_Counters::priceOf(int counter, int level) const {
    // Counter 3 at level 2 reads entry (3 - 1) * 2 + 2 - 1 = 5, by default 426. The top level has
    // no price of its own and would get the level 2 one, so callers check for it first.
    return CounterUpgradePrice[size_t((counter - 1) * 2 + std::clamp(level, 1, 2) - 1)];
}

std::string MarketStore_Counters::upgradeDescription(int counter, int level) {
    bool first = level <= 1;
    if (counter >= 1 && counter <= 15) return first ? "Capacity 3 to 6" : "Capacity 6 to 9";
    if (counter == kBasketCounter) return first ? "Quantity 4 to 6" : "Quantity 6 to 8";
    if (counter == kCartCounter) return first ? "Cart Capacity 10 to 15" : "Cart Capacity 15 to 20";
    return "";
}

// Looks at the in-memory list and not at the store, so the answer is only as fresh as the last
// CheckRemainingTime.
bool MarketStore_Counters::isUpgrading(int counter) const {
    return std::find(upgradingCounter.begin(), upgradingCounter.end(), counter) != upgradingCounter.end();
}

void MarketStore_Counters::showLevel(int counter) {
    int level = levelOf(counter);
    const std::string& pic = pictureFor(counter, level);
    float edge = float(pictureSize[size_t(level - 1)]);
    auto dress = [&](Node* n) {
        // Without a picture the size stays as it was too, so a sprite never gets the new edge with
        // the old image.
        if (!n || !n->sprite || pic.empty()) return;
        n->sprite->id = pic;
        n->sprite->size = {edge, edge};
    };
    Node* c = counterNode(counter);
    dress(c);
    if (counter == kBasketCounter) {
        Node* stand = c ? c->child(0) : nullptr;
        if (!stand) {
            logWarn("counter18 has no basket stand");
        } else {
            dress(stand);
            // Sets every child one way or the other: at level 2 children 0 to 5 are shown and the
            // rest hidden.
            for (size_t i = 0; i < stand->childCount(); ++i)
                stand->child(i)->setActive(int(i) < kBasketsShown[size_t(level - 1)]);
        }
    }
    if (Node* lv = part(counter, "CounterData/level")) lv->setText(levelText(level));
}

void MarketStore_Counters::colourArrow(int counter, int coins) {
    Node* arrow = part(counter, "CounterData/upgradeArrow");
    if (!arrow) return;
    int level = levelOf(counter);
    // At the top level there is no next price to compare with, so the colours are left alone.
    if (level >= kMaxLevel) return;
    // Having exactly the price is enough for green: 50 coins turn counter 1's arrow green at level
    // 1 by default.
    const auto& colours = coins >= priceOf(counter, level) ? green_ : yellow_;
    for (size_t i = 0; i < colours.size(); ++i)
        if (Node* chevron = arrow->child(i); chevron && chevron->sprite) chevron->sprite->color = colours[i];
}

// The arrows depend on the coins, the levels and the running upgrades, so this has to run again
// when coins change; resetCoinGem does that.
void MarketStore_Counters::checkForUpgradableCounters() {
    KeyValueStore* s = store();
    if (!s) return;
    int coins = s->getInt(keys::Total_cash);
    for (int n = 1; n <= kCounters; ++n) {
        Node* c = counterNode(n);
        if (!c) continue;
        int level = levelOf(n);
        if (Node* arrow = part(n, "CounterData/upgradeArrow"))
            arrow->setActive(c->activeSelf() && !isUpgrading(n) && level < kMaxLevel);
        colourArrow(n, coins);
    }
}

void MarketStore_Counters::showMessage(int counter, const std::string& text) {
    SoundController::play("decorationTap");
    Node* label = part(counter, "CounterData/notEnoughCoins");
    if (!label) return;
    label->setText(text);
    label->setActive(true);
    playAnimation(label, "tapAgain", engine().anims());
    // One timer name per counter lets messages on different counters run side by side. Cancelling
    // first makes a second tap on the same counter restart the display time instead of being
    // hidden early by the first one.
    std::string timer = "message" + std::to_string(counter);
    cancelInvoke(timer);
    invoke(timer, float(messageSeconds), [label] { label->setActive(false); });
}

void MarketStore_Counters::openCurrencyShop(bool coins) {
    const char* op = coins ? "coin_btn" : "gem_btn";
    // Asks the shop's components in turn and stops at the first whose callOp returns true. The log
    // line below is reached when none does, or when no shop is set.
    if (InAppPrompt)
        for (auto& c : InAppPrompt->components())
            if (c->callOp(op)) return;
    logInfo(std::string("MarketStore_Counters: no currency shop here to open on its ") + (coins ? "coin" : "gem") +
            " page");
}

// Only opens the prompt; no coins move until UpgradeBtn. A running upgrade is refused first, then
// a full level, then a lack of coins, which opens the currency shop instead.
void MarketStore_Counters::counterUpgrade(Node* counter) {
    int n = counterNumberOf(counter);
    if (!n) {
        logWarn("counterUpgrade: " + (counter ? counter->path() : std::string("nothing")) + " is not a market counter");
        return;
    }
    KeyValueStore* s = store();
    if (!s) return;
    Node* bar = part(n, "CounterData/fillBar");
    // Here a running upgrade is recognised by its visible bar, which UpgradeBtn switches on and
    // showCompletion switches off.
    if (bar && bar->activeSelf()) {
        showMessage(n, "Upgrading in process");
        return;
    }
    int level = levelOf(n);
    if (level >= kMaxLevel) {
        showMessage(n, "Fully Upgraded");
        return;
    }
    int price = priceOf(n, level);
    if (s->getInt(keys::Total_cash) < price) {
        openCurrencyShop(true);
        SoundController::play("errorSound");
        return;
    }
    if (!UpgradePrompt) {
        logWarn("MarketStore_Counters: no upgrade prompt to open");
        return;
    }
    // Set only after every refusal has passed, so a tap that opens nothing leaves the earlier
    // choice as it was.
    currentCounterClicked = n;
    auto promptPart = [this](const std::string& p) {
        Node* node = UpgradePrompt->find("prompt/" + p);
        if (!node) logWarn("the upgrade prompt has no prompt/" + p);
        return node;
    };
    float scale = n == kStoreCounter ? 0.68f : 0.8f;
    Node* pic = pictureNode(n);
    // Copies what the counter shows at this moment, so the left picture matches the scene even
    // where no picture is listed for the level.
    if (Node* cur = promptPart("currentImg"); cur && cur->sprite && pic && pic->sprite) {
        cur->sprite->id = pic->sprite->id;
        cur->sprite->size = pic->sprite->size;
        cur->transform.scale = {scale, scale, 1};
    }
    if (Node* fin = promptPart("finalImg"); fin && fin->sprite) {
        if (const std::string& next = pictureFor(n, level + 1); !next.empty()) fin->sprite->id = next;
        // The list starts with level 1 at index 0, so index `level` is the next level's edge: at
        // level 1 it reads entry 1, by default 86. The check for the top level above keeps it in
        // range.
        float edge = float(pictureSize[size_t(level)]);
        fin->sprite->size = {edge, edge};
        fin->transform.scale = {scale, scale, 1};
    }
    // The same emoji grows by level, so the badges say which level each picture is.
    if (Node* lv = promptPart("currentLv/text")) lv->setText(levelText(level));
    if (Node* lv = promptPart("finalLv/text")) lv->setText(levelText(level + 1));
    if (Node* d = promptPart("description")) d->setText(upgradeDescription(n, level));
    if (Node* name = promptPart("item_name")) name->setText(countersName[size_t(n - 1)]);
    if (Node* amount = promptPart("UpgradeBtn/amount")) amount->setText(std::to_string(price));
    openPrompt(*this, UpgradePrompt);
}

void MarketStore_Counters::UpgradeBtn() {
    int n = currentCounterClicked;
    KeyValueStore* s = store();
    if (!n || !s || !counterNode(n)) return;
    // Level, price and coins are read afresh instead of being taken from the prompt, whose figures
    // date from when it was opened.
    int level = levelOf(n);
    if (level >= kMaxLevel) return;
    int price = priceOf(n, level);
    int coins = s->getInt(keys::Total_cash);
    if (coins < price) return;
    // The payment, the timer and the listing are one operation: a crash or a full disk keeps all
    // of it or none.
    if (!s->canWrite()) return;
    bool saved = s->transaction([&] {
        s->setInt(keys::Total_cash, coins - price);
        // The id must be the counter's own and the duration that of its present level, because the
        // time left is later asked for by this id. Counter 1 at level 1 uses 3001 and 600 seconds
        // by default.
        sendNotfication(counterNotiID[size_t(n - 1)], upgradeTime[size_t(level - 1)], descriptions[size_t(n - 1)]);
        s->setText(keys::UpgradingCounterList, UpgradingCounterList::with(s->getText(keys::UpgradingCounterList), n));
        // Upgrades are counted when they start; completing one adds nothing here.
        s->setInt(keys::UpgradeMarket_achievement, s->getInt(keys::UpgradeMarket_achievement) + 1);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    // Comes after the save, since it reads the list from the store: the new counter joins the
    // timer and those already running get their time left again.
    CheckRemainingTime();

    if (Node* arrow = part(n, "CounterData/upgradeArrow")) arrow->setActive(false);
    if (Node* bar = part(n, "CounterData/fillBar")) bar->setActive(true);
    if (Node* instant = part(n, "CounterData/instantUpGrade")) instant->setActive(true);
    // The first price shown is the table's, at index (n - 1) * 2 + level - 1. From then on
    // counterUpgradeTimer replaces it with one worked out from the seconds left.
    if (Node* amount = part(n, "CounterData/instantUpGrade/amount"))
        amount->setText(std::to_string(CounterUpgradeInstantPrice[size_t((n - 1) * 2 + level - 1)]));

    if (UpgradePrompt) UpgradePrompt->setActive(false);
    currentCounterClicked = 0;
    SoundController::play("upgradeOrPurchaseSound");
    resetCoinGem();
}

void MarketStore_Counters::crossBtn() {
    // Cleared before the prompt has finished closing, so a press on UpgradeBtn in the meantime
    // finds 0 and buys nothing.
    currentCounterClicked = 0;
    closePrompt(*this, UpgradePrompt, kPromptCloseSeconds, [this] { false_me(); });
}

void MarketStore_Counters::false_me() {
    if (UpgradePrompt) UpgradePrompt->setActive(false);
    SoundController::play("promptOutSound");
}

void MarketStore_Counters::InstantUpgrade(Node* button) {
    // Climbs from instantUpGrade through CounterData to the counter, so the button has to stay
    // exactly two levels below it.
    Node* counter = button && button->parent() ? button->parent()->parent() : nullptr;
    int n = counterNumberOf(counter);
    KeyValueStore* s = store();
    if (!n || !s) {
        logWarn("InstantUpgrade: the button does not sit on a market counter");
        return;
    }
    // Without this test a press on an idle counter would trade gems for a level that was never
    // started with coins.
    if (!isUpgrading(n)) {
        logWarn("InstantUpgrade: counter" + std::to_string(n) + " has no upgrade running");
        return;
    }
    // The gems charged are the number shown on the button, so that label must hold a plain
    // integer; added text or digit grouping could make it unreadable as a price.
    Node* amount = button->find("amount");
    auto price = amount ? parseInt32(amount->text()) : std::nullopt;
    if (!price) {
        logWarn("InstantUpgrade: the instant price of counter" + std::to_string(n) + " is not shown as a number");
        return;
    }
    int gems = s->getInt(keys::Total_gem);
    if (gems < *price) {
        openCurrencyShop(false);
        SoundController::play("errorSound");
        return;
    }
    if (!s->canWrite()) return;
    // Gems, level and list change together, so a failed save takes no gems and leaves the upgrade
    // running.
    bool saved = s->transaction([&] {
        s->setInt(keys::Total_gem, gems - *price);
        saveCompletion(n);
        cancelNotfication(counterNotiID[size_t(n - 1)], kCancelDelay, descriptions[size_t(n - 1)]);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    resetCoinGem();
    showCompletion(n);
    // Rebuilds the lists from the store after showCompletion has dropped this counter, and leaves
    // the timer off if no upgrade remains.
    CheckRemainingTime();
}

bool MarketStore_Counters::completeUpgrade(int counter) {
    KeyValueStore* s = store();
    // On false the screen and both lists are untouched, which counterUpgradeTimer relies on to try
    // the same counter again.
    if (!s || !s->canWrite() || !s->transaction([&] { saveCompletion(counter); })) return false;
    showCompletion(counter);
    return true;
}

// Makes several writes that belong together, so it is to be called inside a transaction, as
// completeUpgrade and InstantUpgrade do. It changes nothing on screen.
void MarketStore_Counters::saveCompletion(int counter) {
    KeyValueStore* s = store();
    if (!s) return;
    // Read before the write below, because levelOf looks at the same key; before and after then
    // show whether a level was really gained.
    int before = levelOf(counter);
    int after = std::min(before + 1, kMaxLevel);
    s->setInt(keys::counterUpgradeNo(counter), after);
    s->setText(keys::UpgradingCounterList, UpgradingCounterList::without(s->getText(keys::UpgradingCounterList), counter));
    // A counter listed while already at the top (a damaged save) only leaves the list.
    if (after > before) {
        // The store counter also raises the market store's limit by one step, on top of whatever
        // limit is saved.
        if (counter == kStoreCounter) s->setInt(keys::MarketStoreLimit, s->getInt(keys::MarketStoreLimit) + kStoreLimitStep);
        // The cart keeps a second level under its own key, which has to advance along with the
        // counter's; a missing value counts as 1.
        if (counter == kCartCounter)
            s->setInt(keys::cart_upgradeNo, std::min(s->getInt(keys::cart_upgradeNo, 1) + 1, kMaxLevel));
    }
}

void MarketStore_Counters::showCompletion(int counter) {
    KeyValueStore* s = store();
    if (Node* fill = part(counter, "CounterData/fillBar/fill")) fill->setFill(1);
    // The new level is already saved by now, so levelOf returns it, and the arrow comes back only
    // if another upgrade is left.
    int after = levelOf(counter);
    if (Node* arrow = part(counter, "CounterData/upgradeArrow")) arrow->setActive(after < kMaxLevel);
    if (s) colourArrow(counter, s->getInt(keys::Total_cash));
    if (Node* bar = part(counter, "CounterData/fillBar")) bar->setActive(false);
    if (Node* instant = part(counter, "CounterData/instantUpGrade")) instant->setActive(false);
    showLevel(counter);
    for (size_t i = 0; i < upgradingCounter.size(); ++i)
        if (upgradingCounter[i] == counter) {
            // Both lists lose the same index, otherwise later counters would be paired with
            // another's time. The loop ends here because the erase has shifted the entries.
            eraseAt(upgradingCounter, i);
            eraseAt(upgradingCounterRemainingTime, i);
            break;
        }
}

void MarketStore_Counters::CheckRemainingTime() {
    // Cancelling before the early returns means no timer is left over for empty lists, and
    // repeated calls do not stack timers.
    cancelInvoke(kTimer);
    upgradingCounter.clear();
    upgradingCounterRemainingTime.clear();
    KeyValueStore* s = store();
    if (!s) return;
    auto listed = UpgradingCounterList::parse(s->getText(keys::UpgradingCounterList));
    for (auto& bad : listed.rejected)
        logWarn(std::string("\"") + keys::UpgradingCounterList + "\" holds \"" + bad + "\", which is not a counter 1-19; left out");
    if (listed.counters.empty()) return;
    HostActivity* host = engine().service<HostActivity>();
    if (!host) {
        // The upgrades stay listed in the store, so a later call with a host picks them up again.
        logError("MarketStore_Counters: no host to ask how long the counter upgrades have left; they wait");
        return;
    }
    for (int n : listed.counters) {
        // Left out of the timer only; its entry in the store is kept.
        if (!counterNode(n)) {
            logWarn("counter" + std::to_string(n) + " is upgrading but not in this scene; left out");
            continue;
        }
        upgradingCounter.push_back(n);
        // Added in step with the counter above so that equal indexes belong together. An upgrade
        // already overdue gets 0 and is completed on the first tick.
        upgradingCounterRemainingTime.push_back(std::max(0, secondsLeft(*host, counterNotiID[size_t(n - 1)])));
    }
    if (!upgradingCounter.empty()) invokeRepeating(kTimer, 0, 1, [this] { counterUpgradeTimer(); });
}

void MarketStore_Counters::counterUpgradeTimer() {
    // The index moves on only where an entry stays. When the first of {4, 7} completes, 7 slides
    // to index 0 and must be handled next, not skipped.
    for (size_t i = 0; i < upgradingCounter.size();) {
        int n = upgradingCounter[i];
        // The second is taken off before the test, so an entry with 1 left completes on this tick.
        int r = --upgradingCounterRemainingTime[i];
        if (r < 1) {
            if (completeUpgrade(n)) continue;  // drops entry i from both lists
            // Not saved: it stays due and is tried again next second.
            upgradingCounterRemainingTime[i] = 1;
            ++i;
            continue;
        }
        if (Node* bar = part(n, "CounterData/fillBar")) bar->setActive(true);
        if (Node* instant = part(n, "CounterData/instantUpGrade")) instant->setActive(true);
        if (Node* time = part(n, "CounterData/fillBar/time")) time->setText(upgradeRemainingTimeText(r));
        // The saved level is still the one the upgrade started from, which picks its duration. The
        // cap at 2 keeps the index valid for a counter listed at the top level.
        int duration = upgradeTime[size_t(std::min(levelOf(n), 2) - 1)];
        // With 150 of 600 seconds left the bar is 0.75 full. The floor of 1 avoids a division by
        // zero, and the clamp covers a time left that exceeds the duration.
        if (Node* fill = part(n, "CounterData/fillBar/fill"))
            fill->setFill(std::clamp(1.f - float(r) / float(std::max(1, duration)), 0.f, 1.f));
        if (Node* amount = part(n, "CounterData/instantUpGrade/amount"))
            amount->setText(std::to_string(instantFinishPrice(r)));
        ++i;
    }
    // Stops the repeating call once the last upgrade is done; CheckRemainingTime starts it again
    // when there is one to count.
    if (upgradingCounter.empty()) cancelInvoke(kTimer);
}

// Call it after the new totals are saved: the labels count towards what the store returns, and the
// arrows are judged by the same coins.
void MarketStore_Counters::resetCoinGem() {
    KeyValueStore* s = store();
    if (!s) return;
    CountUpLabel coins;
    coins.label = totalCoin_lbl;
    // The total is a callback holding the store's pointer, so the store has to outlive the count.
    coins.total = [s] { return s->getInt(keys::Total_cash); };
    coins.addAnim = coinAddAnim;
    coins.addSound = "coinCollectSound";
    coins.addWait = kCounterGainWait;
    coins.decreaseAnim = engine().find("**/coinData/coin_decrease");
    startCountUp(*this, kCoinCount, std::move(coins));

    CountUpLabel gems;
    gems.label = totalGem_lbl;
    gems.total = [s] { return s->getInt(keys::Total_gem); };
    gems.addAnim = gemAddAnim;
    gems.addSound = "gemCollectSound";
    gems.addWait = kCounterGainWait;
    gems.addEffect = CountUpLabel::AddEffect::BeforeEachStep;
    gems.decreaseAnim = engine().find("**/gemData/gem_decrease");
    startCountUp(*this, kGemCount, std::move(gems));

    checkForUpgradableCounters();
    // While isLoadFromServer is set, no cloud save is requested from here.
    if (!getFlag(*s, keys::isLoadFromServer)) outbound(engine()).cloudSave().requestCloudSave();
}

void MarketStore_Counters::sendNotfication(int notiID, int64_t preparationTime, const std::string& description) {
    HostActivity* host = engine().service<HostActivity>();
    if (!host) {
        logError("MarketStore_Counters: no host to schedule notification " + std::to_string(notiID));
        return;
    }
    scheduleNotification(*host, description, preparationTime, notiID);
}

// Takes the id and description the upgrade was scheduled with; InstantUpgrade passes kCancelDelay
// as the time, not the upgrade's duration.
void MarketStore_Counters::cancelNotfication(int notiID, int64_t preparationTime, const std::string& description) {
    HostActivity* host = engine().service<HostActivity>();
    if (!host) {
        logError("MarketStore_Counters: no host to cancel notification " + std::to_string(notiID));
        return;
    }
    cancelNotification(*host, description, preparationTime, notiID);
}

void MarketStore_Counters::backHome() {
    SoundController::play("uibuttonClickSound");
    // Set before the scene change is requested, so the flag is already in place when the home
    // scene comes up.
    Farm_UIHandling::isfromStore = true;
    engine().loadScene(scenes::home);
}

void MarketStore_Counters::playGame() {
    SoundController::play("uibuttonClickSound");
    engine().loadScene(scenes::market_gameplayD);
}

} // namespace qm
