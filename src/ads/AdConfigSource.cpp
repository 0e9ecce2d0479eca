/*
 * Hands out the fixed answers one per call, in the order test text, banner, interstitial,
 * rewarded, then nothing until begin() rewinds.
 */
#include "ads/AdConfigSource.h"

namespace qm {

std::optional<AdConfigReply> FixedAdConfig::take() {
    using Ask = AdConfigReply::Ask;
    switch (next_++) {
    case 0: return AdConfigReply{Ask::TestText, true, answers_.testText};
    case 1: return AdConfigReply{Ask::Banner, true, answers_.banner};
    case 2: return AdConfigReply{Ask::Interstitial, true, answers_.interstitial};
    case 3: return AdConfigReply{Ask::Rewarded, true, answers_.rewarded};
    // Held at 4 so that repeated polling cannot push the counter further.
    default: next_ = 4; return std::nullopt;
    }
}

} // namespace qm
