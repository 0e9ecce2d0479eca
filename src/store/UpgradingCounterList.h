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

// Split at "#", skip empty pieces, trim the "_" at each piece's edges; a piece that is then not
// a whole number in 1..19 is rejected (reported without its "_"), never guessed at.
Parsed parse(const std::string& text);

std::string entry(int counter);
// Edits go through parse, so the list written is exactly what was read, in the canonical form:
// with() appends the counter unless listed, without() drops it; rejected pieces are not kept.
std::string with(const std::string& text, int counter);
std::string without(const std::string& text, int counter);

} // namespace UpgradingCounterList
} // namespace qm
