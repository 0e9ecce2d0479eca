// The hub's prompts and world taps: the farm store and its upgrade, the market-store view, the
// repairs, settings, player info, the farm name and the buy prompt.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/ItemUnlock.h"
#include "progression/LevelProgress.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "shell/SoundSettings.h"
#include "shell/TextField.h"
#include "shell/changeRandomBGSOUND.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr double kRepairStep = 0.34;
// Levels run from 1 (repaired) to 3. An upgrade from level 1 uses price entry 0 and from level 2
// entry 1; level 3 has no next price.
constexpr int kFarmStoreMaxLevel = 3;
constexpr int kFarmStoreLimitStep = 25;

// An index outside the list, such as -1 for a level of 0, gives an empty id, which setSprite
// ignores. The result refers into the list, so it must not outlive a change to that list.
const std::string& pick(const std::vector<std::string>& list, int index) {
    static const std::string none;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : none;
}

// An empty id leaves the present picture in place, and a node that is missing or has no sprite is
// passed over, so callers need no checks of their own.
void setSprite(Node* node, const std::string& id) {
    if (node && node->sprite && !id.empty()) node->sprite->id = id;
}
} // namespace

// The farm store's prompt, filled for the farm store or the market store.

void Farm_UIHandling::showStoreGrid(const std::vector<int>& units) {
    // Both store views share this grid. The units are indexed without a check, so the list must
    // hold at least kItemCount entries. Without a key store every item is drawn as locked.
    KeyValueStore* s = store();
    for (int n = 1; n <= kItemCount; ++n) {
        Node* item = scenePart(FarmStoreUpgrade_panel, "prompt/Scroll View/UIGrid/item" + std::to_string(n));
        if (!item) continue;
        bool unlocked = s && isItemUnlock(*s, n);
        // Items are numbered from 1 but the lists start at 0: item 1 takes picture 0 and unit
        // count 0.
        setSprite(item, pick(unlocked ? countersItem : bwCounterItem, n - 1));
        if (Node* count = item->findChild("count")) {
            count->setText(std::to_string(units[size_t(n - 1)]));
            count->setActive(unlocked);
        }
    }
}

// The saved level decides what a tap does. Level 0 is a broken building, and the tap goes to its
// repair; from level 1 on, outside the tutorial, the prompt is filled and shown. In the remaining
// cases the tap only lets the camera go.
void Farm_UIHandling::storeBtn_farm(Node* gg) {
    KeyValueStore* s = store();
    if (!s) return;
    int level = s->getInt(keys::FarmStoreUpgradeNo);
    if (level == 0) {
        // The upgrade level doubles as the repair mark: repairTap writes 1 into this key, so a
        // repaired store starts at level 1.
        repairTap(gg ? gg : engine().find(kFarmStorePath), keys::FarmStoreUpgradeNo, "Wow it's looks cool", 1.4);
    } else if (!tutorialActive() && FarmStoreUpgrade_panel) {
        cameraMovement::isStopCameraFun = true;
        showStoreGrid(ItemStock::farmStore.read(*s));
        if (Node* title = scenePart(FarmStoreUpgrade_panel, "prompt/upper/Label")) title->setText("Farm Storage");
        if (Node* capacity = scenePart(FarmStoreUpgrade_panel, "prompt/FarmStoreCapacity"))
            capacity->setText(std::to_string(s->getInt(keys::FarmStoreCurrentCount)) + "/" +
                              std::to_string(s->getInt(keys::FarmStoreLimit)));
        Node* button = scenePart(FarmStoreUpgrade_panel, "prompt/upgradeBtn");
        Node* amount = scenePart(FarmStoreUpgrade_panel, "prompt/amount");
        Node* label = button ? button->findChild("Label") : nullptr;
        // The market view hides this button and the amount in the same panel, so both have to be
        // switched on again here.
        if (button) button->setActive(true);
        // At level 1 the prompt shows price entry 0, at level 2 entry 1. At level 3 the price goes
        // away and the button stays as a grey "Upgraded", which upgradeFarmStore turns down if it
        // is tapped.
        if (level < kFarmStoreMaxLevel) {
            if (amount) {
                amount->setActive(true);
                amount->setText(std::to_string(AlStateKey::farmStoreUpgradePrice[size_t(level - 1)]));
            }
            if (label) label->setText("Upgrade");
            setSprite(button, upgradeButtonSprite);
        } else {
            if (amount) amount->setActive(false);
            if (label) label->setText("Upgraded");
            setSprite(button, greyButton);
        }
        setSprite(scenePart(FarmStoreUpgrade_panel, "prompt/storeIcon"), pick(farmStorage_image, level - 1));
        // These two values tell upgradeFarmStore what the player is looking at. They must be set
        // on each fill, or a later tap would be judged against an older view.
        storeShown = StoreShown::Farm;
        storeLevelShown = level;
        // After an upgrade this method runs again only to refresh the figures, so a prompt that is
        // already up and taking clicks is not opened a second time.
        if (!FarmStoreUpgrade_panel->activeSelf() || FarmStoreUpgrade_panel->ignoresClicks) openPrompt(*this, FarmStoreUpgrade_panel);
        outbound(engine()).ads().showBanners();
        return;
    } else {
        // Reached for a repaired store during the tutorial or when the panel is missing. No prompt
        // appears, so the camera must not stay stopped.
        cameraMovement::isStopCameraFun = false;
    }
    SoundController::play("promptInSound");
}

