#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "state/StateKeys.h"

namespace qm {

class Engine;

// Dresses the farm map when the farm opens: the market counters the player owns (at their
// upgrade's look), the broken buildings' grey overlays, the tutorial's destroyed field, and the
// farm customers once their level is open.
class Farm_GamePlayHandle : public Component {
public:
    static constexpr const char* kCounters = "MarketHandling";
    // Sprites of counters 1..19 at upgrade 2 and 3; a counter without one keeps its own.
    std::vector<std::string> countersUpg_SecImg, countersUpg_ThirdImg;
    Node* destroyedField = nullptr;
    // The farm customers in the order they come (customerFarm1..3).
    std::vector<Node*> farmCustomer;
    // What a farm customer asks for item N (index N - 1): units, and the coins paid for them.
    static constexpr std::array<int, kItemCount> itemQuantity = {4, 6, 2, 3, 6, 1, 3, 3, 2, 6, 3, 5, 4, 5, 2};
    static constexpr std::array<int, kItemCount> itemPrice_byCustomers = {40, 65, 28, 36, 69, 9, 28, 37, 19, 62, 31, 49, 42, 51, 25};

    void describe(Fields& f) override;
    void start() override;

    void resetOtherData();
    // Maybe sends the next farm customer (once per start of the map).
    void startForCustomer();
    // A random unlocked item, each with the same chance.
    static int checkForOrder(Engine& engine);

private:
    void showCounters();
};

} // namespace qm
