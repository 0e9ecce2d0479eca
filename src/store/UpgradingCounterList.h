#pragma once
#include <string>
#include <vector>

namespace qm {

// The text form of "UpgradingCounterList": one "##_N_" per running counter upgrade, appended in
// the order the upgrades started ("##_4_##_18_").
namespace UpgradingCounterList {

constexpr int kFirstCounter = 1;
constexpr int kLastCounter = 19;

struct Parsed {
    std::vector<int> counters;          // each number once, in list order
    std::vector<std::string> rejected;  // pieces that are not a counter number 1..19
};

// Read as the game always has: drop every "_", turn "##" into "#", split at "#", skip empty
// pieces. A piece that is not a whole number in 1..19 is rejected, never guessed at.
Parsed parse(const std::string& text);

std::string entry(int counter);
// The text with the counter's entry appended, unless it is already there.
std::string with(const std::string& text, int counter);
// The text with every copy of the counter's exact entry deleted.
std::string without(const std::string& text, int counter);

} // namespace UpgradingCounterList
} // namespace qm
