#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "market/CounterId.h"
#include "market/rowAndColWaypoint.h"
#include "state/StateKeys.h"

namespace qm {

class customerHandler;
class dropedBasketHandling;

// One counter of the market floor ("Counters/counter" + N): item counters 1-15 sell item N;
// 16 is the reception, 17 the market store, 18 the baskets counter, 19 the cart and grass-machine
// station, 20 the customers' exit. It keeps its stock and capacity, the customers queueing at
// it, its grass, and the player's service timer while the cart stands at it.
class countersDetail : public Component, public CounterRouting {
public:
    static constexpr int kItemCounters = kItemCount;
    using enum CounterId::Number;
    static constexpr int kBasketSlots = 8;  // a level-3 baskets counter holds 8

    int counterNo = 0;
    int upgradeLevel = 1;
    int MaxQuantity = 0;
    int CurrentQuantity = 0;  // units; for the baskets counter, baskets ready for customers
    Node* counterItemHolder = nullptr;              // child "item" + level: the unit slots
    std::vector<std::string> countersUpgradeImg;    // the counter's colour at level 1, 2, 3
    std::string itemSprite;                         // the item's picture on the shelf and its slots
    Node* counterLabel = nullptr;                   // the place in the player's queue
    std::vector<customerHandler*> waitingCustomerList;
    Vec2 customerPos;                               // where the first waiting customer stands
    int totalCustomerOnCounter = 0;                 // customers since the grass last grew
    bool isBasketDroped = false;                    // the cart is collecting a dropped basket here
    bool isFilling = false;
    float currentFillingTime = 0;
    float maxFillingTime = 1.f;

    void describe(Fields& f) override;
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onTap() override;
    void onDestroy() override;

    // A tap on the counter or on the basket dropped at it.
    void tap();
    void startFilling();
    // The cart, already standing here, serves the counter; nothing while that service runs.
    void serveInPlace();
    void PlayerFilledCounter();
    void resetCounterItems(int pickUpQuantity, int fillQuantity);
    void counterFillNowChkCustomerList();
    Vec2 findPos_forComingCustomer() const;
    void resetLayerForCustomers();
    void checkForGrass();

    // The queue: a customer joins (counted for the grass) or leaves (the rest close up).
    void customerJoins(customerHandler* customer);
    void customerLeaves(customerHandler* customer);
    bool isQueued(const customerHandler* customer) const;
    Vec2 placeInQueue(size_t index) const;

    // "Counters/counter" + n of the open scene; null (logged once) when the floor lacks it.
    static countersDetail* find(Engine& engine, int n);
    // The level's counter number from an object name ("counter12" -> 12; 0 when it has none).
    static int numberFromName(const std::string& name);
    // Units (or baskets) a counter holds at an upgrade level.
    static int capacityFor(int counterNo, int level);
    // Coins a unit taken from this counter adds to a bill, before the patience bonus.
    static int unitPrice(int itemNo, bool grassOn);

    bool isItemCounter() const { return counterNo >= 1 && counterNo <= kItemCounters; }
    bool isServiceCounter() const { return counterNo > kItemCounters; }
    int itemNo() const { return isItemCounter() ? counterNo : 0; }
    Node* basketPlace() const;
    bool showsDroppedBasket() const;
    dropedBasketHandling* droppedBasket() const;
    void setGrass(bool on);
    void showQueueNumber(int place);
    void hideQueueNumber();

private:
    void readLevel();
    void showLook();
    void applyDrawOrder();
    void relayerQueue();
    void growGrass();
    void collectDroppedBasket();
    void refillFromCart();
    void showMessage(const std::string& text);

    Node* waypointNode_ = nullptr;
    std::vector<Node*> pathNodes_;
};

} // namespace qm
