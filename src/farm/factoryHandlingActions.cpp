// What the player does to a factory: collect its batch, repair it, upgrade it, finish its unit
// or repair for gems, buy it; and the construction that follows the purchase.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FactoryBatch.h"
#include "farm/FarmSelection.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "farm/dragableObject.h"
#include "farm/factoryHandling.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

using namespace factoryBatch;

namespace {
constexpr const char* kConstruction = "ResetFactory_anim";
// construction() waits these out in turn: 6 s of building, 0.1 s for the scale clip, 2 s after the
// particle, so taps return 8.1 s after it starts.
constexpr double kConstructionSeconds = 6, kScaleSeconds = 0.1, kCompleteSeconds = 2;

// The hub's prompt is open and not closing: its button may act.
bool promptTakesClicks(Node* panel) { return panel && panel->activeSelf() && !panel->ignoresClicks; }
} // namespace

// Collection.

bool factoryHandling::collectAndStartMaking() {
    KeyValueStore* s = store();
    int q = quantity();
    if (!s || q < 1 || state() == NotBought) return false;
    int count = s->getInt(keys::FarmStoreCurrentCount), limit = s->getInt(keys::FarmStoreLimit);
    // The store may take part of the batch: with q 5 and moved 3, the transaction leaves 2 units
    // waiting at the factory.
    int moved = collectable(q, count, limit);
    if (moved == 0) {
        if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->storeBtn_farm();
        SoundController::play("errorSound");
        refreshQuantity();
        return false;
    }
    bool tutorial = tutorialActive();
    // The countdown must not finish a unit while the counts change. Both ways out below call
    // checkForProcess(), and a new return after this line needs that call too.
    stopCountdown();
    bool saved = s->canWrite() && withinOperation(engine(), [&] {
        ItemStock::farmStore.change(*s, counterNo, moved);
        s->setInt(keys::factoryCurrentQuantity(factoryNo), q - moved);
        // Collecting frees room in the batch, so the moment it will be full moves and the
        // notification has to be set again. A broken factory has no batch to schedule.
        if (state() == Working) scheduleBatch();
        // The tutorial advances only when the basket empties the factory: q 2 with moved 1 leaves
        // the step as it was.
        if (tutorial && moved == q) s->setInt(keys::clickedObjectNo, s->getInt(keys::clickedObjectNo) + 1);
    });
    if (!saved) {
        logWarn("factoryHandling: " + node()->name + "'s collection could not be saved; nothing moved");
        SoundController::play("errorSound");
        checkForProcess();
        // True although nothing moved: false stands for a full store or no units, and toolOver()
        // drops the basket on it while units wait.
        return true;
    }
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetStoreLbl();
    playAnimation(moved);
    refreshQuantity();
    checkForProcess();
    if (tutorial && moved == q) {
        hideTapPrompts();
        outbound(engine()).farmTutorial().resetTutorial(true, true);
    } else {
        refreshOpenPrompts();
    }
    SoundController::play("collectItemSound");
    return true;
}

// The fly-up over the factory's "pack": the item's picture and "+n". The units were already
// counted into the store.
void factoryHandling::playAnimation(int itemCanBeAdd) {
    Node* icon = animationItem ? animationItem->child(0) : nullptr;
    if (!icon) {
        logWarn("factoryHandling: " + node()->name + " has no fly-up icon");
        return;
    }
    Node* pack = node()->findChild("pack");
    Vec2 at = worldToUi(engine(), (pack ? pack : node())->worldPosition());
    icon->transform.pos = {at.x, at.y, icon->transform.pos.z};
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    // counterNo counts from 1, so item 10 reads entry 9. A counterNo of 0 turns into a huge size_t
    // and fails the bound, which leaves the picture as it is.
    if (hub && icon->sprite && size_t(counterNo - 1) < hub->countersItem.size())
        icon->sprite->id = hub->countersItem[size_t(counterNo - 1)];
    if (Node* count = icon->findChild("count")) count->setText("+" + std::to_string(itemCanBeAdd));
    animationItem->setActive(false);
    animationItem->setActive(true);
    icon->setActive(true);
    playNodeAnimation(engine(), icon, "itemFlyUp");
}

// Repair: free, but it takes reparingTime.

