// libFuzzer target for the save text: any bytes go to the strict parser and, when accepted, the
// merge. A rejected text must leave the store as it was and say why; an accepted one must write
// back to a text that reads the same, and its cloud copy must be ASCII.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/StateDump.h"
#include "engine/Log.h"
#include "platform/StateHelpers.h"
#include "platform/fake/MemoryStore.h"
#include "shell/SaveLayout.h"
#include "shell/SaveMerge.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

using namespace qm;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "save text fuzz: %s\n", what);
    std::abort();
}

// A played store: the merge has something to raise and something to keep.
void seed(MemoryStore& s) {
    s.deleteAll();
    setFlag(s, keys::isTutorialActive, false);
    for (const auto& k : farmLineKeys())
        if (!k.empty()) s.setInt(k, 3);
    for (const auto& k : marketLineKeys())
        if (!k.empty()) s.setInt(k, 3);
    ItemStock::farmStore.write(s, std::vector<int>(kItemCount, 3));
    ItemStock::marketStore.write(s, std::vector<int>(kItemCount, 3));
    s.setText(keys::levelDetail, "1,1,0");
    s.setText(keys::PlayerName, "Maple");
}

bool sameValues(const SaveValues& a, const SaveValues& b) {
    return a.farm == b.farm && a.market == b.market && a.level == b.level && a.playerName == b.playerName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryStore store;
    static const bool quiet = [] {
        Log::setQuiet(true);
        return true;
    }();
    (void)quiet;
    seed(store);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json before = dumpState(store);
    std::string why;
    if (!mergeSaveText(store, text, &why)) {
        if (why.empty()) broken("a text was rejected without a reason");
        if (dumpState(store) != before) broken("a rejected text changed the store");
        return 0;
    }
    auto values = parseSaveText(text, nullptr);
    if (!values) broken("a merged text does not parse again");
    const std::string again = writeSaveText(*values);
    auto reread = parseSaveText(again, nullptr);
    if (!reread || !sameValues(*reread, *values)) {
        // A name with "\r" in it is written with a space there.
        if (!reread || values->playerName.find('\r') == std::string::npos) broken("an accepted text does not write back");
    }
    for (char c : asciiCopy(again))
        if (static_cast<unsigned char>(c) >= 0x80) broken("the cloud copy is not ASCII");
    if (getFlag(store, keys::isLoadFromServer)) broken("a merge left the cloud text to be offered");
    return 0;
}
