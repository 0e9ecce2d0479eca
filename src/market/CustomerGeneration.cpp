/*
 * Fills the market floor with customers up to a limit and decides what follows when one is done.
 * sendCustomers() creates them with random gaps until the floor is full or the level's plan is
 * used up. generateNewCustomer() frees a place, then either sends again or winds the level down.
 * The plan comes from MDH, and the flags that stop the sending are shared through
 * MarketLevelState.
 */
#include "market/CustomerGeneration.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "market/MarketLevelState.h"
#include "market/MarketTutorialRules.h"
#include "market/MarketStock.h"
#include "market/Market_DataHandler.h"
#include "market/customerHandler.h"
#include "market/market_GameplayHandling.h"
#include "progression/LevelTargetType.h"

namespace qm {

CustomerGeneration* CustomerGeneration::instance = nullptr;

namespace {
constexpr double kFirstWait = 0.5;
}

// The + 1 is there because the upper bound is exclusive; without it 9 would never come up.
int CustomerGeneration::secondsBetween(Random& random) { return random.range(kShortestGap, kLongestGap + 1); }

void CustomerGeneration::describe(Fields& f) {
    f.texts("customerTemplates", customerTemplates);
    f.node("customersRoot", customersRoot, false);
    for (const auto& t : customerTemplates) f.requirePrefab(t);
}

void CustomerGeneration::awake() { instance = this; }

// Clears the pointer only if it still names this object, so a newer instance is left alone.
void CustomerGeneration::onDestroy() {
    if (instance == this) instance = nullptr;
}

void CustomerGeneration::start() {
    MDH = findMarketData(engine());
    auto& level = MarketLevelState::current();
    level.isCanGenerate = true;
    noOfCustomersOnScreen = MarketTutorialRules::customersAtOnce(kOnScreen);
    currentCustomerOnScreen = 0;
    totalCustomerGenerated = 0;
    if (customerTemplates.empty()) logWarn("customerGenerator: no customer templates; nobody comes");
    // Only the first template is random; createCustomer() then goes through them in turn.
    randomNo = engine().random().range(0, int(customerTemplates.size()));
    // In the tutorial the sending waits until the first counter is stocked.
    if (MarketTutorialRules::customersComeAtStart()) startCustomers();
}

void CustomerGeneration::startCustomers() { startSequence("sendCustomers", sendCustomers()); }

int CustomerGeneration::levelTargetType() const { return MDH ? MDH->levelTargetType : 0; }

Task CustomerGeneration::sendCustomers() {
    co_await wait(kFirstWait);
    auto& level = MarketLevelState::current();
    const int planned = MDH ? MDH->totalLevelCustomer : 0;
    if (totalCustomerGenerated >= planned || !level.isCanGenerate) co_return;
    // Counts from those already present: with 1 on the floor and a limit of 4, three are sent.
    // Plan and flag are tested on every round, because both can change during the wait.
    for (int i = currentCustomerOnScreen; i < noOfCustomersOnScreen; ++i) {
        if (!(totalCustomerGenerated < (MDH ? MDH->totalLevelCustomer : 0) && level.isCanGenerate)) co_return;
        if (!createCustomer()) co_return;
        co_await wait(secondsBetween(engine().random()));
    }
}

customerHandler* CustomerGeneration::createCustomer() {
    if (customerTemplates.empty()) return nullptr;
    if (randomNo < 0 || size_t(randomNo) >= customerTemplates.size()) randomNo = 0;
    const std::string& prefab = customerTemplates[size_t(randomNo)];
    // Advanced before the customer is made, so a template that fails is passed over next time.
    // With 3 templates, 2 is followed by 0.
    randomNo = (randomNo + 1) % int(customerTemplates.size());
    Node* parent = customersRoot ? customersRoot : node();
    Node* made = engine().instantiatePrefab(prefab, parent);
    customerHandler* customer = made ? made->get<customerHandler>() : nullptr;
    if (!customer) {
        logWarn("customerGenerator: the template " + prefab + " makes no customer");
        // The counters have not been raised yet, so a failed creation uses up none of the plan.
        if (made) engine().destroy(made);
        return nullptr;
    }
    ++totalCustomerGenerated;
    ++currentCustomerOnScreen;
    made->name = "customer" + std::to_string(totalCustomerGenerated);
    customer->begin();
    return customer;
}

// The outcome depends on the level type, the customers left in the plan and the clock;
// kCustomersAndCoins ignores the clock.
void CustomerGeneration::generateNewCustomer() {
    auto& level = MarketLevelState::current();
    const int type = levelTargetType();
    const bool planLeft = MDH && totalCustomerGenerated < MDH->totalLevelCustomer;
    const bool timeLeft = !level.isTimeOver;
    const bool noClock = type == LevelTargetType::kCustomersAndCoins;
    const bool timed = type == LevelTargetType::kCustomersAndTime || type == LevelTargetType::kCoinsAndTime || type == LevelTargetType::kAll;
    if (planLeft && ((timed && timeLeft) || noClock)) {
        --currentCustomerOnScreen;
        startCustomers();
    } else if (!planLeft && (((type == LevelTargetType::kCustomersAndTime || type == LevelTargetType::kAll) && timeLeft) || noClock)) {
        --currentCustomerOnScreen;
        // The plan is used up, so sending stops, but the level is checked for its end only when
        // the last customer on the floor is done.
        level.isCanGenerate = false;
        if (currentCustomerOnScreen <= 0) {
            level.isAllCustomerDone = true;
            if (market_GameplayHandling::instance) market_GameplayHandling::instance->checkForLevelOver();
        }
    } else if (!planLeft && type == LevelTargetType::kCoinsAndTime && timeLeft) {
        --currentCustomerOnScreen;
        // The plan starts over: the count and the level data are reset before sending, which
        // compares the two. Customers still on the floor remain counted.
        totalCustomerGenerated = 0;
        if (MDH) MDH->dataEntry(MDH->selectedLevel());
        startCustomers();
    }
    // Time is over: the level has ended; nobody else comes.
}

} // namespace qm
