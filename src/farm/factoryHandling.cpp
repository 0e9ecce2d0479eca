// A factory's start-up, its looks and its clock: scheduling the host notification, reading the
// time back, the one-second countdown and the end of a unit or a repair.
#include "farm/factoryHandling.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/FactoryBatch.h"
#include "farm/FarmSelection.h"
#include "farm/cameraMovement.h"
#include "platform/HostActivity.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "platform/StateHelpers.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

using namespace factoryBatch;

namespace {
// The countdown is started and cancelled by this name, so both calls must use the same one.
constexpr const char* kCountdown = "CheckTimerFactory";


// An empty id leaves the current picture alone, so a list that is too short in the scene data
// changes nothing on screen.
void setSprite(Node* node, const std::string& id) {
    if (node && node->sprite && !id.empty()) node->sprite->id = id;
}
} // namespace

void factoryHandling::describe(Fields& f) {
    f.number("factoryNo", factoryNo);
    f.number("counterNo", counterNo);
    f.text("factory_name", factory_name);
    f.text("description", description);
    f.notificationId("notificationID", notificationID);
    f.number("time_temp", time_temp);
    f.number("reparingTime", reparingTime);
    f.number("factoryBuyValue", factoryBuyValue);
    f.number("InstantRepairValue", InstantRepairValue);
    f.number("demageTurnNo", demageTurnNo);
    f.number("unlockLevel", unlockLevel);
    f.ints("upgradePrice", upgradePrice);
    f.sprites("upgradeImg", upgradeImg);
    f.sprites("destortedImg", destortedImg);
    for (auto [name, slot] : {std::pair{"basketActive", &basketActive}, {"basketGray", &basketGray},
                              {"upgradeActive", &upgradeActive}, {"upgradeGray", &upgradeGray},
                              {"repairActive", &repairActive}, {"repairGray", &repairGray},
                              {"lockBg_img", &lockBg_img}, {"lockImg", &lockImg}})
        f.sprite(name, *slot);
    f.node("TimePrompt", TimePrompt);
    f.node("FactoryTapPrompt", FactoryTapPrompt);
    f.node("currentQuantityText", currentQuantityText);
    f.node("animationItem", animationItem);
    f.node("buildingConstruction_Animation", buildingConstruction_Animation);
    for (const char* p : {"./upgradeImg", "./characters", "./pack", "./item"}) f.requirePath(p);
    for (const char* p : {"collector", "repair", "upgrade"}) f.requirePath(std::string("UI Root/FactoryTapPrompt/") + p);
    f.requireClip("factoryScale");
    f.requireClip("itemFlyUp");
    // The values are checked only while loading. A wrong factoryNo is reported but kept, while the
    // two times are raised to at least 1 second.
    if (f.mode() == Fields::Mode::Load) {
        if (factoryNo < 1 || factoryNo > kFactoryCount)
            logWarn("factoryHandling: factoryNo " + std::to_string(factoryNo) + " is not a factory 1-6");
        if (time_temp < 1) {
            logWarn("factoryHandling: time_temp " + std::to_string(time_temp) + " is not a unit time; 1 s is used");
            time_temp = 1;
        }
        if (reparingTime < 1) reparingTime = 1;
    }
}

void factoryHandling::ops(Ops& o) {
    o.add("Clicked_checkIT", [this](Node* n) { Clicked_checkIT(n); });
    o.add("buyBtn", [this](Node*) { itemBoughtReset(); });
    o.add("itemBoughtReset", [this](Node*) { itemBoughtReset(); });
    o.add("collectAndStartMaking", [this](Node*) { collectAndStartMaking(); });
    o.add("call_startReparing", [this](Node*) { call_startReparing(); });
    o.add("openUpgradePanel", [this](Node*) { openUpgradePanel(); });
    o.add("upgradeFactory", [this](Node*) { upgradeFactory(); });
    o.add("instantMake", [this](Node*) { instantMake(); });
    o.add("startUp", [this](Node*) { startUp(); });
}

void factoryHandling::start() { startUp(); }

