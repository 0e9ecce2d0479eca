#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "market/Facing.h"

namespace qm {

class countersDetail;
class Market_DataHandler;
class waypointMoverCustomer;
class wayPointHolderCustomer;

// One customer: the counters it still has to visit, what it holds and owes, and its patience,
// shown as up to five hearts. Patience drains while it waits and grows with every item taken;
// at 0 (or when the level ends) the customer gives up.
class customerHandler : public Component {
public:
    static constexpr float kStartPatience = 1.f;
    static constexpr float kMaxPatience = 1.65f;
    static constexpr float kPatienceSeconds = 36.f;  // one unit of patience lasts this long waiting
    static constexpr int kHearts = 5;

    std::vector<countersDetail*> selectedCountersList;  // the first is the current target
    countersDetail* currentCounter = nullptr;
    int requestedItemNo = 0;              // orders still to choose
    std::vector<int> currentHoldItemNo;   // items taken so far
    int currentBill = 0;
    float currentTime = kStartPatience;   // patience
    bool iswaiting = false;
    bool isEntering = true;               // has not taken a basket yet
    bool isOrderCompleted = false;        // has paid
    bool once = false;                    // has given up
    bool isMineBasketDropped = false;
    Node* custImg = nullptr;
    Node* cart = nullptr;       // the basket
    Node* dummyHand = nullptr;
    Node* cloud = nullptr;      // request bubble, its picture "img"
    Node* HealthBar = nullptr;
    Node* cartFill = nullptr;   // the filled basket
    Node* bag = nullptr;        // the shopping bag of a customer who paid
    float requiredFill = 0;
    int custInitialLayer = 0;
    std::string healthBarTemplate = "marketHealthBar";
    waypointMoverCustomer* WPMC = nullptr;
    wayPointHolderCustomer* WPHC = nullptr;

    void describe(Fields& f) override;
    void awake() override;
    void update(float dt) override;
    void onDestroy() override;

    // A new customer: on its spawn point, fresh state, its requests chosen, walking to the baskets.
    void begin();
    void checkCustomerRequests();
    // The choosing rule on its own: `orders` items taken from the front of `plan` (see the .cpp).
    static std::vector<int> chooseItems(std::vector<int>& plan, int orders);

    bool hasCountersToVisit() const { return !selectedCountersList.empty(); }
    countersDetail* firstCounter() const { return selectedCountersList.empty() ? nullptr : selectedCountersList.front(); }
    bool holdsBasket() const { return !isEntering; }

    // Patience, hearts and pay.
    static int heartOf(float patience);        // 1-5
    static float heartStart(int heart);
    static int patienceBonus(float patience);  // 3, 1 or 0 coins
    static float patienceAfterItem(float patience);
    void startWaiting();
    void stopWaiting();
    void showHearts(bool shown);
    void refreshHearts(bool force = false);

    // What happens at counters (the service sequence of the walker calls these).
    void takeUnit(countersDetail* at);
    void payAtReception();
    void takeBasket(countersDetail* baskets);
    void returnBasket(countersDetail* baskets);
    void moveOnToNextCounter();
    void giveUp();
    // On the way out: the basket goes back to the stand's returned side; a customer who left
    // the reception without paying puts its items back into the store.
    void returnBasketOnTheWayOut();
    void removeSoon();

    // Draw order: the walker's layer and the queue's, added to every picture's own order.
    void setWalkLayer(int layer);
    void setQueueLayer(int layer);
    void face(int code);
    int facing() const { return facing_; }

private:
    void applyLayer();
    void returnHeldItemsToStore();
    void showRequest(countersDetail* next);
    Market_DataHandler* data() const;
    void leaveCounterAndWalkOn(countersDetail* at);

    std::vector<std::pair<Node*, int>> ownOrders_;
    int walkLayer_ = 0, queueLayer_ = 0;
    int band_ = 0, highestBand_ = 0;
    std::string bandHeartName_;  // of band_'s heart, made when the band changes (it is filled each tick)
    int facing_ = Facing::kIdle;
    bool removing_ = false;
};

} // namespace qm
