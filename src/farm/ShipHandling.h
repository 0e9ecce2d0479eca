#pragma once
#include <string>

#include "engine/Component.h"
#include "farm/ShipOrder.h"

namespace qm {

class KeyValueStore;

// The ship at the farm's harbour ("ShipHandling"): from level 25 it brings an order of three
// boxes, packed from the farm store (a short box completed with gems), sails for 40 to 89
// minutes on its host notification and comes back with 20 coins per unit asked.
// "isShipInFarm": 0 no order, 1 order waiting, 2 sailing, 3 back with the reward.
class ShipHandling : public Component {
public:
    enum State { kNoOrder = 0, kWaiting = 1, kSailing = 2, kBack = 3 };

    Node* ship = nullptr;             // the ship on the map: "box1".."box3" (each "icon/image"), "coin"
    Node* ship_initialPos = nullptr;  // where it lies at the harbour
    Node* Ship_panel = nullptr;
    Node* shipTime_lbl = nullptr;     // the sailing clock in the prompt
    Node* shipFillBar = nullptr;      // its bar
    int shipNotficationID = 1010;
    std::string shiDes = "Ship has arrived at harbour,Go and collect trade items";
    std::string box_openImg = "boxOpen", box_closeImg = "box";
    std::string button_green = "buttonGreen", button_gray = "buttonGrey";

    static ShipHandling* find(Engine& engine);

    void describe(Fields& f) override;
    void ops(Ops& o) override;

    // Every farm start outside the tutorial, and 30 s after a reward while orders remain.
    void checkForShip();
    // A tap on the ship: the prompt, or the reward once the ship is back.
    void ShipClick_btn();
    void shipBox(Node* packBtn);
    void proceedShip();
    void instantShip();

    int remainingShipTime() const { return remaining_; }

private:
    int remaining_ = 0;  // seconds the trip has left, counted down by the clock

    KeyValueStore* store() const;
    bool promptOpen() const;  // shown and not closing
    Component& promptOwner();
    void closeShipPrompt();
    void frozen(bool on);

    void makeOrder(KeyValueStore& s);
    void dressShip(const ShipOrder& order, int state);
    void showBoxOnShip(int k, const ShipOrder& order);
    void fillPrompt(KeyValueStore& s, int state);
    void showPromptBox(KeyValueStore& s, int k, const ShipOrder& order);
    void showSailButton(const ShipOrder& order);
    void packed(int k, const ShipOrder& order);
    bool boxStillWaits(int k, const ShipOrder& asked);

    void startClock(int seconds);
    void shipTimer();
    void showClock(int seconds);
    bool markBack();
    void showBack();
    void placeAtHarbour();
    void collectReward();

    const std::string& itemSprite(int item) const;
};

} // namespace qm
