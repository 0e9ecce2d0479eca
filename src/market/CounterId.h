#pragma once
#include <string>

namespace qm {

// Counters are numbered as the scene names them ("Counters/counter" + N): 1-15 sell item N, these
// sell none.
struct CounterId {
    enum Number : int { kReception = 16, kStore = 17, kBaskets = 18, kStation = 19, kExit = 20 };
    // The back row's counters that stand right at an aisle's end (crab, starfish, fish).
    static constexpr bool atAisleEnd(int counterNo) { return counterNo >= 13 && counterNo <= 15; }
    // The counter's scene object, "counter" + N.
    static std::string objectName(int counterNo) { return "counter" + std::to_string(counterNo); }
};

} // namespace qm