void factoryHandling::call_startReparing() {
    KeyValueStore* s = store();
    if (!s || state() != Broken) return;
    RemainingTime_temp = 0;
    bool saved = s->canWrite() && withinOperation(engine(), [&] {
        s->setInt(keys::factoryBought(factoryNo), Repairing);
        // produced() counts units since the last repair and decides the next breakdown, so it
        // starts again from 0 with the repair.
        s->setInt(productKey(), 0);
        // The repair reuses the batch's notificationID, so the old notification goes before the
        // new one is set for reparingTime seconds, 120 by default.
        cancelNotification();
        if (HostActivity* h = host()) scheduleNotification(*h, description, reparingTime, notificationID);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    checkForProcess();
    hideTapPrompts();
    cameraMovement::isStopCameraFun = false;
    showLooks();
}

// Upgrade.

void factoryHandling::upgradeFactory() {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!s || !hub) return;
    if (!promptTakesClicks(hub->UpgradeFactory_panel)) return;
    int lvl = level();
    // The last level is tested before the price table is read.
    if (lvl >= kMaxLevel || size_t(lvl - 1) >= upgradePrice.size()) {
        hub->notEnoughtCoinGem(2);
        return;
    }
    // The prompt must still show this factory at the level it was opened for.
    if (lvl != levelShown_) {
        logInfo("upgradeFactory: the prompt no longer shows " + node()->name + " as it is; nothing paid");
        return;
    }
    // Levels count from 1 and prices from 0: going from level 2 to 3 costs upgradePrice[1]. The
    // bound tested above keeps the index inside the table.
    int price = upgradePrice[size_t(lvl - 1)];
    int gems = s->getInt(keys::Total_gem);
    if (gems < price) {
        hub->notEnoughtCoinGem(2);
        return;
    }
    bool working = state() == Working;
    stopCountdown();
    bool saved = s->canWrite() && withinOperation(engine(), [&] {
        s->setInt(keys::Total_gem, gems - price);
        // Written before scheduleBatch() so that the schedule can take in the larger batch of the
        // new level.
        s->setInt(keys::factoryUpgradeNo(factoryNo), lvl + 1);
        s->setInt(keys::UpgradeFarm_achievement, s->getInt(keys::UpgradeFarm_achievement) + 1);
        // The unit under way keeps its time; a repair keeps its own.
        if (working) scheduleBatch();
    });
    if (!saved) {
        SoundController::play("errorSound");
        checkForProcess();
        return;
    }
    // No level is 0, so a further press cannot pass the levelShown_ test until openUpgradePanel()
    // sets it again.
    levelShown_ = 0;
    hub->resetCoinGemLbl();
    hub->closeUpgradepanel();
    showLooks();
    checkForProcess();
    refreshOpenPrompts();
    outbound(engine()).gameServices().reportPendingAchievements();
    SoundController::play("upgradeOrPurchaseSound");
}

// Instant finish of the running unit or the repair.

void factoryHandling::instantMake() {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!s) return;
    int st = state();
    bool full = quantity() >= maxQuantity();
    bool starterTutorial = isStarter() && tutorialActive();
    // A unit counts as running only while the batch has room and seconds remain; a repair counts
    // whatever its time.
    bool running = (st == Working && !full && RemainingTime_temp > 0) || st == Repairing;
    // InstantBuyValue is what timeView() worked out for the prompt's last fill, so the player pays
    // the price that was shown. Idle factories and the tutorial's starter pay 0, whatever the
    // fields hold.
    int price = !running || starterTutorial ? 0 : st == Repairing ? InstantRepairValue : InstantBuyValue;
    int gems = s->getInt(keys::Total_gem);
    if (gems < price) {
        if (hub) hub->notEnoughtCoinGem(2);
        return;
    }
    if (!timePromptOnThis() || TimePrompt->ignoresClicks) return;
    if (!running) {
        // Nothing under way: nothing to pay for.
        FarmTimePrompt::close(engine());
        return;
    }
    stopCountdown();
    // Kept so a failed save can put the time back and resume the countdown; zeroing the field
    // marks the unit or repair as over.
    int underWay = RemainingTime_temp;
    RemainingTime_temp = 0;
    int q = quantity() + 1;
    int after = produced() + 1;
    // Judged before the write because writeUnitMade() stores the breakdown together with the
    // counts. A finished repair makes no unit, so q and after go unused then.
    bool broke = st == Working && breaksDown(after, demageTurnNo, maxQuantity());
    bool saved = s->canWrite() && withinOperation(engine(), [&] {
        s->setInt(keys::Total_gem, gems - price);
        if (st == Working) {
            writeUnitMade(q, after, broke);
        } else {
            s->setInt(keys::factoryBought(factoryNo), Working);
            // The repair's end starts production again, so the batch is scheduled in the same
            // transaction that sets Working.
            scheduleBatch();
        }
    });
    if (!saved) {
        RemainingTime_temp = underWay;
        startCountdown();
        SoundController::play("errorSound");
        return;
    }
    FarmTimePrompt::close(engine());
    showScenePart(node(), "item", false);
    refreshQuantity();
    if (broke) unitFinishedLooks(true);
    else {
        showLooks();
        checkForProcess();
    }
    // tutDone keeps a second instant finish from moving the tutorial on again; it lives in memory,
    // not in the store.
    if (starterTutorial && !tutDone) {
        tutDone = true;
        outbound(engine()).farmTutorial().resetTutorial(true, true);
    }
    if (hub && price > 0) hub->resetCoinGemLbl();
}