// Out of range gives a reference to a static empty string, which setSprite ignores. Otherwise the
// reference points into the list and lives only as long as that entry.
const std::string& factoryHandling::spriteAt(const std::vector<std::string>& list, int index) {
    static const std::string none;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : none;
}

// Stored state.

KeyValueStore* factoryHandling::store() const { return engine().service<KeyValueStore>(); }
HostActivity* factoryHandling::host() const { return engine().service<HostActivity>(); }

bool factoryHandling::tutorialActive() const {
    KeyValueStore* s = store();
    return s && getFlag(*s, keys::isTutorialActive);
}

// Without a store, or with a saved number outside NotBought..Broken, the factory counts as not
// bought, so callers can rely on one of the known states.
int factoryHandling::state() const {
    KeyValueStore* s = store();
    int v = s ? s->getInt(keys::factoryBought(factoryNo)) : NotBought;
    return v >= NotBought && v <= Broken ? v : NotBought;
}

// A missing key reads as level 1 and the result stays within 1..kMaxLevel, so level() - 1 is never
// a negative index.
int factoryHandling::level() const {
    KeyValueStore* s = store();
    return std::clamp(s ? s->getInt(keys::factoryUpgradeNo(factoryNo), 1) : 1, 1, kMaxLevel);
}

int factoryHandling::quantity() const {
    KeyValueStore* s = store();
    return std::max(0, s ? s->getInt(keys::factoryCurrentQuantity(factoryNo)) : 0);
}

int factoryHandling::produced() const {
    KeyValueStore* s = store();
    return std::max(0, s ? s->getInt(productKey()) : 0);
}

int factoryHandling::maxQuantity() const { return factoryBatch::maxQuantity(level()); }

// This counter is keyed by the node's name, while the other saved values use factoryNo. Renaming
// the node in the scene would therefore leave its saved count behind.
std::string factoryHandling::productKey() const { return keys::factoryProductGenerated(node()->name); }

// These are the factories whose "ground" child changes picture between locked and bought.
bool factoryHandling::isWaterFactory() const {
    const std::string& n = node()->name;
    return n == "crapFactory" || n == "startFishFactory" || n == "fishFactory";
}

// Start-up.

void factoryHandling::startUp() {
    // startUp is also an op and can run again, so the times and the countdown of an earlier run
    // are cleared first. scheduleBatch reads RemainingTime_temp, and a leftover would enter its
    // delay.
    RemainingTime = 0;
    RemainingTime_temp = 0;
    stopCountdown();
    KeyValueStore* s = store();
    if (!s) {
        logError("factoryHandling: no store; " + node()->name + " shows nothing of the saved state");
        return;
    }
    if (!s->hasKey(productKey())) s->setInt(productKey(), 0);
    showScenePart(node(), "item", false);
    if (state() != NotBought) {
        // The started flag separates the first run of a bought factory, which must schedule its
        // batch, from later runs, which only read back the time of the notification already
        // scheduled.
        if (s->getInt(keys::factoryIsStarted(factoryNo)) == 1) {
            checkForProcess();
        } else if (s->canWrite()) {
            withinOperation(engine(), [&] {
                s->setInt(keys::factoryIsStarted(factoryNo), 1);
                scheduleBatch();
            });
            // This asks the host for the time left, so it has to follow the scheduling above.
            checkForProcess();
        } else {
            logWarn("factoryHandling: " + node()->name + " cannot start: the state cannot be saved");
        }
    }
    refreshQuantity();
    showLooks();
}

