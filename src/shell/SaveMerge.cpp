#include "shell/SaveMerge.h"

#include <algorithm>

#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelProgress.h"
#include "shell/SaveLayout.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

namespace qm {

namespace {

void raise(KeyValueStore& store, const std::string& key, int value) {
    if (store.getInt(key, 0) < value) store.setInt(key, value);
}

// The list's entries replace the stored ones, smaller entries included, when the text's total
// is larger than the stored one.
void takeListWhenLarger(KeyValueStore& store, const ItemStock& stock, const std::vector<int>& line, size_t listAt,
                        size_t totalAt) {
    if (line[totalAt] <= store.getInt(stock.totalKey, 0)) return;
    stock.write(store, std::vector<int>(line.begin() + long(listAt), line.begin() + long(listAt) + kItemCount));
}

// Every number of a line but the flags and the item list with its total (taken whole above). A
// factory's "_Bought" is a state code (3: broken), not a count: bought is any code but 0, and a
// factory bought here keeps its own code.
void raiseLine(KeyValueStore& store, const std::vector<std::string>& names, const std::vector<int>& line,
               size_t from, size_t listAt, size_t totalAt, bool farm) {
    for (size_t i = from; i < names.size(); ++i) {
        if (i >= listAt && i <= totalAt) continue;
        if (farm && isFactoryCodeAt(i)) {
            if (store.getInt(names[i], 0) == 0 && line[i] != 0) store.setInt(names[i], line[i]);
        } else {
            raise(store, names[i], line[i]);
        }
    }
}

// The stored lists are fitted to the level count first, so the text's 70 entries of each always
// meet 70 stored ones. Entries are 1 or 0 (open, won).
void mergeLevels(KeyValueStore& store, const SaveValues& v) {
    std::vector<int> detail = loadOrSeedLevelDetail(store), batch = loadOrSeedLevelBatch(store);
    for (size_t i = 0; i < size_t(kLevelCount); ++i) {
        detail[i] = std::max(detail[i], std::clamp(v.level[i], 0, 1));
        batch[i] = std::max(batch[i], std::clamp(v.level[size_t(kLevelCount) + i], 0, 1));
    }
    setIntArray(store, keys::levelDetail, detail);
    setIntArray(store, keys::levelBatch, batch);
}

} // namespace

void mergeSaveValues(KeyValueStore& store, const SaveValues& v) {
    if (v.farm[0] == 0) setFlag(store, keys::isTutorialActive, false);
    if (!getFlag(store, keys::isTutorialActive)) {
        if (v.farm[1] == 0) setFlag(store, keys::isTutorial_MarketActive, false);
        takeListWhenLarger(store, ItemStock::farmStore, v.farm, kFarmListAt, kFarmTotalAt);
        raiseLine(store, farmLineKeys(), v.farm, 2, kFarmListAt, kFarmTotalAt, true);
        takeListWhenLarger(store, ItemStock::marketStore, v.market, kMarketListAt, kMarketTotalAt);
        raiseLine(store, marketLineKeys(), v.market, 0, kMarketListAt, kMarketTotalAt, false);
        store.setText(keys::PlayerName, v.playerName);
        mergeLevels(store, v);
    }
    setFlag(store, keys::isLoadFromServer, false);
}

bool mergeSaveText(KeyValueStore& store, const std::string& text, std::string* why) {
    std::optional<SaveValues> values = parseSaveText(text, why);
    if (!values) return false;
    if (store.transaction([&] { mergeSaveValues(store, *values); })) return true;
    if (why) *why = "the merged state could not be stored";
    return false;
}

} // namespace qm
