// A tap on a factory: its tool prompt and time prompt, the buy prompt or the locked prompt, and
// the upgrade prompt its upgrade tool opens.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FactoryBatch.h"
#include "farm/FarmSelection.h"
#include "farm/Farm_UIHandling.h"
#include "farm/LockedItemPrompt.h"
#include "farm/cameraMovement.h"
#include "farm/factoryHandling.h"
#include "platform/AudioOut.h"
#include "platform/KeyValueStore.h"
#include "progression/LevelProgress.h"
#include "shell/InstantPrice.h"
#include "shell/Prompts.h"
#include "shell/RemainingTime.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

using namespace factoryBatch;

namespace {
const std::string& pick(const std::vector<std::string>& list, int index) {
    static const std::string none;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : none;
}

const char* tapSoundOf(const std::string& factory) {
    if (factory == "cowFactory") return "cowFactoryTap";
    if (factory == "pigFactory") return "pigFactoryTap";
    if (factory == "henFactory") return "henFactoryTap";
    return "farmWaterFactoryTap";
}

void placeTapPrompt(Node* prompt, Vec3 world) {
    Vec2 at = worldToUi(*prompt->engine(), world);
    prompt->transform.pos = {at.x, at.y, prompt->transform.pos.z};
}
} // namespace

void factoryHandling::setTool(Node* tool, const std::string& sprite, bool works, bool reacts, bool upgradeTool) {
    if (!tool) return;
    if (tool->sprite && !sprite.empty()) tool->sprite->id = sprite;
    (void)works;
    (void)reacts;
    (void)upgradeTool;
}

void factoryHandling::Clicked_checkIT(Node*) {
    int st = state();
    if (st == NotBought) {
        openBuyOrLocked();
        SoundController::play(tapSoundOf(node()->name));
        return;
    }
    refreshOpenPrompts(true);
    // The tap sound waits for a free effect channel rather than cutting another sound off.
    AudioOut* audio = engine().service<AudioOut>();
    if (!audio || !(audio->channelBusy(0) || audio->channelBusy(1))) SoundController::play(tapSoundOf(node()->name));
}

void factoryHandling::refreshOpenPrompts(bool tapped) {
    if (!tapped && FarmSelection::selectedFactory != node()) return;
    int st = state();
    if (st == Working || st == Broken) openToolPrompt();
    else if (FactoryTapPrompt && FarmSelection::selectedFactory == node()) FactoryTapPrompt->setActive(false);
    if ((st == Working && quantity() < maxQuantity()) || st == Repairing) openTimePrompt();
    else if (timePromptOnThis()) TimePrompt->setActive(false);
}

void factoryHandling::openToolPrompt() {
    if (!FactoryTapPrompt) return;
    int st = state();
    int q = quantity();
    bool tutorial = tutorialActive();
    FarmSelection::selectFactory(node());
    setTool(FactoryTapPrompt->findChild("collector"), q >= 1 ? basketActive : basketGray, q >= 1, true, false);
    if (tutorial && q >= 1) playNodeAnimation(engine(), FactoryTapPrompt->findChild("collector"), "tutIndication");
    setTool(FactoryTapPrompt->findChild("repair"), st == Broken ? repairActive : repairGray, st == Broken, st == Broken,
            false);
    setTool(FactoryTapPrompt->findChild("upgrade"), level() < kMaxLevel ? upgradeActive : upgradeGray, false,
            level() < kMaxLevel, true);
    Vec3 at = node()->worldPosition();
    Vec2 shift = factoryNo < 4 ? Vec2{-2.f, 2.5f} : Vec2{-1.f, 2.f};
    placeTapPrompt(FactoryTapPrompt, {at.x + shift.x, at.y + shift.y, 0});
    FactoryTapPrompt->setActive(true);
}

