#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "market/wayPointHolder.h"

namespace qm {

class cartHandling;
class countersDetail;
class waypointMover;

// The player ("Player"): the queue of tapped counters the cart drives to in turn, where the
// cart stands, the baskets it carries, the grass run, and the driver's and vehicle's look.
class PlayerHandler : public Component, public RoutePlayer {
public:
    static PlayerHandler* instance;

    std::vector<countersDetail*> selectedCountersList;  // the first is the cart's target
    std::vector<CounterRouting*> countersWithGrass;     // still to cut in this grass run
    std::vector<countersDetail*> AllCounter;            // every counter, in scene order
    wayPoint* currentWaypoint = nullptr;
    std::string currentCounterName = "initial";
    Node* initialWaypoint = nullptr;
    countersDetail* basketCounter = nullptr;
    countersDetail* receptionCounter = nullptr;
    countersDetail* grassMCounter = nullptr;
    int pickUpBasket = 0;
    bool isMovingLeft = false, isMovingRight = false, isMovingUp = false, isMovingDown = false;
    bool isDropingBasket = false;
    bool isDropingGrass = false;
    Node* cloud = nullptr;       // bubble with the carried baskets ("img", "no")
    Node* fillEffect = nullptr;
    Node* playerImg = nullptr;
    Node* cartObj = nullptr;     // the cart's pieces ("front", "back", each with its load "fill")
    Node* grassMachine = nullptr;  // the grass machine's pieces and its two cutting animations
    cartHandling* CH = nullptr;
    Node* Text_panel = nullptr;  // the item-message panel
    std::string playerFront = "farmer", playerBack = "farmer", playerIdle = "farmer", playerFill = "farmer";
    int direction = Facing::kIdle;
    wayPointHolder* WPH = nullptr;
    waypointMover* WPM = nullptr;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    // RoutePlayer
    bool& droppingBasket() override { return isDropingBasket; }
    void setGrassCutting(bool on) override { isDropingGrass = on; }
    const std::vector<CounterRouting*>& allCounters() const override { return allView_; }
    std::vector<CounterRouting*>& grassCounters() override { return countersWithGrass; }
    const std::vector<CounterRouting*>& selectedCounters() const override;
    CounterRouting* currentCounter() const override;
    CounterRouting* grassMachineCounter() const override;
    void resetPlayerDirection(int code) override;

    // Move on to the first queued counter (after a tap, a service, an emptied reception).
    void OnClick_counter();
    void undo_btn();
    void resetBasketCounter(bool isFill, bool isCustomerPick, bool isCustomerDrop);
    void exitBasketCounter();  // the cart picks up the returned baskets
    void entryBasketCounter(); // and sets its baskets out on the ready side
    void resetPlayerLayering(int layer);
    void resetPlayerCartImage();
    void resetCartNPlayer(bool istrue, bool isPlayer);

    // The queue
    bool isQueued(const countersDetail* c) const;
    int queueIndex(const countersDetail* c) const;  // -1 when not queued
    void enqueue(countersDetail* c);
    void dequeue(countersDetail* c);    // hides its number; the rest are renumbered
    void putFirst(countersDetail* c);
    void renumberLabels();
    countersDetail* firstQueued() const;

    countersDetail* currentCountersDetail() const { return current_; }
    void setCurrentCounter(countersDetail* c);
    bool standsAt(const countersDetail* c) const;  // parked at the counter's stop, not moving
    bool isMoving() const;
    void stopMoving();
    void showCarriedBaskets();
    void showCuttingAnimations(bool on);
    // The item-message panel over a counter, with the error sound.
    void showMessage(const countersDetail* at, const std::string& text);
    void showFillEffect(const countersDetail* at);

private:
    countersDetail* current_ = nullptr;
    std::vector<CounterRouting*> allView_;
    mutable std::vector<CounterRouting*> selectedView_;
    Node* countersRoot_ = nullptr;
};

} // namespace qm
