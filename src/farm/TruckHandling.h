#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Sequence.h"
#include "farm/TruckLoad.h"

namespace qm {

class KeyValueStore;
class TruckMoveHandling;

// The truck to the market (on "GamePlay/TruckHandling", beside the TruckMoveHandling that
// drives its picture): its loading prompt, the trip on its
// host notification, the clock labels, the unloading into the market store, the return, and the
// truck prompt with the upgrade and the instant arrival. The trip's clock is the host's
// notification, so a trip goes on while the game is closed; it arrives only on the farm (the
// clock runs here), on the first tick after the farm opens once its time is up.
class TruckHandling : public Component {
public:
    static TruckHandling* instance;

    int truckNotficationID = 1001;
    std::string truckDes = "Truck has arrived in Market Place,Go and serve customers";
    Node* truckObj = nullptr;  // "Truck", the drawing that takes the taps
    Node* truckFarmPos = nullptr;
    Node* truckMarketPos = nullptr;
    Node* truckTime1 = nullptr;  // the display's clock
    Node* truckTime2 = nullptr;  // the truck prompt's clock
    Node* truckTimerFill = nullptr;
    Node* truckTimerFill2 = nullptr;
    Node* unloading = nullptr;
    Node* FarmStore_panel = nullptr;  // the loading prompt
    Node* Truck_panel = nullptr;      // upgrade or instant arrival
    std::vector<Node*> loads;         // the boxes on the drawings
    std::vector<Node*> smoke;

    // Seconds left of the trip, counted down by the clock between readings of the host.
    int RemainingTruckTime = 0;

    static constexpr int kMaxLevel = 3;
    static constexpr int kCapacityStep = 5;
    // A trip read back this soon after its start still shows the truck leaving the farm.
    static constexpr int kLeavingSeconds = 10;
    // The truck comes back into sight for the last leg into the market.
    static constexpr int kLastLegSeconds = 23;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;

    // Loading prompt.
    void TruckBtn_farm();
    void addItemToTruck(Node* button);
    void subItemFromTruck(Node* button);
    void proceedTruck();
    // Trip.
    void checkForTruckProcess();
    void truckTimer();
    // Unloads a trip's load into the market store and empties the clock; false when the load
    // could not be saved (it stays on the truck).
    bool handleTruckAfterReach();
    // Truck prompt.
    void TruckBtnUI_farm();
    void UpgradeTruck();
    void InstantProcessTruck();

    bool tripUnderWay() const;
    const TruckLoad& load() const { return load_; }

private:
    TruckLoad load_;
    int levelShown_ = 0;  // the level the truck prompt's upgrade was shown for

    KeyValueStore* store() const;
    TruckMoveHandling* mover() const;
    bool tutorial() const;
    int tripSeconds() const;
    void unloadInto(KeyValueStore& s);  // inside the caller's operation
    Task resetTruck_anim();             // back from the market to the farm
    void endReturn();                   // a return under way stops, the truck fully shown
    void showTruckWhole();              // the return's fade undone, the unloading hidden
    void showLoadLabels();
    void showStartButton();
    void showUpgrade(int level, int capacity);
    void showClock(const std::string& text, float progress);
    void placeTruck(Node* at);
    void setTruckTappable(bool tappable);
    void showLoads(bool shown);
    void showSmoke(bool shown);
    void arrive();
};

} // namespace qm