// Checks run from the cheapest to the final one, and nothing is written until all have passed: the
// right view, a level that can rise, enough gems, a writable store. Each refusal leaves gems,
// level and limit as they were.
void Farm_UIHandling::upgradeFarmStore() {
    KeyValueStore* s = store();
    if (!s) return;
    int level = s->getInt(keys::FarmStoreUpgradeNo);
    // The prompt must still show the farm store at the level it was opened for.
    if (storeShown != StoreShown::Farm || level != storeLevelShown || !FarmStoreUpgrade_panel || !FarmStoreUpgrade_panel->activeSelf()) {
        logInfo("upgradeFarmStore: the prompt no longer shows the farm store as it is; nothing paid");
        return;
    }
    // This also guards the price lookup below: only levels 1 and 2 get past it, which gives
    // indexes 0 and 1.
    if (level >= kFarmStoreMaxLevel || level < 1) {
        resetStoreLbl();
        return;
    }
    int price = AlStateKey::farmStoreUpgradePrice[size_t(level - 1)];
    int gems = s->getInt(keys::Total_gem);
    if (gems < price) {
        notEnoughtCoinGem(2);
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // Payment, level and limit belong to one transaction, so that gems are not taken without the
    // upgrade they pay for. With a limit of 50 at level 1, the result is level 2 and a limit of
    // 75.
    bool saved = s->transaction([&] {
        s->setInt(keys::Total_gem, gems - price);
        s->setInt(keys::FarmStoreUpgradeNo, level + 1);
        s->setInt(keys::FarmStoreLimit, s->getInt(keys::FarmStoreLimit) + kFarmStoreLimitStep);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    resetCoinGemLbl();
    // Refills the open prompt with the next price and picture, and moves storeLevelShown up to the
    // new level. Without that the next upgrade tap would fail the level check above.
    storeBtn_farm();
    resetStoreLbl();
    // The truck's loading prompt shows the farm store's room too.
    if (Node* capacity = scenePart(FarmStore_panel, "prompt/FarmStoreCapacity"))
        capacity->setText(std::to_string(s->getInt(keys::FarmStoreCurrentCount)) + "/" +
                          std::to_string(s->getInt(keys::FarmStoreLimit)));
    SoundController::play("upgradeOrPurchaseSound");
}

// During the tutorial a tap works on the counter's grey overlay; afterwards it opens the shared
// store panel as a plain view of the market stock.
void Farm_UIHandling::storeBtn_market(Node* gg) {
    KeyValueStore* s = store();
    if (!s) return;
    Node* counter = gg ? gg : engine().find(kMarketStorePath);
    Node* gray = counter ? counter->findChild("gray") : nullptr;
    if (tutorialActive()) {
        cameraMovement::isStopCameraFun = false;
        // The camera is released before this test, so a tap on a counter whose overlay is already
        // gone does not leave it stopped.
        if (!gray || !gray->activeSelf()) return;
        // Here countMain_temp counts whole taps, while repairTap adds fractions to the same field.
        // The fill goes 0.66, 0.32, -0.02, and the field returns to 0 at the third tap so that the
        // next building starts from nothing.
        countMain_temp += 1;
        gray->material["_Fill"] = float(1 - kRepairStep * countMain_temp);
        if (countMain_temp >= 3) {
            gray->setActive(false);
            countMain_temp = 0;
            outbound(engine()).farmTutorial().showCallout(
                "Our market area is settled up. Let\u2019s get to babe he will tell you how we deliver farm produced "
                "items to the market.");
            invoke("tutorialMoveOn", 2.5f, [this] { outbound(engine()).farmTutorial().resetTutorial(true, true); });
        }
        outbound(engine()).ads().hideBanners();
        return;
    }
    if (!FarmStoreUpgrade_panel) return;
    cameraMovement::isStopCameraFun = true;
    showStoreGrid(ItemStock::marketStore.read(*s));
    if (Node* title = scenePart(FarmStoreUpgrade_panel, "prompt/upper/Label")) title->setText("Market Storage");
    if (Node* capacity = scenePart(FarmStoreUpgrade_panel, "prompt/FarmStoreCapacity"))
        capacity->setText(std::to_string(s->getInt(keys::MarketStoreCurrentCount)));
    setSprite(scenePart(FarmStoreUpgrade_panel, "prompt/storeIcon"),
              pick(marketStorage_image, s->getInt(keys::counterUpgradeNo(17)) - 1));
    // The market view offers no upgrade, so the price and button left by the farm store's view are
    // hidden.
    showScenePart(FarmStoreUpgrade_panel, "prompt/amount", false);
    showScenePart(FarmStoreUpgrade_panel, "prompt/upgradeBtn", false);
    // With this mark set, upgradeFarmStore refuses to charge for a panel that is showing the
    // market.
    storeShown = StoreShown::Market;
    openPrompt(*this, FarmStoreUpgrade_panel);
    outbound(engine()).ads().showBanners();
}

// Three taps repair a broken building: each takes 0.34 off its grey overlay.
void Farm_UIHandling::repairTap(Node* building, const char* doneKey, const std::string& callout, double moveOnAfter) {
    // Shared by the farm store and the main building. The done key gets 1 at the last tap, and the
    // delay sets how long the callout stands before the tutorial moves on. A missing building or
    // overlay is logged, but the tap still counts.
    KeyValueStore* s = store();
    if (!s) return;
    // A repair opens no prompt: the camera the tap stopped moves on.
    cameraMovement::isStopCameraFun = false;
    Node* gray = building ? building->findChild("gray") : nullptr;
    if (!gray) logWarn("Farm_UIHandling: " + std::string(doneKey) + ": the building has no gray overlay to wear off");
    // Progress runs 0.34, 0.68, 1.02 and the overlay's fill 0.66, 0.32, -0.02. It lives in memory
    // only; the key store learns of the repair at the last tap.
    countMain_temp += kRepairStep;
    if (gray) gray->material["_Fill"] = float(1 - countMain_temp);
    if (countMain_temp >= 1) {
        if (!s->canWrite()) {
            // Takes back the last step, from 1.02 to 0.68, so the next tap tries to finish again
            // instead of the repair counting as done without being saved.
            countMain_temp -= kRepairStep;
            SoundController::play("errorSound");
            return;
        }
        s->setInt(doneKey, 1);
        countMain_temp = 0;
        if (gray) gray->setActive(false);
        outbound(engine()).farmTutorial().showCallout(callout);
        invoke("tutorialMoveOn", float(moveOnAfter), [this] { outbound(engine()).farmTutorial().resetTutorial(true, true); });
    }
    outbound(engine()).ads().hideBanners();
}

// A nonzero key means the building is already repaired. The tap then only releases the camera,
// which keeps the callout and the tutorial step from running again.
void Farm_UIHandling::mainBuildingFarm(Node* gg) {
    KeyValueStore* s = store();
    if (!s) return;
    if (s->getInt(keys::FarmMainBuildingActive) != 0) {
        cameraMovement::isStopCameraFun = false;
        return;
    }
    repairTap(gg ? gg : engine().find(kMainBuildingPath), keys::FarmMainBuildingActive,
              "Our farm is in good shape now.If you don't mind could you please suggest a name for our farm", 2.5);
}

// Settings.

namespace {
// A settings button shows its state as a switch: the knob to the right on a green track when on,
// to the left on a grey one when off, with ON or OFF on the free side.
void showSetting(Node* button, int value) {
    // The button itself must exist, as both callers check. The label's text is set first, so a
    // button without a switch still shows ON or OFF.
    bool on = settingOn(value);
    if (Node* label = button->findChild("Label"); label && label->label) {
        label->setText(onOffText(value));
    } else {
        logWarn("settings: " + button->path() + " has no label");
    }
    Node* track = button->findChild("switch");
    Node* knob = track ? track->findChild("knob") : nullptr;
    if (!track || !track->sprite || !knob) {
        logWarn("settings: " + button->path() + " has no switch/knob");
        return;
    }
    track->sprite->color = on ? Color{0.25f, 0.68f, 0.29f, 1} : Color{0.55f, 0.55f, 0.55f, 1};
    // The knob is a child of the track, so its place is relative to it: 38 when on, -38 when off.
    // The label is the track's sibling, so it starts from the track's own x: 24 to the left when
    // on, 24 to the right when off.
    const float side = on ? 1.f : -1.f;
    knob->transform.pos.x = side * 38.f;
    if (Node* label = button->findChild("Label")) label->transform.pos.x = track->transform.pos.x - side * 24.f;
}
} // namespace

void Farm_UIHandling::SettingPrompt() {
    if (tutorialActive()) return;
    if (!setting_panel) {
        logWarn("Farm_UIHandling: no settings panel");
        return;
    }
    cameraMovement::isStopCameraFun = true;
    openPrompt(*this, setting_panel);
    // The values are read at each opening, so the switches show what is stored now and not what
    // the scene was built with. A missing button is logged and the others are still drawn.
    for (auto [name, which] : {std::pair{"prompt/musicBtn", Setting::Music}, std::pair{"prompt/sfxBtn", Setting::Effects},
                               std::pair{"prompt/vibeBtn", Setting::Vibration}}) {
        if (Node* button = setting_panel->find(name)) showSetting(button, readSetting(engine(), which));
        else logWarn(std::string("Farm_UIHandling: the settings panel has no ") + name);
    }
    outbound(engine()).ads().showBanners();
}

void Farm_UIHandling::soundBtnsHandling(Node* button) {
    if (!button) return;
    Setting which;
    // The node's name picks the setting. These names match the paths in SettingPrompt, so renaming
    // a button in the scene means changing both places.
    if (button->name == "musicBtn") which = Setting::Music;
    else if (button->name == "sfxBtn") which = Setting::Effects;
    else if (button->name == "vibeBtn") which = Setting::Vibration;
    else {
        logWarn("soundBtnsHandling: not a settings button: " + button->path());
        return;
    }
    int now = toggleSetting(engine(), which);
    showSetting(button, now);
    // Music is the one setting with a player to tell at once; the scene may have none, and then
    // only the stored value changes.
    if (which == Setting::Music)
        if (auto* bg = changeRandomBGSOUND::find(engine())) settingOn(now) ? bg->unmute() : bg->mute();
    SoundController::play("uibuttonClickSound");
}

// Player info, name and buy prompts.

void Farm_UIHandling::infoBtn() {
    // Fills the whole prompt from the key store before opening it, so it shows the present
    // progress each time.
    KeyValueStore* s = store();
    if (!s || !playerInfo_panel) return;
    cameraMovement::isStopCameraFun = true;
    if (Node* level = scenePart(playerInfo_panel, "prompt/level_no"))
        level->setText(std::to_string(maxOpenLevelOf(readLevelDetail(*s))));
    for (int n = 1; n <= kItemCount; ++n)
        setSprite(scenePart(playerInfo_panel, "prompt/items/UIGrid/item" + std::to_string(n)),
                  pick(isItemUnlock(*s, n) ? countersItem : bwCounterItem, n - 1));
    // Factories that are not bought are dimmed to half, where items switch to another picture
    // instead.
    for (int k = 1; k <= kFactoryCount; ++k)
        if (Node* icon = scenePart(playerInfo_panel, "prompt/buildings/UIGrid/factory" + std::to_string(k)))
            icon->alpha = s->getInt(keys::factoryBought(k)) != 0 ? 1.f : 0.5f;
    if (Node* name = scenePart(playerInfo_panel, "prompt/farmName"))
        name->setText(s->getText(keys::PlayerName).empty() ? "My Farm" : s->getText(keys::PlayerName) + "'s Farm");
    openPrompt(*this, playerInfo_panel);
}

// Label2 may still be showing from a rejected name, so it is hidden first. The field is prefilled
// only when a name is saved; otherwise it keeps its own content.
void Farm_UIHandling::openNamePrompt() {
    KeyValueStore* s = store();
    if (!s || !name_panel) return;
    showScenePart(name_panel, "prompt/Label2", false);
    if (Node* input = scenePart(name_panel, "prompt/nameInput"))
        if (auto* field = input->get<TextField>(); field && !s->getText(keys::PlayerName).empty())
            field->setValue(s->getText(keys::PlayerName));
    cameraMovement::isStopCameraFun = true;
    openPrompt(*this, name_panel);
}

void Farm_UIHandling::enterName_ok() {
    KeyValueStore* s = store();
    // A prompt that ignores clicks takes no further OK, which keeps the name from being saved and
    // the tutorial step from being run again.
    if (!s || !name_panel || name_panel->ignoresClicks) return;
    Node* input = scenePart(name_panel, "prompt/nameInput");
    auto* field = input ? input->get<TextField>() : nullptr;
    std::string text = field ? field->value() : std::string();
    // The text "Enter Name" counts as no name. The prompt stays open with Label2 shown, so the
    // player can type and try again.
    if (text.empty() || text == "Enter Name") {
        showScenePart(name_panel, "prompt/Label2", true);
        SoundController::play("errorSound");
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    s->setText(keys::PlayerName, text);
    // The new name must also reach labels already on screen. For "Sunny" the sign reads "Sunny's",
    // and the player-info prompt, if the rename came from there, "Sunny's Farm".
    if (Node* sign = engine().find("DecorationParent/FarmName/name")) sign->setText(text + "'s");
    if (playerInfo_panel && playerInfo_panel->activeSelf())
        if (Node* name = scenePart(playerInfo_panel, "prompt/farmName")) name->setText(text + "'s Farm");
    closePrompt(*this, name_panel, kPromptHideDelay,
                [this] { outbound(engine()).farmTutorial().resetTutorial(true, true); });
}

void Farm_UIHandling::OpenBuyCrop_factory_panel(int buyAmount, const std::string& buyingImg, Node* requestedObj,
                                                const std::string& itemName) {
    KeyValueStore* s = store();
    if (!s || !BuyCrop_Factory_panel) return;
    if (Node* amount = scenePart(BuyCrop_Factory_panel, "prompt/buyBtn/amount"))
        amount->setText(buyAmount <= 0 ? std::string("Free") : std::to_string(buyAmount));
    // One panel serves all plots and factories, so the button is pointed at the requester each
    // time. With no requester both fields are emptied, so a buy cannot reach the object of an
    // earlier opening.
    if (Node* buy = scenePart(BuyCrop_Factory_panel, "prompt/buyBtn"); buy && buy->button) {
        // The buy handler belongs to the plot or factory the prompt was opened for.
        buy->button->target = requestedObj ? requestedObj->path() : std::string();
        buy->button->op = requestedObj ? "buyBtn" : std::string();
    }
    setSprite(scenePart(BuyCrop_Factory_panel, "prompt/currentImg"), buyingImg);
    if (Node* name = scenePart(BuyCrop_Factory_panel, "prompt/item_name")) name->setText(itemName);
    // Up to tutorial step 21 the prompt has no close button, so the player cannot close it that
    // way; from step 22 on it is there.
    showScenePart(BuyCrop_Factory_panel, "prompt/crossBtn", s->getInt(keys::TutorialActiveStep) > 21);
    cameraMovement::isStopCameraFun = true;
    openPrompt(*this, BuyCrop_Factory_panel);
    if (!tutorialActive()) outbound(engine()).ads().showBanners();
}

} // namespace qm
