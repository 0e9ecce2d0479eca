/*
 * Splits an object's name at its two underscores into number, word and level, and returns nothing
 * as soon as a part breaks the form: "12_Bench_level3" gives 12, "Bench" and 3.
 */
#include "farm/DecorationName.h"

#include <charconv>

namespace qm {

namespace {

// A whole positive number written in full: "07" is 7, "7a", "-7", "" and "+7" are not numbers.
std::optional<int> positiveNumber(std::string_view text) {
    // Six digits at most keep the value below a million, well inside an int.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int v = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first non-digit, so "7a" is caught by the end test, and "-7" by v <
    // 1.
    if (err != std::errc() || end != text.data() + text.size() || v < 1) return std::nullopt;
    return v;
}

} // namespace

std::optional<DecorationName> parseDecorationName(std::string_view name) {
    const size_t first = name.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = name.find('_', first + 1);
    // Exactly two underscores are allowed, so the word cannot contain one.
    if (second == std::string_view::npos || name.find('_', second + 1) != std::string_view::npos) return std::nullopt;
    std::string_view word = name.substr(first + 1, second - first - 1);
    std::string_view levelField = name.substr(second + 1);
    constexpr std::string_view kLevel = "level";
    if (word.empty() || levelField.substr(0, kLevel.size()) != kLevel) return std::nullopt;
    auto number = positiveNumber(name.substr(0, first));
    auto level = positiveNumber(levelField.substr(kLevel.size()));
    if (!number || !level) return std::nullopt;
    return DecorationName{*number, std::string(word), *level};
}

} // namespace qm
