#include "store/UpgradingCounterList.h"

#include <algorithm>

#include "platform/StateHelpers.h"

namespace qm::UpgradingCounterList {

namespace {
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}
} // namespace

Parsed parse(const std::string& text) {
    std::string s = text;
    s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
    replaceAll(s, "##", "#");
    Parsed out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('#', start);
        if (end == std::string::npos) end = s.size();
        std::string piece = s.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        auto n = parseInt32(piece);
        if (!n || *n < kFirstCounter || *n > kLastCounter) {
            out.rejected.push_back(piece);
            continue;
        }
        if (std::find(out.counters.begin(), out.counters.end(), *n) == out.counters.end()) out.counters.push_back(*n);
    }
    return out;
}

std::string entry(int counter) { return "##_" + std::to_string(counter) + "_"; }

std::string with(const std::string& text, int counter) {
    std::string e = entry(counter);
    return text.find(e) == std::string::npos ? text + e : text;
}

std::string without(const std::string& text, int counter) {
    std::string s = text;
    replaceAll(s, entry(counter), "");
    return s;
}

} // namespace qm::UpgradingCounterList
