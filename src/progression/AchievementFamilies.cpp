/*
 * Maps achievement families and their three tiers to display names, service ids, coin rewards and
 * due reports. Nothing here keeps changing state: callers pass family and tier numbers counted
 * from 1, and constant tables supply the text. Names travel both ways, since tierName() builds
 * them and tierOfName() and familyOfName() recover the numbers from a name. reportsDue() picks
 * what to send, and countAfterReport() settles a counter once its report is taken.
 */
#include "progression/AchievementFamilies.h"

#include <algorithm>

#include "state/StateKeys.h"

namespace qm::achievements {

namespace {
constexpr std::array<const char*, kTiers> kRoman = {"I", "II", "III"};
constexpr std::array<const char*, kTiers> kIdSuffix = {"_i", "_ii", "_iii"};
constexpr std::array<int, kTiers> kTierCoins = {250, 500, 750};
constexpr int kUnknownCoins = 150;

bool validTier(int t) { return t >= 1 && t <= kTiers; }
bool validFamily(int k) { return k >= 1 && k <= kFamilies; }
} // namespace

const std::array<Family, kFamilies>& families() {
    static const std::array<Family, kFamilies> list = {{
        {"Coin Master", keys::winCoins_achievement, "achievement_coin_master"},
        {"Helping Hand", keys::serveCustomerFarm_achievement, "achievement_helping_hand"},
        {"Helping Hand Market", keys::serveCustomerMarket_achievement, "achievement_helping_hand_market"},
        {"Harvester", keys::harvertCrops_achievement, "achievement_harvester"},
        {"Merchant of Farm", keys::sellInFarm_achievement, "achievement_merchant_of_farm"},
        {"Merchant of Market", keys::sellInMarket_achievement, "achievement_merchant_of_market"},
        {"Farm Customizer", keys::UpgradeFarm_achievement, "achievement_farm_customizer"},
        {"Market Customizer", keys::UpgradeMarket_achievement, "achievement_market_customizer"},
        {"The Sailor", keys::ShipOrder_achievement, "achievement_the_sailor"},
        {"Consistent", keys::DailyReward_achievement, "achievement_consistent"},
    }};
    return list;
}

std::string tierName(int family, int tier) {
    // A number out of range gives an empty string instead of an index past the tables.
    if (!validFamily(family) || !validTier(tier)) return {};
    return std::string(families()[size_t(family - 1)].name) + " " + kRoman[size_t(tier - 1)];
}

std::string tierId(int family, int tier) {
    if (!validFamily(family) || !validTier(tier)) return {};
    return std::string(families()[size_t(family - 1)].idStem) + kIdSuffix[size_t(tier - 1)];
}

std::string sameCollection(int family) {
    std::string out;
    for (int t = 1; t <= kTiers; ++t) out += tierName(family, t);
    return out;
}

int tierOfName(const std::string& name) {
    // The leading space keeps the suffixes apart: "Coin Master III" ends with neither " I" nor "
    // II", so it gives 3.
    for (int t = kTiers; t >= 1; --t) {
        const std::string suffix = std::string(" ") + kRoman[size_t(t - 1)];
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) return t;
    }
    return 0;
}

int familyOfName(const std::string& name) {
    for (int k = 1; k <= kFamilies; ++k)
        for (int t = 1; t <= kTiers; ++t)
            if (name == tierName(k, t)) return k;
    return 0;
}

int shownTier(int roundno) { return std::clamp(roundno, 1, kTiers); }

int rewardCoins(const std::string& name) {
    const int t = tierOfName(name);
    // Both lookups must succeed: "Harvester II" pays 500, while an unknown name ending in " II"
    // still pays 150.
    return familyOfName(name) && t ? kTierCoins[size_t(t - 1)] : kUnknownCoins;
}

std::vector<Report> reportsDue(const std::array<int, kFamilies>& roundnos, const std::array<int, kFamilies>& counts,
                               const std::array<bool, kFamilies>& inFlight) {
    std::vector<Report> out;
    for (int k = 1; k <= kFamilies; ++k) {
        const size_t i = size_t(k - 1);
        // A fully claimed family has roundno 4, which validTier() refuses, so its count is left
        // unsent.
        if (!validTier(roundnos[i]) || counts[i] <= 0 || inFlight[i]) continue;
        out.push_back(Report{k, tierId(k, roundnos[i]), counts[i]});
    }
    return out;
}

// With 7 counted and 5 sent, 2 stay. A negative sent is taken as 0, so it cannot raise the count.
int countAfterReport(int countNow, int sent) { return std::max(0, countNow - std::max(0, sent)); }

} // namespace qm::achievements