// Purchase and construction.

void factoryHandling::itemBoughtReset() {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!s || !hub) return;
    // The stored state is tested along with the prompt, so a second press after the purchase finds
    // the factory bought and pays nothing.
    if (!promptTakesClicks(hub->BuyCrop_Factory_panel) || state() != NotBought) {
        logInfo("itemBoughtReset: the buy prompt no longer offers " + node()->name + "; nothing paid");
        return;
    }
    int price = isStarter() ? 0 : factoryBuyValue;
    int coins = s->getInt(keys::Total_cash);
    if (coins < price) {
        hub->notEnoughtCoinGem(1);
        outbound(engine()).ads().hideBanners();
        return;
    }
    bool saved = s->canWrite() && withinOperation(engine(), [&] {
        if (price > 0) s->setInt(keys::Total_cash, coins - price);
        // Bought from this moment, even if the game closes during the construction; the timers
        // wait for startUp() at the construction's end.
        s->setInt(keys::factoryBought(factoryNo), Working);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return;
    }
    if (price > 0) hub->resetCoinGemLbl();
    hub->closeUpgradepanel();
    hideTapPrompts();
    showConstruction(true);
    if (isStarter()) outbound(engine()).farmTutorial().showCallout("Factory is Repairing Please wait");
    if (node()->collider) node()->collider->enabled = false;
    startSequence(kConstruction, construction());
    SoundController::play("upgradeOrPurchaseSound");
    outbound(engine()).ads().hideBanners();
}

Task factoryHandling::construction() {
    showConstruction(true);
    co_await wait(kConstructionSeconds);
    showConstruction(false);
    playNodeAnimation(engine(), node(), "factoryScale");
    co_await wait(kScaleSeconds);
    if (Node* particle = engine().find("UI Root/completeParticle")) {
        Vec3 at = node()->worldPosition();
        particle->setWorldPosition({at.x, at.y + 3, at.z});
        particle->setActive(false);
        particle->setActive(true);
    }
    startUp();
    hideTapPrompts();
    SoundController::play("taskCopmleteSound");
    if (isStarter())
        for (const char* tut : {"**/Tut/type1", "**/Tut/type2"})
            if (Node* n = engine().find(tut)) n->setActive(false);
    co_await wait(kCompleteSeconds);
    if (node()->collider) node()->collider->enabled = true;
    if (isStarter() && tutorialActive()) {
        Clicked_checkIT(node());
        outbound(engine()).farmTutorial().resetTutorial(true, true);
    }
}

// A tool of the factory's tap prompt dragged over the factory.

bool factoryHandling::toolOver(dragableObject& tool, Node* over) {
    // isCanWork was set by setTool() when the prompt was filled: a gray basket or repair tool is
    // ignored here.
    if (over != node() || !tool.isCanWork) return false;
    if (tool.isCollector) {
        // A full store opens its prompt, which keeps the camera: the basket lets go quietly.
        if (!collectAndStartMaking() && quantity() >= 1) tool.drop();
        return true;
    }
    // The stored state is asked again because the tool's flag dates from the last fill of the
    // prompt.
    if (tool.isRepairFactory && state() == Broken) {
        call_startReparing();
        return true;
    }
    return false;
}

} // namespace qm
