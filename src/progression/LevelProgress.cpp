/*
 * Loads the two stored arrays that say which levels are open and which are won, and answers
 * questions about them. Stored text is read entry by entry in readLevels, then repair fixes the
 * length and, for levelDetail, level 1. The loadOrSeed functions write the seed or the repaired
 * array back, while readLevelDetail mends only its own copy. Levels count from 1 and entries from
 * 0.
 */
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
        // Cuts a long array as well as filling a short one, and must come before the level 1 test,
        // which reads values[0] even when nothing was stored.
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

// Element by element: one damaged entry must not cost the others. Levels open in order, so an
// unreadable entry before an open level was open too; any other reads as not yet reached.
std::vector<int> readLevels(KeyValueStore& store, const std::string& key) {
    if (store.kindOf(key) != ValueKind::Text) return getIntArray(store, key);
    std::string text = store.getText(key);
    std::vector<int> values;
    std::vector<size_t> unreadable;
    size_t pos = 0;
    while (!text.empty()) {
        size_t comma = text.find(',', pos);
        auto v = parseInt32(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        // A number other than 0 or 1 counts as unreadable too. Its place is kept with a 0, so that
        // the entries after it still belong to their own levels.
        if (!v || (*v != 0 && *v != 1)) unreadable.push_back(values.size());
        values.push_back(v && (*v == 0 || *v == 1) ? *v : 0);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    if (unreadable.empty()) return values;
    logWarn("state key \"" + key + "\" has " + std::to_string(unreadable.size()) +
            " unreadable entries in \"" + text.substr(0, 80) + "\"; repaired one by one");
    size_t lastOpen = 0;
    bool anyOpen = false;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == 1) lastOpen = i, anyOpen = true;
    // "1,x,1,x" is first read as 1,0,1,0 with the last open level at index 2; the x at index 1
    // becomes 1 and the x at index 3 stays 0.
    for (size_t i : unreadable) values[i] = anyOpen && i < lastOpen ? 1 : 0;
    return values;
}

std::vector<int> loadOrSeed(KeyValueStore& store, const char* key, const std::vector<int>& firstStart,
                            bool levelOneOpen) {
    if (!store.hasKey(key)) {
        setIntArray(store, key, firstStart);
        return firstStart;
    }
    std::vector<int> values = readLevels(store, key);
    // Compared before repair changes the values. It catches text that was read but does not match
    // its own encoding, such as one with a mended entry.
    bool damaged = store.kindOf(key) != ValueKind::Text || encodeIntArray(values) != store.getText(key);
    // repair stands first because a true `damaged` before it would skip the call and leave the
    // length and level 1 unmended.
    if (repair(values, key, !values.empty(), levelOneOpen) || damaged) setIntArray(store, key, values);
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
    // Passes false because a 0 for level 1 is normal here: it is not won at the first start.
    return loadOrSeed(store, keys::levelBatch, firstStartLevelBatch(), false);
}

std::vector<int> readLevelDetail(KeyValueStore& store) {
    if (!store.hasKey(keys::levelDetail)) return firstStartLevelDetail();
    std::vector<int> values = readLevels(store, keys::levelDetail);
    repair(values, keys::levelDetail, !values.empty(), true);
    return values;
}

// A level outside the array reads as closed, so callers need no range check of their own.
bool isLevelOpen(const std::vector<int>& levelDetail, int level) {
    return level >= 1 && size_t(level) <= levelDetail.size() && levelDetail[size_t(level - 1)] == 1;
}

bool isLevelWon(const std::vector<int>& levelBatch, int level) {
    return level >= 1 && size_t(level) <= levelBatch.size() && levelBatch[size_t(level - 1)] == 1;
}

// Searches from the top, so gaps below do not matter: {1, 0, 1} gives 3. With no open level the
// result is 0.
int maxOpenLevelOf(const std::vector<int>& levelDetail) {
    for (size_t i = levelDetail.size(); i-- > 0;)
        if (levelDetail[i] == 1) return int(i) + 1;
    return 0;
}

} // namespace qm
