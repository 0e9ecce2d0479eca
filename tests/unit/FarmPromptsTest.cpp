#include <string>
#include <vector>

#include "FarmFixture.h"
#include "engine/Node.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TruckHandling.h"

using namespace qm;

// The truck's, ship's and farm customer's prompts on the farm scene: laid out, hidden, and their
// buttons wired to the operations their parts answer.
class FarmPromptsTest : public FarmFixture {
protected:
    Node* at(const std::string& path) { return eng->find("UI Root/" + path); }
};

namespace {

struct Part {
    std::string path;  // below "UI Root"
    bool startsShown;  // its own starting look inside its prompt
};
const std::vector<Part> kParts = {
    {"Truck_panel/prompt/truckImg", true},
    {"Truck_panel/prompt/Upgrade", true},
    {"Truck_panel/prompt/Upgrade/capacity", true},
    {"Truck_panel/prompt/Upgrade/upgradeBtn/amount", true},
    {"Truck_panel/prompt/Upgrade/upgradeBtn/Label", true},
    {"Truck_panel/prompt/InstantReach", false},
    {"Truck_panel/prompt/InstantReach/instantBtn/amount", true},
    {"Truck_panel/prompt/InstantReach/truckTime2", true},
    {"Truck_panel/prompt/InstantReach/truckTimerFill2/fill", true},
    {"Truck_panel/prompt/crossBtn", true},
    {"FarmStore_panel/prompt/FarmStoreCapacity", true},
    {"FarmStore_panel/prompt/MarketStoreCapacity", true},
    {"FarmStore_panel/prompt/TruckCurrentCapacity", true},
    {"FarmStore_panel/prompt/farmStoreBar/fill", true},
    {"FarmStore_panel/prompt/truckBar/fill", true},
    {"FarmStore_panel/prompt/startBtn", false},
    {"FarmStore_panel/prompt/Arrow_truckTut", false},
    {"FarmStore_panel/prompt/Arrow_truckTut/1", true},
    {"FarmStore_panel/prompt/Arrow_truckTut/2", true},
    {"FarmStore_panel/prompt/Arrow_truckTut/3", true},
    {"FarmStore_panel/prompt/crossBtn", true},
    {"Ship_panel/prompt/Ship_Farm", true},
    {"Ship_panel/prompt/Ship_Farm/sailBtn", true},
    {"Ship_panel/prompt/InstantReach", false},
    {"Ship_panel/prompt/InstantReach/instantBtn/amount", true},
    {"Ship_panel/prompt/InstantReach/shipTime_lbl", true},
    {"Ship_panel/prompt/InstantReach/shipFillBar/fill", true},
    {"Ship_panel/prompt/crossBtn", true},
    {"instantBuy_panel/prompt/gem_amount", true},
    {"instantBuy_panel/prompt/item_amount", true},
    {"instantBuy_panel/prompt/item_no", false},
    {"instantBuy_panel/prompt/box_no", false},
    {"instantBuy_panel/prompt/itemImg", true},
    {"instantBuy_panel/prompt/okBtn", true},
    {"instantBuy_panel/prompt/crossBtn", true},
    {"farmCustomer_panel/prompt/requiredItem/count", true},
    {"farmCustomer_panel/prompt/yourItem/count", true},
    {"farmCustomer_panel/prompt/coinimg/count", true},
    {"farmCustomer_panel/prompt/cust_Label", true},
    {"farmCustomer_panel/prompt/yesBtn", true},
    {"farmCustomer_panel/prompt/sorryBtn", true},
    {"farmCustomer_panel/prompt/customerFarm1", true},
    {"farmCustomer_panel/prompt/customerFarm2", false},
    {"farmCustomer_panel/prompt/customerFarm3", false},
    {"farmCustomer_panel/prompt/customerFarm4", false},
    {"farmCustomer_panel/prompt/crossBtn", true},
};

std::vector<Part> gridParts() {
    std::vector<Part> out;
    for (int n = 1; n <= 15; ++n) {
        std::string store = "FarmStore_panel/prompt/storeItem/UIGrid/item" + std::to_string(n);
        std::string truck = "FarmStore_panel/prompt/truckItem/UIGrid/item" + std::to_string(n);
        for (Part p : {Part{store, true}, Part{store + "/count", true}, Part{store + "/plus", false}, Part{truck, true},
                       Part{truck + "/count", false}, Part{truck + "/item", false}, Part{truck + "/minus", false}})
            out.push_back(p);
    }
    for (int k = 1; k <= 3; ++k) {
        std::string box = "Ship_panel/prompt/Ship_Farm/box" + std::to_string(k);
        for (Part p : {Part{box + "/icon/image", true}, Part{box + "/item/amount", true}, Part{box + "/tick", false},
                       Part{box + "/packBtn/capacity", true}})
            out.push_back(p);
    }
    return out;
}
} // namespace

