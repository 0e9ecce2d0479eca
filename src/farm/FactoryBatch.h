#pragma once

namespace qm {

// A factory's batch on the host's clock, apart from the scene: how long until the batch is full,
// what the clock's answer means after the game was away, how a collection splits, when the
// factory breaks down. All times are whole seconds.
namespace factoryBatch {

// The factory's stored state ("Factory<N>_Bought").
enum State { NotBought = 0, Working = 1, Repairing = 2, Broken = 3 };

constexpr int kMaxLevel = 3;

// Units a batch holds at an upgrade level (out-of-range levels count as the nearest one).
int maxQuantity(int level);

// Seconds until the batch is full with q units made and `underWay` seconds left on the unit
// being made (0: none under way): that unit keeps its time, each further one takes t.
// 0 when the batch is already full.
int secondsUntilFull(int max, int q, int t, int underWay);

// What the host's answer `reported` (seconds left until the batch is full, or the repair ends)
// means for a factory in `state` holding q units.
struct Readback {
    int made = 0;       // units finished while the game was away
    int underWay = 0;   // seconds left on the next unit (or the repair)
    bool counting = false;  // a countdown runs
};
Readback readBack(int state, int q, int max, int t, int reported);

// A collection of q units into a store holding `count` of `limit`: all of them when there is
// room, as many as fit when there is some, none when the store is full.
int collectable(int q, int count, int limit);

// A factory breaks once more units were made since its last repair than `demageTurnNo` batches.
bool breaksDown(int produced, int demageTurnNo, int max);

// The time prompt's bar: the part of `duration` already done, clamped to 0..1.
float progress(int secondsLeft, int duration);

} // namespace factoryBatch
} // namespace qm
