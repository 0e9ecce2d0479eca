#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qm {

// The save text: the saved state's shareable part as three sections, each a marker line, one
// data line and "#end#". In a data line every value, the last one included, ends with ",";
// numbers in decimal, the two tutorial flags as "True" or "False".
inline constexpr const char* kFarmMarker = "#FarmDataEntry#";
inline constexpr const char* kMarketMarker = "#MarketData#";
inline constexpr const char* kLevelMarker = "#LevelData#";
inline constexpr const char* kSectionEnd = "#end#";
inline constexpr int kFarmValues = 95;
inline constexpr int kMarketValues = 58;  // 57 numbers, then the player's name
inline constexpr int kLevelValues = 140;

// The values by their position in each line. farm[0] and farm[1] are the flags (1 true, 0 false).
struct SaveValues {
    std::vector<int> farm = std::vector<int>(kFarmValues, 0);
    std::vector<int> market = std::vector<int>(kMarketValues - 1, 0);
    std::string playerName;
    std::vector<int> level = std::vector<int>(kLevelValues, 0);
};

// Always the full layout: a short vector is written padded with 0, a long one cut. A name is
// written as it is, commas included, with line breaks as spaces (a break would end the line).
std::string writeSaveText(const SaveValues& values);

// Strict: the three sections in order, nothing else but an optional line feed at the end (a
// line may end in "\r\n"), exactly 95, 58 and 140 values, every number a 32-bit decimal integer,
// the flags exactly "True" or "False". A name written with a comma comes back cut at its first
// comma, the rest of it dropped. Anything else is rejected whole: nullopt, `why` saying what.
std::optional<SaveValues> parseSaveText(const std::string& text, std::string* why);

// The cloud copy: each character outside ASCII (a UTF-8 sequence, or a byte that starts none)
// becomes one "?".
std::string asciiCopy(const std::string& text);

} // namespace qm
