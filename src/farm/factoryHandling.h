#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "farm/FarmTimePrompt.h"
#include "farm/FarmToolTarget.h"

namespace qm {

class HostActivity;
class KeyValueStore;

// A farm factory: once bought it makes one unit after another until its batch is full, on the
// host's notification clock (a notification set for the moment the batch is full, asked how long
// is left whenever the factory needs the time). The basket collects the batch into the farm
// store; upgrades grow the batch; after `demageTurnNo` batches it breaks down and the repair
// tool starts a repair; gems finish the running unit or the repair at once.
class factoryHandling : public Component, public FarmToolTarget {
public:
    // Scene settings.
    int factoryNo = 1;  // 1..6: forms the keys
    int counterNo = 10; // the item it makes
    std::string factory_name, description;
    int notificationID = 0;
    int time_temp = 60;  // seconds per unit
    int reparingTime = 120;
    int factoryBuyValue = 0;
    int InstantRepairValue = 0;
    int demageTurnNo = 3;
    int unlockLevel = 1;  // 1: the tutorial's starter factory
    std::vector<int> upgradePrice;  // gems, by level - 1
    std::vector<std::string> upgradeImg;    // the building by level
    std::vector<std::string> destortedImg;  // [0] unbought building, [1] / [2] the pond unbought / bought
    std::string basketActive, basketGray, upgradeActive, upgradeGray, repairActive, repairGray, lockBg_img, lockImg;
    Node* TimePrompt = nullptr;
    Node* FactoryTapPrompt = nullptr;
    Node* currentQuantityText = nullptr;
    Node* animationItem = nullptr;
    Node* buildingConstruction_Animation = nullptr;

    // In memory.
    int RemainingTime = 0;       // seconds until the batch is full, as the host reported
    int RemainingTime_temp = 0;  // seconds until the next unit, or until the repair ends
    int InstantBuyValue = 0;     // gems the time prompt asks for the running unit
    bool tutDone = false;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void start() override;

    // Rebuilds the looks and the timers from the stored state (scene start, return to the
    // foreground, end of the construction).
    void startUp();
    void Clicked_checkIT(Node* touchObj);
    void itemBoughtReset();
    // False when the farm store had no room (its prompt opened instead) or nothing was waiting.
    bool collectAndStartMaking();
    void call_startReparing();
    void openUpgradePanel();
    void upgradeFactory();
    void instantMake();
    void CheckTimerFactory();

    bool toolOver(dragableObject& tool, Node* over) override;

    // Stored state and what follows from it.
    int state() const;
    int level() const;
    int quantity() const;
    int produced() const;
    int maxQuantity() const;
    int preparationTime() const { return time_temp * maxQuantity(); }
    bool isStarter() const { return unlockLevel == 1; }
    bool isWaterFactory() const;
    std::string productKey() const;

private:
    // Entry `index` of a sprite list; empty past its end (a scene that gives fewer).
    static const std::string& spriteAt(const std::vector<std::string>& list, int index);
    KeyValueStore* store() const;
    HostActivity* host() const;
    bool tutorialActive() const;
    bool timePromptOnThis() const;

    // The host's clock. Both only write: callers run them inside their store transaction.
    void startMakingProcess();
    void scheduleBatch();
    void cancelNotification();
    void checkForProcess();
    void startCountdown();
    void stopCountdown();
    // One unit (or more) finished: the counts grow; the factory breaks past its turns, else the
    // rest of the batch is scheduled. False when it could not be saved.
    bool finishUnit();
    void writeUnitMade(int quantity, int producedSinceRepair, bool breaks);
    void unitFinishedLooks(bool broke);
    void repairFinished();

    void showLooks();
    void showWorkers(bool shown);
    void showLevelLooks();
    void showConstruction(bool shown);
    void showMilking(bool shown);
    void refreshQuantity();
    void refreshTimePrompt();
    FarmTimePrompt::View timeView();
    // The point the prompts stand over (the roof), and the time prompt's height on the map.
    Vec3 promptPoint() const;
    float promptHeightInWorld(Node* prompt) const;
    void openTimePrompt();
    void openToolPrompt();
    void hideTapPrompts();
    // Re-runs the tap's prompts when they are open on this factory (or always, on a tap).
    void refreshOpenPrompts(bool tapped = false);
    // A tool of the tap prompt: its picture, whether it acts on this factory and reacts to a press.
    void setTool(Node* tool, const std::string& sprite, bool works, bool reacts, bool upgradeTool);
    void playAnimation(int itemCanBeAdd);
    void openBuyOrLocked();
    Task construction();

    int levelShown_ = 0;  // the level the upgrade prompt was opened at
};

} // namespace qm
