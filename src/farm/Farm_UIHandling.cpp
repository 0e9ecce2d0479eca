/*
 * Ties the farm screen's labels, prompts and buttons to the saved state. At scene start it fills
 * the labels, hides the panels and passes control to the truck, the tutorial and, outside the
 * tutorial, the ship. Later, button presses arrive through the names registered in ops(). Two
 * pieces of state link the prompts: cameraMovement::isStopCameraFun, set while a prompt freezes
 * the camera, and crossedPrompt, which cross_Prompt() leaves for enableCam() to read. update()
 * polls for videos and cloud data, and regaining focus brings crops, factories and the truck up to
 * date.
 */
#include "farm/Farm_UIHandling.h"
#include "farm/ShipHandling.h"
#include "farm/TruckHandling.h"
#include "farm/TutorialHandling.h"
#include "farm/cameraMovement.h"
#include "farm/factoryHandling.h"
#include "farm/cropHandling.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/ItemUnlock.h"
#include "progression/LevelProgress.h"
#include "shell/CountUpLabel.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "shell/SoundSettings.h"
#include "shell/dovrel_engine.h"
#include "shell/saveDATA.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

Farm_UIHandling* Farm_UIHandling::FUM = nullptr;
bool Farm_UIHandling::isfromStore = false;

namespace {
constexpr const char* kCoinCount = "resetCoinLbl_incremental";
constexpr const char* kGemCount = "resetGemLbl_incremental";
constexpr const char* kStoreCount = "restoreLbl_incremental";
} // namespace

void Farm_UIHandling::describe(Fields& f) {
    f.node("coinLbl", coinLbl);
    f.node("gemLbl", gemLbl);
    f.node("storeLbl", storeLbl);
    f.node("storeFill", storeFill);
    f.node("coinAddAnim", coinAddAnim, false);
    f.node("gemAddAnim", gemAddAnim, false);
    f.node("coinData", coinData, false);
    f.node("gemData", gemData, false);
    f.node("currencyShopIcon", currencyShopIcon, false);
    f.node("FarmStoreUpgrade_panel", FarmStoreUpgrade_panel);
    f.node("exit_panel", exit_panel);
    f.node("setting_panel", setting_panel);
    f.node("playerInfo_panel", playerInfo_panel, false);
    f.node("name_panel", name_panel, false);
    f.node("privacy_panel", privacy_panel, false);
    f.node("BuyCrop_Factory_panel", BuyCrop_Factory_panel, false);
    // Each entry pairs a scene name with the address of its member, so one loop registers them.
    // The first entry spells out std::pair to give the list its element type; the others follow
    // from it.
    for (auto [name, slot] : {std::pair{"UpgradeFactory_panel", &UpgradeFactory_panel}, {"Truck_panel", &Truck_panel},
                              {"FarmStore_panel", &FarmStore_panel},
                              {"farmCustomer_panel", &farmCustomer_panel}, {"instantBuy_panel", &instantBuy_panel},
                              {"Ship_panel", &Ship_panel}, {"rateUs_panel", &rateUs_panel},
                              {"rate_us_submit_prompt", &rate_us_submit_prompt}, {"save_panel", &save_panel},
                              {"LockItem_panel", &LockItem_panel}})
        f.node(name, *slot, false);
    f.nodes("watchVideoButtons", watchVideoButtons);
    f.sprites("countersItem", countersItem);
    f.sprites("bwCounterItem", bwCounterItem);
    f.sprites("farmStorage_image", farmStorage_image);
    f.sprites("marketStorage_image", marketStorage_image);
    f.sprite("greyButton", greyButton);
    f.sprite("upgradeButtonSprite", upgradeButtonSprite);
    f.texts("cropToBeReset", cropToBeReset);
    f.texts("factoryToBeReset", factoryToBeReset);
    f.nodes("Tutorial_ObjectOrder", Tutorial_ObjectOrder);
}

