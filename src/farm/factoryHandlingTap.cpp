// A tap on a factory: its tool prompt and time prompt, the buy prompt or the locked prompt, and
// the upgrade prompt its upgrade tool opens.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FactoryBatch.h"
#include "farm/FarmPromptPlacement.h"
#include "farm/FarmSelection.h"
#include "farm/Farm_UIHandling.h"
#include "farm/LockedItemPrompt.h"
#include "farm/cameraMovement.h"
#include "farm/dragableObject.h"
#include "farm/factoryHandling.h"
#include "platform/AudioOut.h"
#include "platform/KeyValueStore.h"
#include "progression/LevelProgress.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

using namespace factoryBatch;

namespace {

const char* tapSoundOf(const std::string& factory) {
    if (factory == "cowFactory") return "cowFactoryTap";
    if (factory == "pigFactory") return "pigFactoryTap";
    if (factory == "henFactory") return "henFactoryTap";
    return "farmWaterFactoryTap";
}

} // namespace

void factoryHandling::setTool(Node* tool, const std::string& sprite, bool works, bool reacts, bool upgradeTool) {
    if (!tool) return;
    if (tool->sprite && !sprite.empty()) tool->sprite->id = sprite;
    auto* d = tool->get<dragableObject>();
    if (!d) {
        warnOnce("factoryHandling: the tool " + tool->path() + " is no dragableObject");
        return;
    }
    // The tool is tied to the factory being shown at every fill, so a drop or press reaches this
    // one and not the last one tapped.
    d->requestParent = node();
    // isCanWork tells whether toolOver() acts; reacts tells whether the tool answers the player at
    // all. An empty factory's basket has works false and reacts true: it can be lifted but
    // collects nothing.
    d->isCanWork = works;
    if (upgradeTool) {
        // A button rather than a tool: pressed, it opens the upgrade prompt while there is a level to buy.
        d->isDraggable = false;
        d->isUpgradeFactory = reacts;
        d->requiredParentKey = keys::factoryUpgradeNo(factoryNo);
    } else {
        d->isDraggable = reacts;
    }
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
    bool open = (FactoryTapPrompt && FactoryTapPrompt->activeSelf()) || (TimePrompt && TimePrompt->activeSelf());
    // Without a tap, only the selected factory with a prompt open goes on. Otherwise a unit
    // finishing here would pull the prompts away from another factory.
    if (!tapped && (FarmSelection::selectedFactory != node() || !open)) return;
    int st = state();
    // Tools suit a working or broken factory; under repair they are put away, but only if the
    // prompt stands on this factory.
    if (st == Working || st == Broken) openToolPrompt();
    else if (FactoryTapPrompt && FarmSelection::selectedFactory == node()) FactoryTapPrompt->setActive(false);
    // Time shows only while something runs: a working factory at 3 of 4 units gets both prompts,
    // at 4 of 4 just the tools, and a repair just the time.
    if ((st == Working && quantity() < maxQuantity()) || st == Repairing) openTimePrompt();
    else if (timePromptOnThis()) FarmTimePrompt::close(engine());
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
    // works is false because the upgrade answers a press, not a drag over the factory, so
    // toolOver() must pass it by.
    setTool(FactoryTapPrompt->findChild("upgrade"), level() < kMaxLevel ? upgradeActive : upgradeGray, false,
            level() < kMaxLevel, true);
    // Over the factory's roof, or above the time prompt when that opens too.
    Vec3 at = promptPoint();
    // The same condition makes refreshOpenPrompts() open the time prompt next, so the tools are
    // raised before it appears.
    if ((st == Working && q < maxQuantity()) && TimePrompt) at.y += promptHeightInWorld(TimePrompt);
    FarmPromptPlacement::placeOver(engine(), FactoryTapPrompt, at);
    FactoryTapPrompt->setActive(true);
}

void factoryHandling::openTimePrompt() {
    if (!TimePrompt) return;
    FarmSelection::selectFactory(node());
    FarmTimePrompt::open(engine(), promptPoint(), timeView());
    if (isStarter() && tutorialActive()) playNodeAnimation(engine(), scenePart(TimePrompt, "instantBtn"), "tutIndication");
    if (state() != Repairing) {
        showConstruction(false);
        showMilking(true);
    }
}

