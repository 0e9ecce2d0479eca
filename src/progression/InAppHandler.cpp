/*
 * Sells coin packs for gems and offers rewarded videos from a prompt with a coin page and a gem
 * page. The coin and gem buttons and the outbound door lead through openFromButton, which may
 * freeze the farm camera, to openInAppPrompt, which shows the prompt, the chosen page and the
 * banners. BuyCoin finds the pack from the pressed button, moves both totals in one operation and
 * closes the shop through cross_Prompt. frozeCamera_ carries the camera's state from opening to
 * closing.
 */
#include "progression/InAppHandler.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/CurrencyLabels.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr double kHideAfter = 0.5;
const std::vector<int> kCoinAmount{100, 300, 600, 1400, 4000, 10000};
const std::vector<int> kCoinBuyPrice{10, 25, 50, 100, 250, 500};

std::string packName(int n) { return "pack" + std::to_string(n); }
} // namespace

void InAppHandler::describe(Fields& f) {
    f.ints("coinAmount", coinAmount);
    f.ints("coinBuyPrice", coinBuyPrice);
    f.node("coinPage", coinPage);
    f.node("gemPage", gemPage);
    f.node("coinTab", coinTab);
    f.node("gemTab", gemTab);
    f.node("Watch_video_coins_btn", Watch_video_coins_btn, false);
    f.node("Watch_video_gems_btn", Watch_video_gems_btn, false);
    f.sprite("tabSelected", tabSelected);
    f.sprite("tabUnselected", tabUnselected);
    for (int n = 1; n <= kPacks; ++n) {
        f.requirePath("./prompt/coinPage/" + packName(n) + "/amount");
        f.requirePath("./prompt/coinPage/" + packName(n) + "/buy/amount");
    }
    f.requireSound("coinPurchaseSound");
}

void InAppHandler::ops(Ops& o) {
    o.add("coin_btn", [this](Node*) { coin_btn(); });
    o.add("gem_btn", [this](Node*) { gem_btn(); });
    o.add("coinTab", [this](Node*) { showPage(true); });
    o.add("gemTab", [this](Node*) { showPage(false); });
    o.add("BuyCoin", [this](Node* b) { BuyCoin(b); });
    o.add("cross_Prompt", [this](Node*) { cross_Prompt(); });
    o.add("Watch_video_gems_btn", [this](Node*) {
        outbound(engine()).ads().requestRewardedVideo(AdsOutbound::kRewardInappGems);
    });
    o.add("Watch_video_coins_btn", [this](Node*) {
        outbound(engine()).ads().requestRewardedVideo(AdsOutbound::kRewardInappCoins);
    });
}

void InAppHandler::awake() {
    // One wrong list replaces both, so amounts and prices stay paired and the index n - 1 is valid
    // for each pack from here on.
    if (coinAmount.size() != size_t(kPacks) || coinBuyPrice.size() != size_t(kPacks)) {
        logError("InAppHandler: the shop needs " + std::to_string(kPacks) + " coin amounts and prices, not " +
                 std::to_string(coinAmount.size()) + " and " + std::to_string(coinBuyPrice.size()) +
                 "; it sells the standard packs");
        coinAmount = kCoinAmount;
        coinBuyPrice = kCoinBuyPrice;
    }
    for (int n = 1; n <= kPacks; ++n) {
        Node* pack = coinPage ? coinPage->findChild(packName(n)) : nullptr;
        if (Node* l = scenePart(pack, "amount")) l->setText(std::to_string(coinAmount[size_t(n - 1)]));
        if (Node* l = scenePart(pack, "buy/amount")) l->setText(std::to_string(coinBuyPrice[size_t(n - 1)]));
    }
    node()->setActive(false);
    GameOutbound& door = outbound(engine());
    if (door.standingIn(door.farmParts())) door.install(static_cast<FarmPartsOutbound*>(this));
    else logInfo("InAppHandler: another currency shop answers the door; this one opens by its own buttons");
}

void InAppHandler::onDestroy() {
    // The comparison keeps a shop that never got the door from clearing another's entry.
    if (&outbound(engine()).farmParts() == this) outbound(engine()).install(static_cast<FarmPartsOutbound*>(nullptr));
}

// A prompt that is still visible but ignores clicks counts as closed, so BuyCoin and cross_Prompt
// do nothing while it is in that state.
bool InAppHandler::isOpen() const { return node()->activeSelf() && !node()->ignoresClicks; }

