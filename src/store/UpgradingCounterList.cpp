/*
 * Turns the list text into counter numbers and back. Both edits parse the old text, change the
 * resulting vector and write it out afresh; they return a new string and leave saving it to the
 * caller.
 */
#include "store/UpgradingCounterList.h"

#include <algorithm>

#include "platform/StateHelpers.h"

namespace qm::UpgradingCounterList {

Parsed parse(const std::string& text) {
    Parsed out;
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; empty text still yields one
    // empty piece.
    while (start <= text.size()) {
        size_t end = text.find('#', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        // An entry is "_N_" between the "#"s; the "_" belong to the entry's edges only, so
        // "_1_1_" is no counter 11.
        size_t first = piece.find_first_not_of('_'), last = piece.find_last_not_of('_');
        // "##_4_" splits into "", "" and "_4_"; the blank pieces are skipped, not rejected.
        if (first == std::string::npos) continue;
        auto n = parseInt32(piece.substr(first, last - first + 1));
        if (!n || *n < kFirstCounter || *n > kLastCounter) {
            // Inner "_" go too: "_1_1_" is reported as "11".
            piece.erase(std::remove(piece.begin(), piece.end(), '_'), piece.end());
            out.rejected.push_back(piece);
            continue;
        }
        if (std::find(out.counters.begin(), out.counters.end(), *n) == out.counters.end()) out.counters.push_back(*n);
    }
    return out;
}

std::string entry(int counter) { return "##_" + std::to_string(counter) + "_"; }

namespace {
std::string write(const std::vector<int>& counters) {
    std::string out;
    for (int c : counters) out += entry(c);
    return out;
}
} // namespace

std::string with(const std::string& text, int counter) {
    auto listed = parse(text).counters;
    // A counter already listed keeps its place.
    if (std::find(listed.begin(), listed.end(), counter) == listed.end()) listed.push_back(counter);
    return write(listed);
}

std::string without(const std::string& text, int counter) {
    auto listed = parse(text).counters;
    listed.erase(std::remove(listed.begin(), listed.end(), counter), listed.end());
    return write(listed);
}

} // namespace qm::UpgradingCounterList
