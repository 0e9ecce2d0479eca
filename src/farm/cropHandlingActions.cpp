// A crop field's actions: planting and harvest by the tools, the instant finish, buying the crop
// and buying plots. Each writes its keys as one save; the paying ones ask the store first.
#include <algorithm>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTimePrompt.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "farm/cropHandling.h"
#include "farm/dragableObject.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
// Changes a field's saved state on the player's actions, then brings the scene in line. Planting,
// harvest, the instant finish and the purchases check first, write inside withinOperation, and
// change tags, pictures and labels only after a successful save, so a failed one leaves the plots
// as they were. Tools arrive at toolOver, which picks planting or harvest; buttons reach the other
// actions through the names registered in ops. For planting, harvest and the instant finish, the
// plot's tag keeps the same action from being applied twice.
constexpr const char* kForgetTap = "resetCounter";

int64_t nowTicks(Engine& eng) { return eng.service<WallClock>() ? eng.service<WallClock>()->nowTicks() : 0; }
} // namespace

// Takes only direct children of this field that are named like a plot, so AddTile and the plots of
// other fields are refused. A tool that does not fit the plot's tag, such as a cutter over a
// growing plot, changes nothing and gives false.
bool cropHandling::toolOver(dragableObject& tool, Node* over) {
    if (!over || over->parent() != node() || plotNumber(over) == 0) return false;
    KeyValueStore* s = store();
    if (!s || !bought()) return false;
    if (!tool.isCutter && over->tag == "notStarted") {
        if (node()->name.find("plant") != std::string::npos) {
            if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetStoreLbl();
        } else if (s->getInt(keys::fertilizer_Quantity) < 1) {
            return false;
        }
        startMakingProcess(over);
        return true;
    }
    if (tool.isCutter && over->tag == "ready") {
        if (!cuttingProcess(over)) {
            // The store prompt that opened holds the camera; the cutter goes back to its bubble.
            tool.drop();
            return false;
        }
        return true;
    }
    return false;
}

void cropHandling::startMakingProcess(Node* selectedObj) {
    KeyValueStore* s = store();
    int k = plotNumber(selectedObj);
    // The "notStarted" test also keeps a plot from entering the growing list twice.
    if (!s || k < 1 || k > plotsOwned() || selectedObj->tag != "notStarted") return;
    const std::string listKey = keys::cropStartedBase(kindWord(), plantOrTree_typeNo);
    bool saved = withinOperation(engine(), [&] {
        // Appends to the list: with plot 2 growing, planting plot 5 turns "##2" into "##2##5". The
        // list entry and the planting time belong in one save, because an entry without a readable
        // time counts as ripe at the next start.
        s->setText(listKey, s->getText(listKey) + "##" + std::to_string(k));
        s->setText(keys::cropPlotStartedTime(kindWord(), plantOrTree_typeNo, k), ticksToText(nowTicks(engine())));
        s->setInt(keys::harvertCrops_achievement, s->getInt(keys::harvertCrops_achievement) + 1);
    });
    if (!saved) {
        logWarn("cropHandling " + node()->path() + ": planting plot " + std::to_string(k) + " could not be saved");
        SoundController::play("errorSound");
        return;
    }
    // The tag and the active crop have to be set before cropMakingProcessHandling, which passes
    // over plots without them. It then fills in the time left, shows the young picture and
    // restarts the countdown.
    selectedObj->tag = "notReady";
    if (Node* crop = cropOf(selectedObj)) crop->setActive(true);
    cropMakingProcessHandling();
    if (tutorialActive() && isStarter()) {
        moveTutorialOn(FarmTutorialSteps::CropMove::Planted);
        // The tag is now "notReady", so this opens the time prompt on the plot just planted.
        ClickedOnChild_checkIT(selectedObj);
    }
    outbound(engine()).gameServices().reportPendingAchievements();
    SoundController::play("growItemSound");
}