void Farm_UIHandling::ops(Ops& o) {
    o.add("SettingPrompt", [this](Node*) { SettingPrompt(); });
    o.add("soundBtnsHandling", [this](Node* b) { soundBtnsHandling(b); });
    o.add("cross_Prompt", [this](Node* b) { cross_Prompt(b); });
    o.add("closeUpgradepanel", [this](Node*) { closeUpgradepanel(); });
    o.add("storeBtn_farm", [this](Node* gg) { storeBtn_farm(gg); });
    o.add("storeBtn_market", [this](Node* gg) { storeBtn_market(gg); });
    o.add("mainBuildingFarm", [this](Node* gg) { mainBuildingFarm(gg); });
    o.add("upgradeFarmStore", [this](Node*) { upgradeFarmStore(); });
    o.add("infoBtn", [this](Node*) { infoBtn(); });
    o.add("enterName_ok", [this](Node*) { enterName_ok(); });
    o.add("openNamePrompt", [this](Node*) { openNamePrompt(); });
    o.add("privacyPolicyClick", [this](Node*) { privacyPolicyClick(); });
    o.add("cross_Prompt_policy", [this](Node*) { cross_Prompt_policy(); });
    o.add("exitYes", [this](Node*) { exitYes(); });
    o.add("saveYes", [this](Node*) { saveYes(); });
    o.add("saveNo", [this](Node*) { saveNo(); });
    o.add("openCurrencyShop", [this](Node*) { outbound(engine()).farmParts().openCurrencyShop(true); });
    // The handler runs long after this loop has ended, so it takes its own copy of kind.
    for (auto [op, kind] : {std::pair{"Watch_video_home_btn", AdsOutbound::kRewardHomeCoins},
                            {"Watch_video_exit_btn", AdsOutbound::kRewardExitCoins}})
        o.add(op, [this, kind = kind](Node*) { outbound(engine()).ads().requestRewardedVideo(kind); });
    o.add("rateBtn", [this](Node*) { rateBtn(); });
}

void Farm_UIHandling::awake() { FUM = this; }

void Farm_UIHandling::onDestroy() {
    // Clears the pointer only if it is still this object's, so a newer farm screen that has
    // already registered itself in awake() keeps its place.
    if (FUM == this) FUM = nullptr;
}

KeyValueStore* Farm_UIHandling::store() const { return engine().service<KeyValueStore>(); }

// Without a store the tutorial counts as off.
bool Farm_UIHandling::tutorialActive() const {
    KeyValueStore* s = store();
    return s && getFlag(*s, keys::isTutorialActive);
}

// Scene start.

void Farm_UIHandling::start() { startSteps(); }

void Farm_UIHandling::startSteps() {
    KeyValueStore* s = store();
    if (!s) {
        logError("Farm_UIHandling: no store; the farm shows nothing of the saved state");
        return;
    }
    resetMarketStoreTotal();
    if (coinLbl) coinLbl->setText(std::to_string(s->getInt(keys::Total_cash)));
    if (gemLbl) gemLbl->setText(std::to_string(s->getInt(keys::Total_gem)));
    setStoreLabel(s->getInt(keys::FarmStoreCurrentCount), s->getInt(keys::FarmStoreLimit));

    // Hidden before the truck, the tutorial and the ship get their calls below, so a prompt that
    // one of them opens is not closed again by this loop.
    for (Node* p : {UpgradeFactory_panel, BuyCrop_Factory_panel, FarmStoreUpgrade_panel, Truck_panel, FarmStore_panel, setting_panel,
                    farmCustomer_panel, instantBuy_panel, Ship_panel, rateUs_panel, save_panel, exit_panel,
                    rate_us_submit_prompt, playerInfo_panel, LockItem_panel})
        if (p) p->setActive(false);

    if (TruckHandling::instance) TruckHandling::instance->checkForTruckProcess();
    // The farm tune is started by the story screen (at once when it is not due, else by its start).
    if (TutorialHandling::TH) TutorialHandling::TH->checkForTut();
    else logInfo("Farm_UIHandling: this farm has no tutorial panel; no step or announcement is shown");
    // A farm not named yet keeps the sign's own text.
    if (Node* sign = engine().find("DecorationParent/FarmName/name"); sign && !s->getText(keys::PlayerName).empty())
        sign->setText(s->getText(keys::PlayerName) + "'s");

    // May be null, so each use below tests it.
    dovrel_engine* boot = dovrel_engine::find(engine());
    if (tutorialActive()) {
        if (boot) boot->FirstTimeEnter = false;
        if (currencyShopIcon && currencyShopIcon->button) currencyShopIcon->button->interactable = false;
    } else {
        // A set FirstTimeEnter skips the daily bonus once: the flag is cleared here, and the next
        // start of the farm makes the check. The tutorial branch clears it too, so the first start
        // after the tutorial is not skipped. Without a dovrel_engine the check is made straight
        // away.
        if (boot && boot->FirstTimeEnter) boot->FirstTimeEnter = false;
        else outbound(engine()).dailyBonus().checkDailyBonus();
        // The ship is checked at every start, the first arrival of a run included, so an order
        // or a trip that ended while the game was closed shows at once.
        if (ShipHandling* ship = ShipHandling::find(engine())) ship->checkForShip();
    }

    // Level 1 uses the first image and a level past the end uses the last: with 3 images, level 5
    // gives min(5, 3) - 1 = 2. An empty list has to be ruled out first, or the index would be -1.
    // At level 0 the sprite stays, and Farm_GamePlayHandle shows the grey overlay over the
    // building.
    int level = s->getInt(keys::FarmStoreUpgradeNo);
    if (level > 0 && !farmStorage_image.empty())
        if (Node* building = engine().find(kFarmStorePath); building && building->sprite)
            building->sprite->id = farmStorage_image[size_t(std::min<int>(level, int(farmStorage_image.size())) - 1)];
    if (!getFlag(*s, keys::isLoadFromServer)) outbound(engine()).cloudSave().requestCloudSave();
    outbound(engine()).ads().hideBanners();
}

