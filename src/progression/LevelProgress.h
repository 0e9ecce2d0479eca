#pragma once
#include <string>
#include <vector>

#include "state/StateKeys.h"

namespace qm {

class KeyValueStore;

// The level ladder's two stored arrays: "levelDetail" (1 = level open) and "levelBatch"
// (1 = level won), index i for level i + 1.

std::vector<int> firstStartLevelDetail();  // level 1 open, the rest locked
std::vector<int> firstStartLevelBatch();   // nothing won

// The stored array; written with its first-start value when the key is absent. A stored value
// that cannot be used as it is (unreadable, the wrong length, level 1 closed) is repaired in the
// store, keeping every entry that can be kept, with a log line.
std::vector<int> loadOrSeedLevelDetail(KeyValueStore& store);
std::vector<int> loadOrSeedLevelBatch(KeyValueStore& store);

// Reads "levelDetail" fresh for a reader that only tests it: repaired in memory the same way,
// never written.
std::vector<int> readLevelDetail(KeyValueStore& store);

bool isLevelOpen(const std::vector<int>& levelDetail, int level);
bool isLevelWon(const std::vector<int>& levelBatch, int level);
// 1 + the highest index whose entry is 1; 0 when no level is open.
int maxOpenLevelOf(const std::vector<int>& levelDetail);

} // namespace qm