void InAppHandler::openCurrencyShop(bool coins) { openFromButton(coins); }

void InAppHandler::openFromButton(bool coins) {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (s && getFlag(*s, keys::isTutorialActive)) {
        logInfo("InAppHandler: the shop stays shut during the farm tutorial");
        return;
    }
    // Only a shop that froze the camera frees it: over another farm prompt it stays frozen.
    if (Farm_UIHandling::FUM && !node()->activeSelf()) {
        // Skipped when the shop is already active: a second press would find the camera frozen by
        // the shop itself, record false, and the camera would stay frozen after closing.
        frozeCamera_ = !cameraMovement::isStopCameraFun;
        cameraMovement::isStopCameraFun = true;
    }
    openInAppPrompt(coins);
}

// Also called by BuyCoin to turn an open shop to its gem page, so it leaves the camera and
// frozeCamera_ alone.
void InAppHandler::openInAppPrompt(bool isCoin) {
    openPrompt(*this, node());
    showPage(isCoin);
    outbound(engine()).ads().showBanners();
}

void InAppHandler::showPage(bool coins) {
    for (auto [tab, selected] : {std::pair{coinTab, coins}, std::pair{gemTab, !coins}})
        if (tab && tab->sprite) tab->sprite->id = selected ? tabSelected : tabUnselected;
    if (coinPage) coinPage->setActive(coins);
    if (gemPage) gemPage->setActive(!coins);
}

// Reads the pack number from the name of the button's parent and returns 0 for anything else.
// "pack3" gives 3; "pack", "pack3x" and "pack7" give 0, as the whole rest of the name must be a
// number from 1 to kPacks.
int InAppHandler::packOf(const Node* button) const {
    const Node* pack = button ? button->parent() : nullptr;
    if (!pack || pack->name.rfind("pack", 0) != 0) return 0;
    const std::string& name = pack->name;
    int n = 0;
    auto [end, ec] = std::from_chars(name.data() + 4, name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size() || n < 1 || n > kPacks) return 0;
    return n;
}

void InAppHandler::BuyCoin(Node* button) {
    if (!isOpen()) return;  // closing: its buttons are dead
    const int n = packOf(button);
    if (!n) {
        logWarn("BuyCoin: " + (button ? button->path() : std::string("nothing")) + " is not the buy button of pack1..pack" +
                std::to_string(kPacks));
        return;
    }
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (!s) return;
    const int price = coinBuyPrice[size_t(n - 1)], coins = coinAmount[size_t(n - 1)];
    const int gems = s->getInt(keys::Total_gem);
    // Too few gems is no error: the shop turns to the gem page and nothing is spent. Having
    // exactly the price is enough.
    if (gems < price) {
        openInAppPrompt(false);
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // Both totals change inside one operation, and its result decides whether the purchase counts.
    // With the standard packs, pack 3 takes 60 gems down to 10 and adds 600 coins.
    const bool saved = withinOperation(engine(), [&] {
        s->setInt(keys::Total_gem, gems - price);
        s->setInt(keys::Total_cash, s->getInt(keys::Total_cash) + coins);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    // The totals are already stored here, which the labels need, since they count towards the
    // stored values.
    refreshCurrencyLabels(engine());
    cross_Prompt();
    SoundController::play("coinPurchaseSound");
}

void InAppHandler::cross_Prompt() {
    if (!isOpen()) return;
    // Copied before the field is cleared, because the callback given to closePrompt needs the
    // value this opening had. It touches the camera only where there is a farm interface, so
    // closing the shop in the counter store leaves the flag alone.
    const bool release = frozeCamera_;
    frozeCamera_ = false;
    closePrompt(*this, node(), kHideAfter, [release] {
        if (release && Farm_UIHandling::FUM) cameraMovement::isStopCameraFun = false;
    });
    outbound(engine()).ads().hideBanners();
}

// Asks about the video on every update, but switches a button only when its state differs from the
// answer.
void InAppHandler::update(float) {
    const bool video = outbound(engine()).ads().rewardedVideoAvailable();
    for (Node* b : {Watch_video_coins_btn, Watch_video_gems_btn})
        if (b && b->activeSelf() != video) b->setActive(video);
}

} // namespace qm