void factoryHandling::openTimePrompt() {
    if (!TimePrompt) return;
    FarmSelection::selectFactory(node());
    bool starterTutorial = isStarter() && tutorialActive();
    refreshTimePrompt();
    if (starterTutorial) {
        showScenePart(TimePrompt, "instantBtn/no", true);
        if (Node* price = scenePart(TimePrompt, "instantBtn/no")) price->setText("Free");
        playNodeAnimation(engine(), scenePart(TimePrompt, "instantBtn"), "tutIndication");
    }
    Vec3 at = node()->worldPosition();
    placeTapPrompt(TimePrompt, {at.x, at.y + 0.7f, 0});
    TimePrompt->setActive(true);
    showScenePart(TimePrompt, "instantBtn", !(starterTutorial && quantity() > 0) && RemainingTime_temp > 1);
    if (state() != Repairing) {
        showConstruction(false);
        showMilking(true);
    }
}

// The bar, the time left and the price: the running unit's, or the repair's.
void factoryHandling::refreshTimePrompt() {
    if (!TimePrompt) return;
    bool repairing = state() == Repairing;
    int duration = repairing ? reparingTime : time_temp;
    InstantBuyValue = instantFinishPrice(RemainingTime_temp);
    if (Node* bar = scenePart(TimePrompt, "bar")) bar->material["_Fill"] = progress(RemainingTime_temp, duration);
    if (Node* text = scenePart(TimePrompt, "bar/no")) text->setText(remainingTimeText(RemainingTime_temp));
    if (tutorialActive()) return;
    if (Node* price = scenePart(TimePrompt, "instantBtn/no"))
        price->setText(std::to_string(repairing ? InstantRepairValue : InstantBuyValue));
}

void factoryHandling::hideTapPrompts() {
    if (FactoryTapPrompt) FactoryTapPrompt->setActive(false);
    if (TimePrompt) TimePrompt->setActive(false);
}

void factoryHandling::openBuyOrLocked() {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!s || !hub) {
        logWarn("factoryHandling: " + node()->name + " has no hub to open its buy prompt");
        return;
    }
    bool tutorial = tutorialActive();
    if (isLevelOpen(readLevelDetail(*s), unlockLevel)) {
        if (isStarter()) {
            cameraMovement::isClickableOnly = false;
            hub->OpenBuyCrop_factory_panel(0, pick(upgradeImg, 0), node(), factory_name);
        } else {
            hub->OpenBuyCrop_factory_panel(factoryBuyValue, lockImg, node(), factory_name);
        }
        if (tutorial) outbound(engine()).farmTutorial().showCallout("Buy from here.");
        else outbound(engine()).ads().showBanners();
        return;
    }
    cameraMovement::isStopCameraFun = true;
    openLockedItemPrompt(*hub, lockBg_img, lockImg, unlockLevel, factory_name);
    outbound(engine()).ads().showBanners();
}

// The upgrade prompt, opened by pressing the upgrade tool.
void factoryHandling::openUpgradePanel() {
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    Node* panel = hub ? hub->UpgradeFactory_panel : nullptr;
    if (!panel) {
        logWarn("factoryHandling: no factory-upgrade prompt to open");
        return;
    }
    int lvl = level();
    if (lvl >= kMaxLevel || state() == NotBought) return;
    if (Node* amount = scenePart(panel, "prompt/upgradeBtn/amount"))
        amount->setText(std::to_string(size_t(lvl - 1) < upgradePrice.size() ? upgradePrice[size_t(lvl - 1)] : 0));
    if (Node* button = scenePart(panel, "prompt/upgradeBtn"); button && button->button) {
        button->button->target = node()->path();
        button->button->op = "upgradeFactory";
    }
    if (Node* name = scenePart(panel, "prompt/item_name")) name->setText(factory_name);
    if (Node* img = scenePart(panel, "prompt/currentImg"); img && img->sprite && !pick(upgradeImg, lvl - 1).empty())
        img->sprite->id = pick(upgradeImg, lvl - 1);
    levelShown_ = lvl;
    if (FactoryTapPrompt) FactoryTapPrompt->setActive(false);
    cameraMovement::isStopCameraFun = true;
    openPrompt(*hub, panel);
}

} // namespace qm