bool cropHandling::cuttingProcess(Node* selectedObj) {
    KeyValueStore* s = store();
    int k = plotNumber(selectedObj);
    if (!s || k < 1 || k > plotsOwned() || selectedObj->tag != "ready") return false;
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    // The whole harvest has to fit. With a limit of 50 and 3 units per harvest, 47 in the store
    // just fit (50), while 48 would make 51 and are refused.
    if (s->getInt(keys::FarmStoreLimit) < s->getInt(keys::FarmStoreCurrentCount) + unitAfterCuting) {
        // A store still in ruins has no prompt to show: a tap on it would count towards its repair.
        if (hub && s->getInt(keys::FarmStoreUpgradeNo) > 0) {
            cameraMovement::isStopCameraFun = true;
            hub->storeBtn_farm();
        }
        SoundController::play("errorSound");
        return false;
    }
    const std::string listKey = keys::cropStartedBase(kindWord(), plantOrTree_typeNo);
    // The plot leaves the growing list first: a harvest that is saved cannot be taken twice.
    bool saved = withinOperation(engine(), [&] {
        s->setText(listKey, withoutPlot(s->getText(listKey), k));
        ItemStock::farmStore.change(*s, counterNo, unitAfterCuting);
    });
    if (!saved) {
        logWarn("cropHandling " + node()->path() + ": the harvest of plot " + std::to_string(k) + " could not be saved");
        SoundController::play("errorSound");
        return false;
    }
    selectedObj->tag = "notStarted";
    remainigTimeAll[size_t(k - 1)] = 0;
    // Matches what startUp shows for an empty plot: nothing for the plant kind, the harvested
    // picture for the others.
    if (Node* crop = cropOf(selectedObj)) {
        if (CropType == plant) crop->setActive(false);
        else showPicture(selectedObj, 3);
    }
    flyUp(selectedObj, k);
    if (hub) hub->resetStoreLbl();
    // The order of the tests matters: the step is reported only for a starter crop during the
    // tutorial, and the counter rises only when moveTutorialOn says that the tutorial moved on.
    if (tutorialActive() && isStarter() && moveTutorialOn(FarmTutorialSteps::CropMove::Harvested))
        s->setInt(keys::clickedObjectNo, s->getInt(keys::clickedObjectNo) + 1);
    SoundController::play("cutItemSound");
    return true;
}

// The harvested units rise from the plot and fly to the farm store's label.
void cropHandling::flyUp(Node* p, int k) {
    if (!animationItem) return;
    Node* icon = animationItem->child(size_t(k - 1));
    if (!icon) {
        logWarn("cropHandling " + node()->path() + ": the fly-up has no child for plot " + std::to_string(k));
        return;
    }
    // The icon starts above the plot by the picture's height in world units, or half of it for the
    // plant kind: a sprite 2 high at scale 0.5 gives 1, or 0.5. A plot without a sprite starts at
    // its own position.
    float h = p->sprite ? p->sprite->size.y * p->worldScale().y : 0;
    if (CropType == plant) h /= 2;
    Vec3 w = p->worldPosition();
    Vec2 at = worldToUi(engine(), {w.x, w.y + h, 0});
    // Only x and y come from the plot; the icon keeps its own z.
    icon->setWorldPosition({at.x, at.y, icon->worldPosition().z});
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    // counterNo starts at 1, so item 1 takes entry 0. A number outside the list leaves the icon's
    // picture as it was.
    if (hub && icon->sprite && counterNo >= 1 && size_t(counterNo) <= hub->countersItem.size())
        icon->sprite->id = hub->countersItem[size_t(counterNo - 1)];
    if (Node* count = icon->findChild("count")) count->setText("+" + std::to_string(unitAfterCuting));
    icon->setActive(true);
    // Off and on again, so that the group is activated afresh even if it is still active from an
    // earlier harvest.
    animationItem->setActive(false);
    animationItem->setActive(true);
    if (icon->animator && !icon->animator->defaultState.empty()) playNodeAnimation(engine(), icon, icon->animator->defaultState);
}

