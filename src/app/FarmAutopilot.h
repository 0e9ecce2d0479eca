#pragma once
#include <string>
#include <vector>

#include "app/AutopilotPace.h"
#include "engine/Input.h"

namespace qm {

class Engine;
class Node;

// Plays the farm as a new player reading the hints would, only through a player's input: taps,
// drags (one pointer event a tick) and typed text. It starts the story, names the farm, taps
// whatever the tutorial's bubble asks for (its camera's object, the bubble when it waits for a
// tap), answers the prompts the steps open, loads the truck and picks the next market level.
// When it goes on it keeps the farm after the tutorial (FarmAutopilotChores.cpp). Call step()
// after every tick; outside the farm it does nothing.
class FarmAutopilot {
public:
    static constexpr double kTapGap = 1.0;  // seconds between taps
    static constexpr const char* kFarmName = "Maple";
    static constexpr int kRoomKept = 10;        // farm store room kept for goods the next level still needs
    static constexpr double kShipLookGap = 60;  // seconds before an order the store could not fill is looked at again

    explicit FarmAutopilot(Engine& engine) : engine_(engine) {}
    void step();
    // Past the tutorial it plays the farm on (crops, factories, truck, the next level) when set.
    void setGoesOn(bool goesOn) { goesOn_ = goesOn; }
    int taps() const { return taps_; }
    const std::string& lastAction() const { return last_; }

private:
    bool act();
    bool tap(Node* n, const char* why);
    bool panAway();
    bool tapPath(const char* path, const char* why);
    bool drag(Node* from, Node* to, const char* why);
    bool handleName();
    bool handlePrompts();
    bool loadTruck();
    bool chooseLevel();
    bool followTutorial();
    Node* shown(const char* path) const;

    // After the tutorial.
    bool playFarm();
    bool closePopups();
    bool answerCustomer();
    bool tendShip();
    bool tendCrops();
    bool tendFactories();
    bool buyProducers();
    bool sendTruck();
    bool enterMarket();
    int nextLevel() const;                // the first open level not won; 0 for none
    std::vector<int> marketShort(bool onRoad = true) const;  // units by item (index item - 1)
    std::vector<int> stillToMake() const;  // the same beyond the farm store's stock
    bool roomFor(int item, int units, int room, const std::vector<int>& need) const;

    Engine& engine_;
    AutopilotPace pace_{kTapGap};
    bool goesOn_ = false;
    int taps_ = 0;
    std::string last_;
    size_t loadNext_ = 0;                // the farm store item (index) loaded next
    double shipLookAt_ = 0;              // when the ship's order is looked at again
    std::vector<int> loaded_;            // units put on the truck by item since its prompt opened
    bool typed_ = false;                 // the name is in the open name prompt's field
    std::string object_;                 // the world object the tutorial looked at or the bot tapped last
    std::vector<PointerEvent> pending_;  // the rest of a drag, one event a tick
};

} // namespace qm
