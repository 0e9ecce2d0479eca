#pragma once
#include <string>
#include <vector>

#include "state/SaveText.h"

namespace qm {

class KeyValueStore;

// Which stored key sits at which position of the save text's farm and market lines. The two
// flags are at farm positions 0 and 1; the item lists' positions have no key of their own (their
// entries go through ItemStock), nor has the name.
inline constexpr size_t kFarmListAt = 9, kFarmTotalAt = 24;
inline constexpr size_t kMarketListAt = 3, kMarketTotalAt = 18;
inline constexpr size_t kFactoriesAt = 77;  // per factory: upgrade, state code, units waiting
inline constexpr bool isFactoryCodeAt(size_t farmPos) {
    return farmPos >= kFactoriesAt && (farmPos - kFactoriesAt) % 3 == 1;
}
const std::vector<std::string>& farmLineKeys();    // 95 names, "" at the list's 15
const std::vector<std::string>& marketLineKeys();  // 57 names, "" at the list's 15

// The save text's values as the store holds them now: the lists always at their full length
// (15 and 70 entries), a missing key as 0. Nothing is written.
SaveValues saveValuesOf(KeyValueStore& store);

} // namespace qm
