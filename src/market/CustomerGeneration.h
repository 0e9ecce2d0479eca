#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

class customerHandler;
class Market_DataHandler;
class Random;

// Sends the level's customers ("customerGenerator"): at most `noOfCustomersOnScreen` at a time,
// one every 4 to 9 seconds, from the templates in turn; a type 2 level starts its plan again
// while time is left.
class CustomerGeneration : public Component {
public:
    static CustomerGeneration* instance;
    static constexpr int kOnScreen = 4;
    static constexpr int kShortestGap = 4, kLongestGap = 9;  // seconds between two customers sent

    std::vector<std::string> customerTemplates;  // prefab names
    int randomNo = 0;
    int noOfCustomersOnScreen = kOnScreen;
    int currentCustomerOnScreen = 0;
    int totalCustomerGenerated = 0;
    Node* customersRoot = nullptr;  // where customers are made
    Market_DataHandler* MDH = nullptr;

    void describe(Fields& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void startCustomers();
    void generateNewCustomer();
    customerHandler* createCustomer();

    static int secondsBetween(Random& random);  // a whole number from 4 to 9

private:
    Task sendCustomers();
    int levelTargetType() const;
};

} // namespace qm