// The looks are derived from the saved state and level alone, so this can be called after any
// change, once that change has been stored.
void factoryHandling::showLooks() {
    int st = state();
    Node* img = node()->findChild("upgradeImg");
    Node* ground = node()->findChild("ground");
    showScenePart(node(), "lock", st == NotBought);
    if (st == NotBought) {
        if (img) img->setActive(true);
        // In destortedImg, entry 0 is the picture of the locked building, entry 1 the ground of a
        // locked water factory and entry 2 its ground once bought.
        setSprite(img, spriteAt(destortedImg, 0));
        for (int l = 1; l <= kMaxLevel; ++l)
            if (Node* u = node()->findChild("upgrade" + std::to_string(l))) u->setActive(false);
        if (isWaterFactory()) setSprite(ground, spriteAt(destortedImg, 1));
        showWorkers(false);
        showScenePart(node(), "pack", false);
        showConstruction(false);
        return;
    }
    showScenePart(node(), "pack", true);
    if (isWaterFactory()) setSprite(ground, spriteAt(destortedImg, 2));
    showLevelLooks();
    // Workers show only while Working and the construction animation only while Repairing, so a
    // Broken factory shows neither.
    bool working = st == Working;
    showWorkers(working);
    showConstruction(st == Repairing);
    showMilking(working);
}

// The cow is milked while the factory works.
void factoryHandling::showMilking(bool shown) {
    if (Node* milk = node()->find("upgrade" + std::to_string(level()) + "/milkAnim")) milk->setActive(shown);
}

// Cow and hen show their building by level as the child "upgrade<level>"; the others swap the
// picture of "upgradeImg" and wear the level's badge. The fish pond lays pipes from level 2.
void factoryHandling::showLevelLooks() {
    int lvl = level();
    const std::string& n = node()->name;
    bool ownBuildings = n == "cowFactory" || n == "henFactory";
    Node* img = node()->findChild("upgradeImg");
    if (img) img->setActive(!ownBuildings);
    // Levels count from 1 and the list from 0: level 2 takes upgradeImg[1].
    if (!ownBuildings) setSprite(img, spriteAt(upgradeImg, lvl - 1));
    for (int l = 1; l <= kMaxLevel; ++l)
        if (Node* u = node()->findChild("upgrade" + std::to_string(l))) u->setActive(l == lvl);
    if (n == "fishFactory") {
        showScenePart(node(), "pipe1", lvl >= 2);
        showScenePart(node(), "pipe2", lvl >= 3);
    }
}

// One worker per level.
void factoryHandling::showWorkers(bool shown) {
    Node* workers = node()->findChild("characters");
    if (!workers) return;
    workers->setActive(shown);
    if (!shown) return;
    // At level 2, children 0 and 1 are shown and the rest hidden. The level is applied on each
    // showing, so an upgrade appears with the next call.
    for (size_t i = 0; i < workers->childCount(); ++i) workers->child(i)->setActive(int(i) < level());
}

void factoryHandling::showConstruction(bool shown) {
    if (buildingConstruction_Animation) buildingConstruction_Animation->setActive(shown);
}

void factoryHandling::refreshQuantity() {
    if (!currentQuantityText) return;
    int q = quantity();
    currentQuantityText->setText(std::to_string(q));
    // The number's parent is its bubble, hidden at zero so that an empty or locked factory carries
    // no "0".
    if (Node* bubble = currentQuantityText->parent()) bubble->setActive(q > 0 && state() != NotBought);
}

// The host's clock.

void factoryHandling::cancelNotification() {
    // The qm:: is needed: inside the class the plain name means this member function, which takes
    // no arguments.
    if (HostActivity* h = host()) qm::cancelNotification(*h, description, 0, notificationID);
    else logError("factoryHandling: no host to cancel notification " + std::to_string(notificationID));
}

// One notification covers the whole batch, timed for when the factory is full and not for the next
// unit. It reads the stored quantity and RemainingTime_temp, so callers set both first, and it is
// called inside their operation.
void factoryHandling::scheduleBatch() {
    HostActivity* h = host();
    if (!h) {
        logError("factoryHandling: no host to schedule notification " + std::to_string(notificationID));
        return;
    }
    // The old notification goes first, so that a full batch, which schedules nothing below, leaves
    // none pending.
    qm::cancelNotification(*h, description, 0, notificationID);
    int delay = secondsUntilFull(maxQuantity(), quantity(), time_temp, RemainingTime_temp);
    // A full batch waits for the basket: nothing to be told about.
    if (delay > 0) scheduleNotification(*h, description, delay, notificationID);
}

