/*
 * Turns the ad server's short text answers into lists of network ids and an interstitial type, and
 * filters such lists by kind of ad. Both parsers trim the answer and pass each piece to one strict
 * integer reader; the interstitial parser cuts out its list and hands it to the list parser.
 * Malformed text is logged and cuts the result short instead of throwing.
 */
#include "ads/AdAnswer.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/Log.h"

namespace qm {

namespace {

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The whole text must be one int: "4" gives 4, while "", "4x", " 4" and a value too large for int
// give nothing.
std::optional<int> number(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string shown(std::string_view s) {
    constexpr size_t kMax = 60;  // an answer is the server's text: keep log lines short
    std::string out(s.substr(0, kMax));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return s.size() > kMax ? out + "..." : out;
}

} // namespace

const char* adKindName(AdKind kind) {
    switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded video";
    }
    return "?";
}

// "4#5" gives {4, 5}. "4#x#5" gives {4}, and "4#5#" keeps both but logs a stop at the empty last
// entry. An empty answer gives an empty list without a log line.
std::vector<int> parseNetworkList(std::string_view answer, AdKind kind) {
    answer = trimmed(answer);
    std::vector<int> ids;
    if (answer.empty()) return ids;
    while (true) {
        size_t cut = answer.find('#');
        std::string_view entry = answer.substr(0, cut);
        std::optional<int> id = number(entry);
        if (!id) {
            logWarn(std::string("ads: the ") + adKindName(kind) + " networks stop at \"" + shown(entry) +
                    "\", not a number; " + std::to_string(ids.size()) + " kept");
            return ids;
        }
        ids.push_back(*id);
        if (cut == std::string_view::npos) return ids;
        answer.remove_prefix(cut + 1);
    }
}

InterstitialAnswer parseInterstitialAnswer(std::string_view answer) {
    answer = trimmed(answer);
    InterstitialAnswer out;
    size_t last = answer.rfind('~');
    // For "6#1#4~2" this is "2". Text between the first and the last "~" is read neither as type
    // nor as list.
    std::string_view typeText = last == std::string_view::npos ? answer : answer.substr(last + 1);
    out.type = number(typeText);
    if (!out.type) {
        logWarn("ads: the interstitial answer \"" + shown(answer) + "\" has no type; no networks kept");
        return out;
    }
    if (last == std::string_view::npos) return out;
    out.networks = parseNetworkList(answer.substr(0, answer.find('~')), AdKind::Interstitial);
    return out;
}

// Duplicates stay, and the result can be empty even when ids is not: banner ids {1, 4, 5} give {4,
// 5}, and {1, 6} give {}.
std::vector<int> allowedNetworks(const std::vector<int>& ids, AdKind kind) {
    static const std::vector<int> banner{4, 5}, interstitial{1, 4, 5, 6}, video{1, 4, 6};
    const std::vector<int>& allowed =
        kind == AdKind::Banner ? banner : kind == AdKind::Interstitial ? interstitial : video;
    std::vector<int> out;
    for (int id : ids) {
        if (std::find(allowed.begin(), allowed.end(), id) != allowed.end()) out.push_back(id);
        else logInfo(std::string("ads: network ") + std::to_string(id) + " cannot show a " + adKindName(kind) + "; dropped");
    }
    return out;
}

} // namespace qm
