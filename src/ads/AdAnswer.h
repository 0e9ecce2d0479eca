#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace qm {

enum class AdKind { Banner, Interstitial, Rewarded };

const char* adKindName(AdKind kind);

// The ad-configuration server's answer for interstitials: the networks to try and how
// interstitials are shown (1 interstitial ads, 2 video ads); no type when the answer gave none.
struct InterstitialAnswer {
    std::vector<int> networks;
    std::optional<int> type;
};

// "4#5": network ids in priority order. Reading stops at the first entry that is not a number;
// the entries before it stay, and the stop is logged.
std::vector<int> parseNetworkList(std::string_view answer, AdKind kind);
// "6#1#4~2": the type after the last "~", the list before the first "~". A type that is not a
// number leaves the list empty; without "~" the list is empty and a plain number is the type.
InterstitialAnswer parseInterstitialAnswer(std::string_view answer);

// The ids this kind of ad can be shown by (banner 4, 5; interstitial 1, 4, 5, 6; video 1, 4, 6),
// others dropped with a log line; the order stays.
std::vector<int> allowedNetworks(const std::vector<int>& ids, AdKind kind);

} // namespace qm
