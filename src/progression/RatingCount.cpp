/*
 * Counts events once the isRateUsDone flag is set; a stored 4 becomes 5, returns true and is saved
 * as 0.
 */
#include "progression/RatingCount.h"

#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "state/StateKeys.h"

namespace qm {

bool countRatingEvent(KeyValueStore& s) {
    if (!getFlag(s, keys::isRateUsDone)) return false;
    int count = s.getInt(keys::rateUsCount, 0) + 1;
    const bool due = count > 4;
    s.setInt(keys::rateUsCount, due ? 0 : count);
    return due;
}

} // namespace qm