void Farm_UIHandling::resetMarketStoreTotal() {
    KeyValueStore* s = store();
    if (!s) return;
    // The array is rewritten with its total as the sum, in one save.
    if (!withinOperation(engine(), [&] { ItemStock::marketStore.write(*s, ItemStock::marketStore.read(*s)); }))
        logWarn("Farm_UIHandling: the market store's total could not be saved");
}

// Labels.

void Farm_UIHandling::setStoreLabel(int count, int limit) {
    if (storeLbl) storeLbl->setText(std::to_string(count) + "/" + std::to_string(limit));
    // A limit of 0 gives an empty bar instead of a division by zero. The clamp keeps the bar in
    // range when the count exceeds the limit: 60 of 50 fills it completely, while the text still
    // reads 60/50.
    if (storeFill) storeFill->setFill(limit > 0 ? std::clamp(float(count) / float(limit), 0.f, 1.f) : 0.f);
}

// Starts both labels, whichever total changed. Each gets a function that reads the store, so the
// total is taken when it is asked for and not when this method runs.
void Farm_UIHandling::resetCoinGemLbl() {
    KeyValueStore* s = store();
    if (!s) return;
    CountUpLabel coins;
    coins.label = coinLbl;
    // Captures the store's pointer, so the store has to outlive the count.
    coins.total = [s] { return s->getInt(keys::Total_cash); };
    coins.addAnim = coinAddAnim;
    coins.addSound = "coinCollectSound";
    coins.decreaseAnim = coinData ? coinData->findChild("coin_decrease") : nullptr;
    startCountUp(*this, kCoinCount, std::move(coins));

    CountUpLabel gems;
    gems.label = gemLbl;
    gems.total = [s] { return s->getInt(keys::Total_gem); };
    gems.addAnim = gemAddAnim;
    gems.addSound = "gemCollectSound";
    gems.addEffect = CountUpLabel::AddEffect::BeforeEachStepWhileHidden;
    gems.decreaseAnim = gemData ? gemData->findChild("gem_decrease") : nullptr;
    startCountUp(*this, kGemCount, std::move(gems));

    // Held back by the same flag as the request at the end of startSteps().
    if (!getFlag(*s, keys::isLoadFromServer)) outbound(engine()).cloudSave().requestCloudSave();
}

namespace {
// An increase counts up one unit every 0.05 s; a decrease jumps to the new count.
Task storeCount(KeyValueStore* s, Node* label, std::function<void(int, int)> show) {
    co_await wait(0.7);
    int shown = 0;
    // Starts from what the label shows, using the text before the slash: "12/50" gives 12. Text
    // that is not a number leaves 0, and the label then counts up from there.
    if (std::string text = label->text(); auto v = parseInt32(text.substr(0, text.find('/')))) shown = *v;
    while (true) {
        // Read again on each pass, so items stored or taken out during the count are followed.
        int count = s->getInt(keys::FarmStoreCurrentCount), limit = s->getInt(keys::FarmStoreLimit);
        // This branch also ends a rise. From 3 with 5 stored, the label shows 3, 4 and 5; then
        // shown becomes 6, the test holds, and 5 is written once more before the loop stops. A
        // drop from 10 to 4 gets here on the first pass.
        if (count < shown) {
            show(count, limit);
            break;
        }
        show(shown, limit);
        ++shown;
        co_await wait(0.05);
    }
}
} // namespace

