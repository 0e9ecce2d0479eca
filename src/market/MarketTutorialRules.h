#pragma once
#include <string>
#include <vector>

namespace qm {

class Engine;
class KeyValueStore;
class Market_DataHandler;
class Node;
class cartHandling;
class countersDetail;

// The guided first market level, every rule of it in one place. The floor asks it what is
// allowed and tells it what happened (a telling does nothing outside the tutorial); no other
// file reads the tutorial's flags. Its state is the level's (MarketLevelState: whether it runs,
// the highlighted counter, the store visits) and the run's once-only hints (AlStateKey).
class MarketTutorialRules {
public:
    static constexpr int kCarrot = 1, kBanana = 7;  // what its customers ask for

    // The ops of a hint's buttons: on to the next hint, or close it.
    static constexpr const char* kNextOp = "tut_Btn";
    static constexpr const char* kCloseOp = "tut_Btn2";

    // The hints in their order under "UI Root/tutorial_panel".
    static const std::vector<std::string>& hints();
    // The hints and the parts of them it shows or hides, as paths under the panel.
    static const std::vector<std::string>& sceneParts();
    // Shows or hides a hint by name; a missing one is logged once.
    static void showHint(Engine& engine, const std::string& name, bool shown);

    // What the floor asks
    static bool runs();
    // A tap on the counter is taken while counter taps are open, and always on the highlighted one.
    static bool tappable(const countersDetail* counter);
    // The one counter the player may tap while the others are closed; null when none.
    static countersDetail* highlighted();
    // The counter the pointer hovers over: the highlighted one while the tutorial runs.
    static const countersDetail* pointedAt();
    // Customers keep their patience in the tutorial.
    static bool patienceDrops();
    // Customers on the floor at once: one in the tutorial.
    static int customersAtOnce(int usual);
    // Customers come from the start, except in the tutorial, which waits for the first stocked counter.
    static bool customersComeAtStart();
    // The item counters a tutorial customer with `orders` orders visits: the run's very first
    // order is a carrot, every other one a banana.
    static std::vector<int> requestedCounters(int orders);
    // Whether the store room offers the item on this visit (the first visit offers carrots only).
    static bool storeOffers(int itemNo);
    // Whether a unit may go back from the cart to the store room.
    static bool unloadAllowed();
    // Whether the cart may leave the store room: in the tutorial only with what the hint asks for
    // (a carrot on the first visit, a banana after), or when that cannot be loaded.
    static bool mayLeaveStore(const cartHandling* cart);
    // Whether leaving the store room opens the counters to taps; the tutorial keeps its highlight.
    static bool leavingStoreOpensCounters();

    // What happened on the floor
    // The level opens: the tutorial runs while the store's flag says so.
    static void levelOpens(KeyValueStore* store);
    // The store room gets the units the tutorial's customers will ask for when it lacks them.
    static void stockTheStore(Engine& engine, const Market_DataHandler* data);
    static void levelStarts(Engine& engine);
    static void levelEnds(KeyValueStore* store);
    // A hint's next button: the hint (from "Tut7" on with the one before) gives way to the next.
    static void nextButton(Engine& engine, Node* button);
    // A hint's close button; the game runs again whatever the button.
    static void closeButton(Engine& engine, Node* button);
    static void counterTapped(Engine& engine);
    static void counterServed(Engine& engine, const countersDetail& counter);
    static void basketsFilled(Engine& engine);
    static void storeOpened(Engine& engine);
    static void itemLoaded(Engine& engine, const cartHandling& cart);
    static void storeLeft(Engine& engine, const cartHandling* cart);
    static void customerAtBaskets(Engine& engine);
    static void customerAtReception(Engine& engine, countersDetail* reception);
    static void customerFindsShelfEmpty(Engine& engine);
    static void customerMovesOn(Engine& engine, const countersDetail* next);
    static void customerPaid(Engine& engine);
};

} // namespace qm
