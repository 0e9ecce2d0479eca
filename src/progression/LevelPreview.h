#pragma once
#include <array>
#include <optional>
#include <vector>

namespace qm {

// What the level screen's target prompt shows for one level: the market table's row as the
// designers wrote it (its time without the seconds the market adds at the start), with the two
// rows the prompt shows differently: level 1 also asks for one milk, level 20 targets 300 coins.
struct LevelPreview {
    int targetType = 0;  // a LevelTargetType
    int time = 0;
    int customers = 0;
    int target = 0;
    std::array<int, 15> requests{};  // units asked of item N at index N - 1
};

// Null for a number outside 1-70.
std::optional<LevelPreview> levelPreview(int levelNo);

// Item numbers (ascending) whose stock is below what is asked; a stock entry missing from
// `stock` counts as 0.
std::vector<int> shortageItems(const std::array<int, 15>& requests, const std::vector<int>& stock);

// Where the target prompt puts its three labels for a target type.
struct TargetLabelPlace {
    bool shown;
    float x;
};
struct TargetLayout {
    TargetLabelPlace customers, coins, time;
};
inline constexpr float kTargetLabelY = -30.f;
// Unknown types show all three, as type 4 does.
TargetLayout targetLayout(int targetType);

} // namespace qm