void cropHandling::instantGrow() {
    KeyValueStore* s = store();
    if (!s) return;
    // Taken once at the top and handed on to finishedTap, so the price and the follow-up go by the
    // same answer.
    const bool tutorialStarter = tutorialActive() && isStarter();
    if (tutorialStarter) InstantBuyValue = 0;
    const int k = FarmSelection::selectedBaseno;
    // The selection is shared by the fields, so it counts only while the time prompt is open and
    // this field is the selected one. Otherwise p stays null and nothing is paid.
    const bool mine = FarmTimePrompt::isOpen(engine()) && FarmSelection::selectedBaseParent == node();
    Node* p = mine ? plot(k) : nullptr;
    if (!p) return;
    if (p->tag != "notReady") {
        // Ripe already (the countdown got there first): nothing to pay for.
        FarmTimePrompt::close(engine());
        FarmSelection::clear();
        finishedTap(p, tutorialStarter);
        return;
    }
    // The price of the time left now, not of the second the prompt last showed.
    if (!tutorialStarter) InstantBuyValue = FarmTimePrompt::price({remainigTimeAll[size_t(k - 1)], preparationTime, false, true});
    int gems = s->getInt(keys::Total_gem);
    if (gems < InstantBuyValue) {
        if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->notEnoughtCoinGem(2);
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    // The finish is saved as a planting one full growth time ago. With 60 seconds, the next start
    // computes 60 - 60 = 0 left and finds the plot ripe. Its entry stays in the growing list until
    // the harvest.
    const int64_t finished = nowTicks(engine()) - int64_t(preparationTime) * kTicksPerSecond;
    bool saved = withinOperation(engine(), [&] {
        // The new time and the gems go in one save, so a plot is not finished without payment, nor
        // paid for without being finished.
        s->setText(keys::cropPlotStartedTime(kindWord(), plantOrTree_typeNo, k), ticksToText(finished));
        s->setInt(keys::Total_gem, gems - InstantBuyValue);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    p->tag = "ready";
    remainigTimeAll[size_t(k - 1)] = 0;
    showPicture(p, 2);
    // Closed and cleared before finishedTap, which may open the tool prompt on the same plot.
    FarmTimePrompt::close(engine());
    FarmSelection::clear();
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
    // The instant button's route plays the instant-buy sound: not a second time here.
    finishedTap(p, tutorialStarter);
}

// A finished plot opens its cutter at once; in the tutorial the next step asks the player to tap
// the ripe plot, so that tap is left to the player.
void cropHandling::finishedTap(Node* p, bool tutorialStarter) {
    // Both callers arrive with the tag at "ready", which is what makes the tap open the cutter and
    // not the time prompt.
    if (tutorialStarter) moveTutorialOn(FarmTutorialSteps::CropMove::Finished);
    else ClickedOnChild_checkIT(p);
}

// Reached from the buy panel's button through the name "buyBtn". The price is worked out again
// here and not taken from the panel.
void cropHandling::itemBoughtReset() {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!s || !hub) return;
    Node* panel = hub->BuyCrop_Factory_panel;
    Node* buy = panel ? panel->find("prompt/buyBtn") : nullptr;
    // Only the prompt opened for this crop, still open, buys it, and only once.
    if (!panel || !panel->activeSelf() || panel->ignoresClicks || !buy || !buy->button ||
        buy->button->target != node()->path() || bought()) {
        logInfo("cropHandling " + node()->path() + ": the buy prompt is not open for this crop; nothing bought");
        return;
    }
    const std::string kind = kindWord();
    const int cash = s->getInt(keys::Total_cash);
    const int price = isStarter() ? 0 : baseBuyMoney;
    if (cash < price) {
        hub->notEnoughtCoinGem(1);
        outbound(engine()).ads().hideBanners();
        return;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return;
    }
    bool saved = withinOperation(engine(), [&] {
        s->setInt(keys::cropIsBought(kind, plantOrTree_typeNo), 1);
        // A missing key already reads as one plot; only a stored count below 1 is raised, and a
        // higher one is kept.
        if (s->getInt(keys::cropBaseNo(kind, plantOrTree_typeNo), 1) < 1) s->setInt(keys::cropBaseNo(kind, plantOrTree_typeNo), 1);
        if (price > 0) s->setInt(keys::Total_cash, cash - price);
        // A starter crop, and any crop of the plant kind, comes with one unit to start the store.
        if (isStarter() || CropType == plant) ItemStock::farmStore.change(*s, counterNo, 1);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (price > 0) hub->resetCoinGemLbl();
    hub->resetStoreLbl();
    hub->closeUpgradepanel();
    if (isStarter()) moveTutorialOn(FarmTutorialSteps::CropMove::Bought);
    // Rebuilds the field from what was just saved: the lock and base1_raw disappear, and AddTile
    // can show once the tutorial is over.
    startUp();
    SoundController::play("upgradeOrPurchaseSound");
    outbound(engine()).ads().hideBanners();
}

// One method serves both taps, told apart by clickCount: the first shows the hint over the next
// plot and starts the timer, the second pays. The first tap saves nothing.
void cropHandling::AddNewBase() {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!s) return;
    const int owned = plotsOwned();
    Node* hint = text_panel ? text_panel->findChild("tapAgain") : nullptr;
    if (clickCount == 0) {
        // A full field ignores the tap before any hint or timer starts.
        if (owned >= kPlots) return;
        clickCount = 1;
        if (hint && plot(owned + 1)) {
            Vec2 at = worldToUi(engine(), plot(owned + 1)->worldPosition());
            text_panel->setActive(true);
            hint->setWorldPosition({at.x, at.y, hint->worldPosition().z});
            hint->setActive(true);
            playNodeAnimation(engine(), hint, "tapAgain");
        }
        // Runs resetCounter after 1.3 seconds. Without it, a single tap much later would count as
        // the second one and buy at once.
        invoke(kForgetTap, kSecondTapWithin);
        SoundController::play("decorationTap");
        return;
    }
    // Done before the purchase, so whatever its outcome the next tap is a first tap again.
    resetCounter();
    const int cash = s->getInt(keys::Total_cash);
    if (cash >= baseBuyMoney && owned < kPlots) {
        if (!s->canWrite()) {
            SoundController::play("errorSound");
            return;
        }
        const std::string key = keys::cropBaseNo(kindWord(), plantOrTree_typeNo);
        bool saved = withinOperation(engine(), [&] {
            // The count and the coins change in one save: with 2 plots, 250 coins and a price of
            // 100, it stores 3 and 150.
            s->setInt(key, owned + 1);
            s->setInt(keys::Total_cash, cash - baseBuyMoney);
        });
        if (!saved) {
            SoundController::play("errorSound");
            return;
        }
        if (hub) hub->resetCoinGemLbl();
        // Repeats for the one new plot what startUp does for owned plots, so the growing plots
        // keep their tags and countdown. A change to how an owned plot looks has to be made in
        // both places.
        if (Node* p = plot(owned + 1)) {
            p->setActive(true);
            p->alpha = 1;
            p->tag = "notStarted";
            if (p->collider) p->collider->enabled = true;
            if (std::find(activeBases.begin(), activeBases.end(), p) == activeBases.end()) activeBases.push_back(p);
            if (Node* crop = cropOf(p); crop && CropType != plant) {
                crop->setActive(true);
                showPicture(p, 3);
            }
        }
        // Reads the plot count from the store, so it has to follow the save. It moves AddTile on
        // to the next plot, or hides it at six.
        resetBaseTile();
    } else if (owned <= kPlots - 1) {
        if (hub) hub->notEnoughtCoinGem(1);
    }
    SoundController::play("upgradeOrPurchaseSound");
}

// Called by the timer and by the second tap. For the tap the cancel matters: a timer still running
// would cut short the next pair of taps.
void cropHandling::resetCounter() {
    cancelInvoke(kForgetTap);
    clickCount = 0;
    if (Node* hint = text_panel ? text_panel->findChild("tapAgain") : nullptr) hint->setActive(false);
}

} // namespace qm
