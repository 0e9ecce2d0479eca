#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::achievements {

inline constexpr int kFamilies = 10;
inline constexpr int kTiers = 3;
inline constexpr int kDone = 4;  // a roundno past tier III: claimed, nothing more to report

struct Family {
    const char* name;        // "Coin Master"; tier names add " I", " II", " III"
    const char* counterKey;  // the events counted and not reported yet
    const char* idStem;      // "achievement_coin_master"; tier ids add "_i", "_ii", "_iii"
};

// Family k (1..10) is families()[k - 1].
const std::array<Family, kFamilies>& families();

std::string tierName(int family, int tier);  // tierName(1, 2) == "Coin Master II"
std::string tierId(int family, int tier);    // tierId(1, 2) == "achievement_coin_master_ii"
// The three tier names of a family run together ("Coin Master ICoin Master IICoin Master III").
std::string sameCollection(int family);
// The tier a services' achievement name ends with (1..3), 0 when it ends with none.
int tierOfName(const std::string& name);
// The family whose tier this name is, 0 for none. "Helping Hand Market I" belongs to family 3,
// not to "Helping Hand".
int familyOfName(const std::string& name);
// The tier a roundno shows: 1..3 as they are, 4 (all claimed) shows III.
int shownTier(int roundno);

// Coins a claimed tier pays (I 250, II 500, III 750; a name not in the table 150) and its gems.
int rewardCoins(const std::string& tierName);
inline int rewardGems(int coins) { return coins / 50; }

// One family's report: the tier it goes to and the steps sent.
struct Report {
    int family = 0;
    std::string id;
    int32_t steps = 0;
};

// The reports due now: every family on tier 1..3 with a positive count and no report on its way.
std::vector<Report> reportsDue(const std::array<int, kFamilies>& roundnos, const std::array<int, kFamilies>& counts,
                               const std::array<bool, kFamilies>& inFlight);
// The count left once `sent` steps have been taken by the services: what was counted meanwhile
// stays (never below 0).
int countAfterReport(int countNow, int sent);

} // namespace qm::achievements