void Farm_UIHandling::resetStoreLbl() {
    KeyValueStore* s = store();
    if (!s || !storeLbl) return;
    // A screen that is not active skips the count and shows the final value at once.
    if (!isActiveAndEnabled()) {
        setStoreLabel(s->getInt(keys::FarmStoreCurrentCount), s->getInt(keys::FarmStoreLimit));
        return;
    }
    startSequence(kStoreCount, storeCount(s, storeLbl, [this](int c, int l) { setStoreLabel(c, l); }));
}

// Prompts.

void Farm_UIHandling::cross_Prompt(Node* button) {
    // The panel is taken to be two levels above the button: for exit_panel/prompt/crossBtn it is
    // exit_panel. A cross button has to sit at exactly that depth in its prompt.
    Node* panel = button && button->parent() ? button->parent()->parent() : nullptr;
    if (!panel) {
        logWarn("cross_Prompt: the button is not inside a prompt");
        return;
    }
    // Has to be set before closePrompt(), because enableCam() runs as its callback and learns from
    // this which prompt is going.
    crossedPrompt = panel;
    outbound(engine()).ads().hideBanners();
    closePrompt(*this, panel, kPromptHideDelay, [this] { enableCam(); });
}

void Farm_UIHandling::closeUpgradepanel() {
    // Starts a closing only for a panel that is open.
    for (Node* p : {BuyCrop_Factory_panel, UpgradeFactory_panel})
        if (p && p->activeSelf()) closePrompt(*this, p, kPromptHideDelay, [this] { enableCam(); });
}

// Runs as the callback of a closing: it decides whether the camera may move again, then hides the
// crossed prompt. The buy and upgrade panels are hidden whichever prompt was closed.
void Farm_UIHandling::enableCam() {
    for (Node* p : {BuyCrop_Factory_panel, UpgradeFactory_panel})
        if (p) p->setActive(false);
    // The instant-buy prompt closes over the customer's or the ship's prompt, which stays open.
    auto stillOpenBelow = [this](Node* p) { return p && p->activeSelf() && p != crossedPrompt; };
    // Worked out while the crossed prompt may still be active, which is why stillOpenBelow()
    // leaves that one out. Crossing the ship's own prompt does not count as the ship's panel being
    // open, but crossing a prompt that lies over it does, and the camera stays frozen. Crossing a
    // prompt named target_panel keeps it frozen in any case.
    bool keepFrozen = (crossedPrompt && crossedPrompt->name == "target_panel") ||
                      (instantBuy_panel && instantBuy_panel->activeSelf()) ||
                      (rate_us_submit_prompt && rate_us_submit_prompt->activeSelf()) ||
                      stillOpenBelow(farmCustomer_panel) || stillOpenBelow(Ship_panel);
    if (!keepFrozen) cameraMovement::isStopCameraFun = false;
    if (crossedPrompt) crossedPrompt->setActive(false);
}

// Only 1 opens the currency shop; other values just play the error sound.
void Farm_UIHandling::notEnoughtCoinGem(int which) {
    if (which == 1) outbound(engine()).farmParts().openCurrencyShop(true);
    SoundController::play("errorSound");
}

void Farm_UIHandling::rateBtn() {
    // The exit prompt is taken away first, so the rating prompt does not open on top of it.
    if (exit_panel && exit_panel->activeSelf()) exit_panel->setActive(false);
    outbound(engine()).rating().openRatingPrompt();
}

// The cloud text's prompt: an accepted text opens the farm again on the merged state; a rejected
// one changes nothing and the prompt goes as after "no", the text still to be offered.
void Farm_UIHandling::saveYes() {
    // saveNo() has the same guard, so neither answer counts while the panel ignores clicks.
    if (!save_panel || save_panel->ignoresClicks) return;
    SoundController::play("uibuttonClickSound");
    saveDATA* save = saveDATA::find(engine());
    // On success the prompt and the camera flag are left alone, as the farm is about to open
    // again. With no saveDATA in the scene the code goes on as for a rejected text.
    if (save && save->acceptCloudText()) return;
    cameraMovement::isStopCameraFun = false;
    closePrompt(*this, save_panel);
}

void Farm_UIHandling::saveNo() {
    if (!save_panel || save_panel->ignoresClicks) return;
    cameraMovement::isStopCameraFun = false;
    closePrompt(*this, save_panel);
    // This call sets "no" apart from a rejected "yes", which closes the prompt without declining
    // the text.
    if (saveDATA* save = saveDATA::find(engine())) save->declineCloudText();
}