TEST_F(FarmPromptsTest, EveryPromptAndItsNamedPartsExistAndThePromptsStartHidden) {
    enter();
    for (const char* prompt : {"Truck_panel", "FarmStore_panel", "Ship_panel", "instantBuy_panel", "farmCustomer_panel"}) {
        Node* p = at(prompt);
        ASSERT_NE(p, nullptr) << prompt;
        EXPECT_FALSE(p->activeSelf()) << prompt;
        EXPECT_NE(at(std::string(prompt) + "/dim"), nullptr) << prompt;
    }
    std::vector<Part> parts = kParts;
    for (auto& g : gridParts()) parts.push_back(g);
    for (auto& part : parts) {
        Node* n = at(part.path);
        ASSERT_NE(n, nullptr) << part.path;
        EXPECT_EQ(n->activeSelf(), part.startsShown) << part.path;
        EXPECT_FALSE(n->activeInHierarchy()) << part.path;
    }
    EXPECT_EQ(at("farmCustomer_panel/prompt/cust_Label")->text(), "Hello, i am ");
}

// The hub holds each of them, so it hides them at the start and the back key counts them as open.
TEST_F(FarmPromptsTest, TheHubHoldsThemAndTheBackKeyLeavesAnOpenOneBe) {
    enter();
    Farm_UIHandling& hub = *Farm_UIHandling::FUM;
    struct Case {
        const char* name;
        Node* held;
    } cases[] = {{"Truck_panel", hub.Truck_panel},   {"FarmStore_panel", hub.FarmStore_panel},
                 {"Ship_panel", hub.Ship_panel},     {"instantBuy_panel", hub.instantBuy_panel},
                 {"farmCustomer_panel", hub.farmCustomer_panel}};
    for (auto& c : cases) {
        EXPECT_EQ(c.held, at(c.name)) << c.name;
        at(c.name)->setActive(true);
        eng->backKey();
        run(0.7);
        EXPECT_FALSE(shown("UI Root/exit_panel")) << c.name;
        at(c.name)->setActive(false);
    }
    eng->backKey();
    run(0.7);
    EXPECT_TRUE(shown("UI Root/exit_panel"));
}

// Each of the truck's buttons names an operation the truck answers (the ship's buttons are
// checked with the ship).
TEST_F(FarmPromptsTest, EachButtonCarriesItsOperationAndReachesItsPart) {
    enter();
    struct Case {
        std::string button, op;
    };
    std::vector<Case> truckCases = {
        {"Truck_panel/prompt/Upgrade/upgradeBtn", "UpgradeTruck"},
        {"Truck_panel/prompt/InstantReach/instantBtn", "InstantProcessTruck"},
        {"FarmStore_panel/prompt/startBtn", "proceedTruck"},
    };
    for (int n = 1; n <= 15; ++n) {
        truckCases.push_back({"FarmStore_panel/prompt/storeItem/UIGrid/item" + std::to_string(n), "addItemToTruck"});
        truckCases.push_back({"FarmStore_panel/prompt/truckItem/UIGrid/item" + std::to_string(n), "subItemFromTruck"});
    }
    for (auto& c : truckCases) {
        Node* b = at(c.button);
        ASSERT_NE(b, nullptr) << c.button;
        ASSERT_TRUE(b->button) << c.button;
        EXPECT_EQ(b->button->op, c.op) << c.button;
        Node* target = eng->find(b->button->target);
        ASSERT_NE(target, nullptr) << c.button;
        ASSERT_NE(target->get<TruckHandling>(), nullptr) << c.button;
        EXPECT_NE(target->get<TruckHandling>()->operations().find(c.op), nullptr) << c.op;
    }
}
