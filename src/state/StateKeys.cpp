/*
 * Builds the numbered key names by joining fixed text and plain decimal numbers, without padding
 * or range checks, so callers must pass numbers that exist. The spelling is part of the saved
 * data: counters use "_upgradeNo" and factories "_UpgradeNo", and changing either would make
 * values already stored under the old name unreachable.
 */
#include "state/StateKeys.h"

namespace qm::keys {

namespace {
std::string numbered(const char* prefix, int n, const char* suffix) { return prefix + std::to_string(n) + suffix; }
} // namespace

std::string achievementRoundno(int family) { return numbered("achievement", family, "roundno"); }
std::string counterBought(int counter) { return numbered("counter", counter, "_Bought"); }
std::string counterUpgradeNo(int counter) { return numbered("counter", counter, "_upgradeNo"); }
std::string factoryUpgradeNo(int factory) { return numbered("Factory", factory, "_UpgradeNo"); }
std::string factoryBought(int factory) { return numbered("Factory", factory, "_Bought"); }
std::string factoryIsStarted(int factory) { return numbered("Factory", factory, "_isStarted"); }
std::string factoryCurrentQuantity(int factory) { return numbered("Factory", factory, "_currentQuantity"); }
std::string factoryProductGenerated(const std::string& factoryObject) { return factoryObject + "_productGenerated"; }
std::string cropIsBought(const std::string& kind, int type) { return numbered(kind.c_str(), type, "_isBought"); }
std::string cropBaseNo(const std::string& kind, int type) { return numbered(kind.c_str(), type, "_baseNo"); }
std::string cropStartedBase(const std::string& kind, int type) { return numbered(kind.c_str(), type, "_StartedBase"); }
// No separator stands between type and plot, so keys stay distinct only while both are single
// digits: type 1 with plot 12 and type 11 with plot 2 would both end in "112_StartedTime".
std::string cropPlotStartedTime(const std::string& kind, int type, int plot) {
    return kind + std::to_string(type) + std::to_string(plot) + "_StartedTime";
}
std::string farmCustomerStatus(int slot) { return numbered("Farm_customerStatus", slot, ""); }
std::string requestingItem(int slot) { return numbered("requestingItem", slot, ""); }

} // namespace qm::keys