// The running unit's time and price, or the repair's (a fixed price); free for the starter
// factory in the tutorial, which also hides the button once a unit is waiting.
FarmTimePrompt::View factoryHandling::timeView() {
    bool repairing = state() == Repairing;
    bool starterTutorial = isStarter() && tutorialActive();
    FarmTimePrompt::View v;
    v.secondsLeft = RemainingTime_temp;
    v.totalSeconds = repairing ? reparingTime : time_temp;
    v.free = starterTutorial;
    // A repair costs the same however little time is left; -1 marks a unit, which has no fixed
    // price.
    v.fixedPrice = repairing ? InstantRepairValue : -1;
    // The button needs at least 2 seconds left: at 1 the unit or repair is about to finish anyway.
    v.instantShown = RemainingTime_temp > 1 && !(starterTutorial && quantity() > 0);
    InstantBuyValue = FarmTimePrompt::price(v);
    return v;
}

// Refilling goes through timeView(), so InstantBuyValue follows the price on show as the seconds
// run down.
void factoryHandling::refreshTimePrompt() { FarmTimePrompt::fill(engine(), timeView()); }

Vec3 factoryHandling::promptPoint() const {
    Vec3 at = node()->worldPosition();
    // Half the collider's height, less kAbove: a collider 4 high puts the point 2 - kAbove over
    // the node. Without a collider it is the node's own position.
    float roof = node()->collider ? node()->collider->size.y / 2.f - FarmPromptPlacement::kAbove : 0.f;
    return {at.x, at.y + roof, 0};
}

// The time prompt's height on the map at the camera's zoom.
float factoryHandling::promptHeightInWorld(Node* prompt) const {
    // Both start at 0, so the span takes in the prompt's origin. Sprites 40 high at y 30 and y -10
    // give top 50 and bottom -30, 80 UI units; at 20 UI units per map unit that is 4 on the map.
    float top = 0, bottom = 0;
    for (auto& c : prompt->children())
        if (c->sprite) {
            top = std::max(top, c->transform.pos.y + c->sprite->size.y / 2.f);
            bottom = std::min(bottom, c->transform.pos.y - c->sprite->size.y / 2.f);
        }
    // UI units covered by one map unit along x, which changes with the zoom; a result of 0 or less
    // yields no height rather than a bad division.
    float perUnit = worldToUi(engine(), {1, 0, 0}).x - worldToUi(engine(), {0, 0, 0}).x;
    return perUnit > 0 ? (top - bottom) / perUnit : 0.f;
}

void factoryHandling::hideTapPrompts() {
    if (FactoryTapPrompt) FactoryTapPrompt->setActive(false);
    FarmTimePrompt::close(engine());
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
            hub->OpenBuyCrop_factory_panel(0, spriteAt(upgradeImg, 0), node(), factory_name);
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
    // Same index as upgradeFactory() uses, so the price shown is the price paid. Past the table's
    // end it shows 0, and upgradeFactory() refuses the purchase.
    if (Node* amount = scenePart(panel, "prompt/upgradeBtn/amount"))
        amount->setText(std::to_string(size_t(lvl - 1) < upgradePrice.size() ? upgradePrice[size_t(lvl - 1)] : 0));
    if (Node* button = scenePart(panel, "prompt/upgradeBtn"); button && button->button) {
        // The prompt serves whichever factory opened it last, so its button is aimed at this one
        // on every opening.
        button->button->target = node()->path();
        button->button->op = "upgradeFactory";
    }
    if (Node* name = scenePart(panel, "prompt/item_name")) name->setText(factory_name);
    if (Node* img = scenePart(panel, "prompt/currentImg"); img && img->sprite && !spriteAt(upgradeImg, lvl - 1).empty())
        img->sprite->id = spriteAt(upgradeImg, lvl - 1);
    // upgradeFactory() compares this with the level at the press: opened at 2 and pressed at 3, it
    // pays nothing.
    levelShown_ = lvl;
    // The bubbles would pop up again under the prompt as units come: both go.
    hideTapPrompts();
    cameraMovement::isStopCameraFun = true;
    openPrompt(*hub, panel);
}

} // namespace qm
