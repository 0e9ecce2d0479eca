#pragma once
#include <array>
#include <string>

namespace qm {

// How many of each numbered thing the saved state holds.
inline constexpr int kItemCount = 15;     // items 1..15, index N - 1 in every item array
inline constexpr int kCounterCount = 19;  // market counters 1..19
inline constexpr int kLevelCount = 70;    // market levels 1..70
inline constexpr int kFactoryCount = 6;   // farm factories 1..6
inline constexpr int kCropTypesPerKind = 3;
inline constexpr int kFieldCount = 9;     // crop fields: 3 kinds of 3 types
inline constexpr int kPlotsPerCrop = 6;
inline constexpr int kFarmCustomerSlots = 4;

// Every key of the saved state, named as it is stored. Code reaches the store only through
// these names and the builders below, so a key is spelt once.
namespace keys {

// Player, tutorials, currencies.
inline constexpr const char* PlayerName = "PlayerName";
inline constexpr const char* privacyPolicy = "privacyPolicy";
inline constexpr const char* isTutorialActive = "isTutorialActive";  // the farm tutorial
inline constexpr const char* isTutorial_MarketActive = "isTutorial_MarketActive";
inline constexpr const char* TutorialActiveStep = "TutorialActiveStep";
inline constexpr const char* clickedObjectNo = "clickedObjectNo";
inline constexpr const char* Total_cash = "Total_cash";
inline constexpr const char* Total_gem = "Total_gem";
// The language of the reward prompt's texts ("english", "german", ...); nothing in the game sets it.
inline constexpr const char* language_select = "language_select";

// Farm store, truck, fertilizer.
inline constexpr const char* FarmMainBuildingActive = "FarmMainBuildingActive";
inline constexpr const char* FarmStoreUpgradeNo = "FarmStoreUpgradeNo";
inline constexpr const char* FarmStoreLimit = "FarmStoreLimit";
inline constexpr const char* FarmStoreItemsCount = "FarmStoreItemsCount";
inline constexpr const char* FarmStoreCurrentCount = "FarmStoreCurrentCount";
inline constexpr const char* TruckUpgradeNo = "TruckUpgradeNo";
inline constexpr const char* TruckCapacity = "TruckCapacity";
inline constexpr const char* TruckInMarket = "TruckInMarket";
inline constexpr const char* TruckItemsCount = "TruckItemsCount";
inline constexpr const char* fertilizer_Quantity = "fertilizer_Quantity";

// Farm customers and the ship.
inline constexpr const char* CustomerInFarm_no = "CustomerInFarm_no";
inline constexpr const char* customerStartDate = "customerStartDate";
inline constexpr const char* lastCustomer = "lastCustomer";
inline constexpr const char* isCustomerTut = "isCustomerTut";
inline constexpr const char* isShipTutorial = "isShipTutorial";  // the ship's announcement was shown
inline constexpr const char* isShipInFarm = "isShipInFarm";
inline constexpr const char* shipTurnCount = "shipTurnCount";
inline constexpr const char* itemNo_ship = "itemNo_ship";
inline constexpr const char* itemNoCount_ship = "itemNoCount_ship";
inline constexpr const char* itemsDone_ship = "itemsDone_ship";
inline constexpr const char* shipCompleteTime = "shipCompleteTime";

// Market store, cart, counter upgrades, levels.
inline constexpr const char* MarketStoreItemsCount = "MarketStoreItemsCount";
inline constexpr const char* MarketStoreCurrentCount = "MarketStoreCurrentCount";
inline constexpr const char* MarketStoreLimit = "MarketStoreLimit";
inline constexpr const char* MarketStoreUpgradeNo = "MarketStoreUpgradeNo";
inline constexpr const char* cart_upgradeNo = "cart_upgradeNo";
inline constexpr const char* UpgradingCounterList = "UpgradingCounterList";
inline constexpr const char* levelDetail = "levelDetail";  // 1 = level open, by level - 1
inline constexpr const char* levelBatch = "levelBatch";    // 1 = level won, by level - 1

// Daily bonus, settings, rating, cloud save.
inline constexpr const char* CurDate3 = "CurDate3";
inline constexpr const char* currentDay = "currentDay";
inline constexpr const char* isSound = "isSound";
inline constexpr const char* isSfx = "isSfx";
inline constexpr const char* isVibration = "isVibration";
inline constexpr const char* isRateUsDone = "isRateUsDone";
inline constexpr const char* rateUsCount = "rateUsCount";
inline constexpr const char* isLoadFromServer = "isLoadFromServer";
inline constexpr const char* askedForData = "askedForData";

// Leaderboard and achievements.
inline constexpr const char* leaderBoardScore = "leaderBoardScore";
inline constexpr const char* saveString = "saveString";  // the claimed tier names, run together
inline constexpr const char* winCoins_achievement = "winCoins_achievement";
inline constexpr const char* sellInMarket_achievement = "sellInMarket_achievement";
inline constexpr const char* serveCustomerMarket_achievement = "serveCustomerMarket_achievement";
inline constexpr const char* UpgradeMarket_achievement = "UpgradeMarket_achievement";
inline constexpr const char* DailyReward_achievement = "DailyReward_achievement";
inline constexpr const char* UpgradeFarm_achievement = "UpgradeFarm_achievement";
inline constexpr const char* serveCustomerFarm_achievement = "serveCustomerFarm_achievement";
inline constexpr const char* sellInFarm_achievement = "sellInFarm_achievement";
inline constexpr const char* harvertCrops_achievement = "harvertCrops_achievement";  // crop plots planted
inline constexpr const char* ShipOrder_achievement = "ShipOrder_achievement";

// Decorations and statues: 1 once bought, by their own key.
inline constexpr std::array<const char*, 28> decorations = {
    "BigHeart", "SmallHeart", "TreeHeart1", "TreeHeart2", "BlueTree1",
    "BlueTree2", "DarkBlueTree1", "DarkBlueTree2", "DarkBlueTree3", "DarkBlueTree4",
    "SunFlower1", "SunFlower2", "SunFlower3", "Drum", "SilverPole",
    "Banches", "Fench1", "Fench2", "DogHouse", "ParkGate",
    "Pond", "Bridgeextra", "BridgeMain", "Teapot", "playHutPark",
    "playGatePark", "fishPole", "mainGate",
};
inline constexpr std::array<const char*, 4> statues = {"pigStatue", "henStatue", "cowStatue", "crapStatue"};

// The crop kinds as their keys spell them.
inline constexpr std::array<const char*, 3> cropKinds = {"Vegtable", "Plant", "Fruit"};

// Numbered keys are plain concatenations: counterBought(3) is "counter3_Bought",
// cropPlotStartedTime("Vegtable", 1, 2) "Vegtable12_StartedTime".
std::string counterBought(int counter);
std::string counterUpgradeNo(int counter);
std::string factoryUpgradeNo(int factory);
std::string factoryBought(int factory);
std::string factoryIsStarted(int factory);
std::string factoryCurrentQuantity(int factory);
// Units a factory made since its last repair, keyed by its object's name ("cowFactory_productGenerated").
std::string factoryProductGenerated(const std::string& factoryObject);
std::string cropIsBought(const std::string& kind, int type);
std::string cropBaseNo(const std::string& kind, int type);
std::string cropStartedBase(const std::string& kind, int type);
std::string cropPlotStartedTime(const std::string& kind, int type, int plot);
std::string farmCustomerStatus(int slot);
std::string requestingItem(int slot);
std::string achievementRoundno(int family);  // "achievement3roundno": the family's tier, 4 when done

} // namespace keys
} // namespace qm