void factoryHandling::startMakingProcess() {
    KeyValueStore* s = store();
    // The tests stop at the first failure, so nothing is scheduled when the state cannot be
    // written.
    if (!s || !s->canWrite() || !withinOperation(engine(), [&] { scheduleBatch(); })) {
        logWarn("factoryHandling: " + node()->name + "'s batch could not be scheduled");
        return;
    }
    checkForProcess();
    refreshOpenPrompts();
}

// Brings the factory in line with the host's clock: the seconds left tell how many units were made
// meanwhile and how far the current one is. Those units are saved, then the countdown resumes. The
// old countdown is stopped first, so a factory that is neither working nor repairing ends up with
// none.
void factoryHandling::checkForProcess() {
    stopCountdown();
    int st = state();
    if (st != Working && st != Repairing) return;
    HostActivity* h = host();
    if (!h) {
        logError("factoryHandling: no host to ask how long " + node()->name + " has left; it waits");
        return;
    }
    int reported = std::max(0, secondsLeft(*h, notificationID));
    RemainingTime = reported;
    int q = quantity();
    Readback r = readBack(st, q, maxQuantity(), time_temp, reported);
    if (r.made > 0) {
        KeyValueStore* s = store();
        int after = produced() + r.made;
        // The breakdown is judged on the total including the units just read back, before anything
        // is written, so the counts and the Broken state go into one operation.
        bool broke = breaksDown(after, demageTurnNo, maxQuantity());
        bool saved = s->canWrite() && withinOperation(engine(), [&] {
            s->setInt(keys::factoryCurrentQuantity(factoryNo), q + r.made);
            s->setInt(productKey(), after);
            if (broke) {
                s->setInt(keys::factoryBought(factoryNo), Broken);
                // A broken factory will not fill up, so its pending notification is withdrawn
                // together with the state change.
                cancelNotification();
            }
        });
        if (!saved) {
            logWarn("factoryHandling: the units " + node()->name + " made while away could not be saved");
            return;
        }
        refreshQuantity();
        // The looks are redrawn from the stored state, which is Broken by now. Returning here
        // keeps the countdown from starting again.
        if (broke) {
            unitFinishedLooks(true);
            return;
        }
    }
    // Nothing is rescheduled here: the notification already pending still marks the end of the
    // batch, and only the local seconds of the unit under way are taken over.
    RemainingTime_temp = r.underWay;
    if (r.counting) startCountdown();
}

void factoryHandling::startCountdown() {
    invokeRepeating(kCountdown, 1, 1, [this] { CheckTimerFactory(); });
}

void factoryHandling::stopCountdown() { cancelInvoke(kCountdown); }

// The time prompt serves whichever factory is selected, so being open is not enough: without the
// second test this factory would write its time into another one's prompt.
bool factoryHandling::timePromptOnThis() const {
    return TimePrompt && TimePrompt->activeSelf() && FarmSelection::selectedFactory == node();
}

// One tick of the countdown. From RemainingTime_temp 3, the first tick shows 3 and leaves 2, the
// second leaves 1 and brings out the item, the third leaves 0 and goes on to finish the unit or
// the repair.
void factoryHandling::CheckTimerFactory() {
    if (RemainingTime_temp > 0) {
        if (timePromptOnThis()) refreshTimePrompt();
        --RemainingTime;
        --RemainingTime_temp;
        // The finished item appears for the last second, and instantBtn is hidden with it.
        // unitFinishedLooks brings the button back when the next unit begins.
        if (RemainingTime_temp == 1)
            if (Node* item = node()->findChild("item")) {
                item->setActive(true);
                if (timePromptOnThis()) showScenePart(TimePrompt, "instantBtn", false);
            }
    }
    if (RemainingTime_temp > 0) return;
    // Stopped before the work below, because finishUnit and repairFinished may start a new
    // countdown that must survive this call.
    stopCountdown();
    int st = state();
    if (st == Working && quantity() < maxQuantity()) {
        if (!finishUnit()) {
            // Not saved: it stays due and is tried again next second.
            RemainingTime_temp = 1;
            // The timer was stopped above, so it has to be started again. The next tick takes 1 to
            // 0 and reaches finishUnit once more, and returning here skips hiding the item.
            startCountdown();
            return;
        }
    } else if (st == Working) {
        // The factory is already full: no unit is added and the countdown stays stopped.
        cancelNotification();
    } else if (st == Repairing) {
        repairFinished();
    }
    showScenePart(node(), "item", false);
    // tutDone lets this happen once per component, even if the tutorial flag stays set for later
    // units.
    if (isStarter() && tutorialActive() && !tutDone) {
        tutDone = true;
        cameraMovement::isClickableOnly = false;
        Clicked_checkIT(node());
        outbound(engine()).farmTutorial().resetTutorial(true, true);
    }
}

