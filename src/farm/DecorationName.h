#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// A decoration or statue object is named "<number>_<word>_level<N>": its 1-based number in its
// table and the level that unlocks it.
struct DecorationName {
    int number = 0;  // 1..28 for a decoration, 1..4 for a statue
    std::string word;
    int level = 0;   // 1 or more
};

// Nothing for a name that is not of that form (a missing field, a number that is not a whole
// positive number, a level below 1, anything after the level).
std::optional<DecorationName> parseDecorationName(std::string_view name);

} // namespace qm
