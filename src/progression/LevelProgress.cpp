#include "progression/LevelProgress.h"

#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"

namespace qm {

namespace {

// What a stored array should have been; true when it had to change.
bool repair(std::vector<int>& values, const std::string& key, bool hadValue, bool levelOneOpen) {
    bool changed = false;
    if (values.size() != size_t(kLevelCount)) {
        logWarn("state key \"" + key + "\" holds " + std::to_string(values.size()) + " entries, expected " +
                std::to_string(kLevelCount) + (hadValue ? "; missing entries read as locked" : ""));
        values.resize(size_t(kLevelCount), 0);
        changed = true;
    }
    // Level 1 is open from the first start and nothing closes a level, so a closed level 1 is damage.
    if (levelOneOpen && values[0] != 1) {
        logWarn("state key \"" + key + "\" has level 1 closed; opening it");
        values[0] = 1;
        changed = true;
    }
    return changed;
}

std::vector<int> loadOrSeed(KeyValueStore& store, const char* key, const std::vector<int>& firstStart,
                            bool levelOneOpen) {
    if (!store.hasKey(key)) {
        setIntArray(store, key, firstStart);
        return firstStart;
    }
    std::vector<int> values = getIntArray(store, key);
    if (repair(values, key, !values.empty(), levelOneOpen)) setIntArray(store, key, values);
    return values;
}

} // namespace

std::vector<int> firstStartLevelDetail() {
    std::vector<int> v(size_t(kLevelCount), 0);
    v[0] = 1;
    return v;
}

std::vector<int> firstStartLevelBatch() { return std::vector<int>(size_t(kLevelCount), 0); }

std::vector<int> loadOrSeedLevelDetail(KeyValueStore& store) {
    return loadOrSeed(store, keys::levelDetail, firstStartLevelDetail(), true);
}

std::vector<int> loadOrSeedLevelBatch(KeyValueStore& store) {
    return loadOrSeed(store, keys::levelBatch, firstStartLevelBatch(), false);
}

std::vector<int> readLevelDetail(KeyValueStore& store) {
    if (!store.hasKey(keys::levelDetail)) return firstStartLevelDetail();
    std::vector<int> values = getIntArray(store, keys::levelDetail);
    repair(values, keys::levelDetail, !values.empty(), true);
    return values;
}

bool isLevelOpen(const std::vector<int>& levelDetail, int level) {
    return level >= 1 && size_t(level) <= levelDetail.size() && levelDetail[size_t(level - 1)] == 1;
}

bool isLevelWon(const std::vector<int>& levelBatch, int level) {
    return level >= 1 && size_t(level) <= levelBatch.size() && levelBatch[size_t(level - 1)] == 1;
}

int maxOpenLevelOf(const std::vector<int>& levelDetail) {
    for (size_t i = levelDetail.size(); i-- > 0;)
        if (levelDetail[i] == 1) return int(i) + 1;
    return 0;
}

} // namespace qm