// One more unit in the factory: the next one is scheduled, or the factory breaks down. Inside
// the caller's operation.
void factoryHandling::writeUnitMade(int quantity, int producedSinceRepair, bool breaks) {
    KeyValueStore* s = store();
    s->setInt(keys::factoryCurrentQuantity(factoryNo), quantity);
    s->setInt(productKey(), producedSinceRepair);
    if (breaks) {
        s->setInt(keys::factoryBought(factoryNo), Broken);
        cancelNotification();
    } else {
        // scheduleBatch reads the quantity back from the store, so the new count must be written
        // before it. Otherwise the delay would include the unit just made.
        scheduleBatch();
    }
}

// Returns false when the unit was not saved, and then the quantity text, prompts and sound are
// left alone so that the caller can try again.
bool factoryHandling::finishUnit() {
    KeyValueStore* s = store();
    if (!s) return false;
    int q = quantity() + 1;
    int after = produced() + 1;
    bool broke = breaksDown(after, demageTurnNo, maxQuantity());
    // The next unit starts whole. This must precede the operation, since scheduleBatch inside it
    // counts RemainingTime_temp into the delay.
    RemainingTime_temp = 0;
    bool saved = s->canWrite() && withinOperation(engine(), [&] { writeUnitMade(q, after, broke); });
    if (!saved) return false;
    refreshQuantity();
    unitFinishedLooks(broke);
    // A broken factory has no next unit, and unitFinishedLooks has already dealt with its prompts.
    // Otherwise the time of the next unit is read from the notification just scheduled, before the
    // prompts show it.
    if (!broke) {
        checkForProcess();
        refreshOpenPrompts();
    }
    // A factory not named here, the water ones included, gets the last sound.
    SoundController::play(node()->name == "cowFactory"   ? "cowFactoryItem"
                          : node()->name == "pigFactory" ? "pigFactoryItem"
                          : node()->name == "henFactory" ? "henFactoryItem"
                                                         : "farmWaterFactoryItem");
    return true;
}

void factoryHandling::unitFinishedLooks(bool broke) {
    if (!broke) {
        if (timePromptOnThis()) showScenePart(TimePrompt, "instantBtn", true);
        return;
    }
    stopCountdown();
    RemainingTime_temp = 0;
    // The prompts are closed only when this factory is the selected one, because a breakdown can
    // happen while the player has another factory's prompt open.
    if (FactoryTapPrompt && FarmSelection::selectedFactory == node()) FactoryTapPrompt->setActive(false);
    if (timePromptOnThis()) FarmTimePrompt::close(engine());
    // Reads the stored state, so Broken must have been saved before this method is called with
    // true.
    showLooks();
}

void factoryHandling::repairFinished() {
    KeyValueStore* s = store();
    // Cleared before scheduling, so that no repair seconds are counted into the new batch.
    RemainingTime_temp = 0;
    bool saved = s && s->canWrite() && withinOperation(engine(), [&] {
        s->setInt(keys::factoryBought(factoryNo), Working);
        scheduleBatch();
    });
    if (!saved) {
        // Still Repairing: the next tick takes 1 to 0 and comes back here, so the repair ends as
        // soon as it can be saved.
        RemainingTime_temp = 1;
        startCountdown();
        return;
    }
    showLooks();
    // The state is Working by now, so this reads the new batch's notification and starts the
    // countdown of its first unit. The prompts are refreshed last, once the new time is known.
    checkForProcess();
    refreshOpenPrompts();
}

} // namespace qm
