// The ad-configuration answers come from a server: any bytes must give a list (maybe empty) and
// log lines, never a crash. Run longer with: scripts/fuzz.sh ad_answer 600
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads/AdAnswer.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qm::Log::setQuiet(true), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (qm::AdKind kind : {qm::AdKind::Banner, qm::AdKind::Rewarded})
        qm::allowedNetworks(qm::parseNetworkList(text, kind), kind);
    qm::InterstitialAnswer a = qm::parseInterstitialAnswer(text);
    if (!a.type && !a.networks.empty()) __builtin_trap();  // no type keeps no list
    qm::allowedNetworks(a.networks, qm::AdKind::Interstitial);
    return 0;
}