void Farm_UIHandling::exitYes() {
    // The flag belongs to cameraMovement as a static, so hiding the panel alone would leave it
    // set.
    cameraMovement::isStopCameraFun = false;
    if (exit_panel) exit_panel->setActive(false);
    engine().requestQuit();
}

// The prompts that keep the back key from opening the exit prompt. A new prompt that should do so
// has to be added here.
std::vector<Node*> Farm_UIHandling::backKeyPrompts() const {
    return {save_panel, UpgradeFactory_panel, BuyCrop_Factory_panel, FarmStoreUpgrade_panel, Truck_panel, FarmStore_panel, setting_panel,
            farmCustomer_panel, instantBuy_panel, Ship_panel, rateUs_panel, exit_panel};
}

// With none of the listed prompts open, the key opens the exit prompt. If the exit prompt is open,
// is not joined by rateUs_panel and takes clicks, the key closes it. In other cases the open
// prompts stay as they are, and during the tutorial the key does nothing.
void Farm_UIHandling::onBackKey() {
    if (tutorialActive()) return;
    auto open = [](Node* p) { return p && p->activeSelf(); };
    auto prompts = backKeyPrompts();
    if (std::none_of(prompts.begin(), prompts.end(), open)) {
        if (!exit_panel) return;
        cameraMovement::isStopCameraFun = true;
        openPrompt(*this, exit_panel);
        outbound(engine()).ads().showBanners();
        return;
    }
    if (open(exit_panel) && !open(rateUs_panel) && !exit_panel->ignoresClicks) {
        // Goes through the prompt's own cross button because cross_Prompt() finds the panel from
        // the button's place in the scene.
        if (Node* cross = exit_panel->find("prompt/crossBtn")) cross_Prompt(cross);
        else logWarn("Farm_UIHandling: the exit prompt has no prompt/crossBtn");
    }
}

void Farm_UIHandling::update(float) {
    bool video = outbound(engine()).ads().rewardedVideoAvailable();
    // Compares first, so setActive() is called only when availability has changed and not at each
    // update.
    for (Node* b : watchVideoButtons)
        if (b && b->activeSelf() != video) b->setActive(video);
    if (dovrel_engine* boot = dovrel_engine::find(engine()); boot && boot->dataOnServer) {
        // Taken down before the prompt opens, so one report of cloud data is handled once and not
        // again at the next update.
        boot->dataOnServer = false;
        cameraMovement::isStopCameraFun = true;
        if (save_panel) openPrompt(*this, save_panel);
        else logInfo("Farm_UIHandling: a cloud save exists; this farm has no save prompt to offer it");
    }
}

void Farm_UIHandling::onApplicationFocus(bool focus) {
    // Acts only on coming back to the game, when time may have passed without the farm running.
    // The tutorial is left undisturbed.
    if (!focus || tutorialActive()) return;
    // The list holds scene paths, looked up afresh each time. A path that finds no crop field is
    // logged, and the remaining ones still get their turn.
    for (const auto& path : cropToBeReset) {
        Node* field = engine().find(path);
        if (auto* crops = field ? field->get<cropHandling>() : nullptr) crops->startUp();
        else logWarn("Farm_UIHandling: no crop field at " + path + " to bring up to date");
    }
    for (const auto& path : factoryToBeReset) {
        Node* n = engine().find(path);
        if (auto* factory = n ? n->get<factoryHandling>() : nullptr) factory->startUp();
        else logWarn("Farm_UIHandling: factoryToBeReset names " + path + ", which is no factory");
    }
    // The same check as at scene start, so a trip is also looked at when the player returns to a
    // farm that stayed open.
    if (TruckHandling::instance) TruckHandling::instance->checkForTruckProcess();
}

void Farm_UIHandling::privacyPolicyClick() {
    if (tutorialActive() || !privacy_panel) return;
    cameraMovement::isStopCameraFun = true;
    openPrompt(*this, privacy_panel);
}

// Works from the member and not from the button, so the place of the cross button inside this
// prompt does not matter.
void Farm_UIHandling::cross_Prompt_policy() {
    if (!privacy_panel) return;
    outbound(engine()).ads().hideBanners();
    closePrompt(*this, privacy_panel, kPromptHideDelay, [this] { enableCam(); });
}

} // namespace qm
