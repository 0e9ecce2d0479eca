/*
 * Works out a factory's batch by plain arithmetic, keeping no state between calls.
 * `secondsUntilFull` turns the units made and the running unit into one wait, and `readBack`
 * undoes that sum from the seconds still left.
 */
#include "farm/FactoryBatch.h"

#include <algorithm>

namespace qm::factoryBatch {

int maxQuantity(int level) {
    static constexpr int kBatch[kMaxLevel] = {6, 10, 15};
    return kBatch[std::clamp(level, 1, kMaxLevel) - 1];
}

int secondsUntilFull(int max, int q, int t, int underWay) {
    int toMake = max - q;
    if (toMake <= 0) return 0;
    if (underWay <= 0) return toMake * t;
    return underWay + (toMake - 1) * t;
}

Readback readBack(int state, int q, int max, int t, int reported) {
    Readback r;
    int left = std::max(0, reported);
    if (state == Repairing) {
        r.underWay = left;
        r.counting = true;
        return r;
    }
    if (state != Working || q >= max) return r;
    if (left == 0) {
        r.made = max - q;
        return r;
    }
    // Rounds down, so a part-made unit isn't counted. With max 6, q 2, t 10 and 25 reported, (60 -
    // 25) / 10 - 2 gives 1 made.
    if (t > 0) r.made = std::clamp((max * t - left) / t - q, 0, max - q);
    int now = q + r.made;
    if (now >= max) return r;
    // Takes off the full units queued behind the current one: 25 - 10 * 2 leaves 5.
    r.underWay = t < left ? left - t * (max - now - 1) : left;
    r.counting = r.underWay > 0;
    return r;
}

int collectable(int q, int count, int limit) {
    int room = std::max(0, limit - count);
    return std::clamp(q, 0, room);
}

bool breaksDown(int produced, int demageTurnNo, int max) { return produced > demageTurnNo * max; }

float progress(int secondsLeft, int duration) {
    if (duration <= 0) return 1.f;
    return std::clamp(1.f - float(secondsLeft) / float(duration), 0.f, 1.f);
}

} // namespace qm::factoryBatch
