// The decorations' scene fields, their start-up and the two purchases. The looks are in
// DecorationLooks.cpp, the prompt and the lock hint in DecorationPrompt.cpp.
#include "farm/DecorationHandling.h"

#include <algorithm>
#include <map>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/DecorationName.h"
#include "farm/Farm_UIHandling.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

// Static, so it outlives the component; start() puts it back to 0.
int DecorationHandling::decoNo = 0;

namespace {

// Every object under "DecorationParent" that takes taps (it or one of its parts has a collider)
// reaches the decorations' prompts by its name, so each must parse and be the only one of its
// number in its table.
void checkDecorationNames(Fields& f, Node* parent) {
    if (!parent) {
        f.problem("no DecorationParent holds the decorations");
        return;
    }
    std::map<std::pair<bool, int>, std::string> seen;
    for (auto& child : parent->children()) {
        Node* n = child.get();
        bool tappable = n->collider.has_value();
        // Only the object and its direct children are looked at; a collider deeper down does not
        // count.
        for (auto& part : n->children()) tappable = tappable || part->collider.has_value();
        if (!tappable) continue;
        auto parsed = parseDecorationName(n->name);
        if (!parsed) {
            f.problem("decoration " + n->path() + " is not named <number>_<word>_level<N>");
            continue;
        }
        // The word "Statue" in the name, case included, selects the table. The two tables are
        // numbered separately, so the map key pairs the table with the number and decoration 2
        // does not clash with statue 2.
        const bool statue = n->name.find("Statue") != std::string::npos;
        const int last = statue ? DecorationHandling::kStatues : DecorationHandling::kDecorations;
        if (parsed->number > last) {
            f.problem("decoration " + n->path() + ": number " + std::to_string(parsed->number) + " is past the " +
                      (statue ? "statues' " : "decorations' ") + std::to_string(last));
            continue;
        }
        // emplace() keeps the first entry, so the message for a duplicate names the object found
        // earlier.
        auto [it, fresh] = seen.emplace(std::pair{statue, parsed->number}, n->path());
        if (!fresh) f.problem("decoration " + n->path() + " has the number of " + it->second);
    }
}

} // namespace

// Binds the scene's fields and states what the prompt and hint need to find in the scene. The walk
// over the decorations' names is done in validation only.
void DecorationHandling::describe(Fields& f) {
    f.sprites("statueRawImg", statueRawImg);
    f.sprites("statueCopperImg", statueCopperImg);
    f.sprites("statueSilverImg", statueSilverImg);
    f.sprites("statueGoldImg", statueGoldImg);
    f.nodes("allStatue", allStatue);
    f.nodes("allDecoItems", allDecoItems);
    f.sprites("decoImgsFinal", decoImgsFinal);
    f.sprites("decoImgsRaw", decoImgsRaw);
    f.sprite("fench1_1", fench1_1);
    f.sprite("grassPiller", grassPiller);
    f.node("BuyDecorate_panel", BuyDecorate_panel);
    f.node("text_panel", text_panel);
    for (const char* part : {"prompt/currentImg", "prompt/finalImg", "prompt/item_name", "prompt/buyBtn",
                             "prompt/buyBtn/amount", "prompt/crossBtn"})
        f.requirePath(std::string("UI Root/BuyDecorate_panel/") + part);
    f.requirePath("UI Root/text_panel/UnlockAfter/label");
    f.requireClip("unlockAfter");
    if (f.mode() == Fields::Mode::Validate) checkDecorationNames(f, find("DecorationParent"));
}

void DecorationHandling::ops(Ops& o) {
    o.add("Open_DecoBuyPrompt", [this](Node* obj) { Open_DecoBuyPrompt(obj); });
    o.add("Open_DecoBuyPrompt_statue", [this](Node* obj) { Open_DecoBuyPrompt_statue(obj); });
    o.add("buyClickedItem", [this](Node*) { buyClickedItem(); });
    o.add("buy_StatueItem", [this](Node*) { buy_StatueItem(); });
    o.add("close_DecoPanel", [this](Node*) { close_DecoPanel(); });
}

// May be null; callers check it before reading a key.
KeyValueStore* DecorationHandling::store() const { return engine().service<KeyValueStore>(); }

bool DecorationHandling::tutorialActive() const {
    KeyValueStore* s = store();
    return s && getFlag(*s, keys::isTutorialActive);
}

// Forgets any earlier offer and hides the prompt before the store is looked up, so both happen
// even without a store. The objects then keep the look the scene gives them.
void DecorationHandling::start() {
    decoNo = 0;
    offer_ = Offer::None;
    if (allDecoItems.size() != size_t(kDecorations) || allStatue.size() != size_t(kStatues))
        logWarn("DecorationHandling: the scene lists " + std::to_string(allDecoItems.size()) + " decorations and " +
                std::to_string(allStatue.size()) + " statues; the missing ones are left as they are");
    if (BuyDecorate_panel) BuyDecorate_panel->setActive(false);
    KeyValueStore* s = store();
    if (!s) return;
    // Runs over the full table even when the scene lists fewer objects; applyDecorationLook()
    // skips an index past the list.
    for (int i = 0; i < kDecorations; ++i) applyDecorationLook(i, s->getInt(keys::decorations[size_t(i)]) == 1);
    resetStatue();
}

// Returns a reference to a lasting empty string when the level or statue is out of range, which
// callers read as "keep the present sprite".
const std::string& DecorationHandling::statueLook(int statue, int level) const {
    static const std::string none;
    // The order is the stored level: 0 raw, 1 copper, 2 silver, 3 gold.
    const std::vector<std::string>* looks[] = {&statueRawImg, &statueCopperImg, &statueSilverImg, &statueGoldImg};
    if (level < 0 || level > kStatueTop) return none;
    const auto& row = *looks[level];
    return statue >= 0 && size_t(statue) < row.size() ? row[size_t(statue)] : none;
}

// Redraws all statues from their stored levels, so it serves both the farm's start and an upgrade.
void DecorationHandling::resetStatue() {
    KeyValueStore* s = store();
    if (!s) return;
    for (int i = 0; i < kStatues && size_t(i) < allStatue.size(); ++i) {
        Node* statue = allStatue[size_t(i)];
        if (!statue) continue;
        // A stored value outside 0..3 is drawn as the nearest level: 5 shows gold.
        const int level = std::clamp(s->getInt(keys::statues[size_t(i)]), 0, kStatueTop);
        if (statue->sprite && !statueLook(i, level).empty()) statue->sprite->id = statueLook(i, level);
        // A gold statue has nothing left to buy and stops taking taps.
        if (statue->collider) statue->collider->enabled = level < kStatueTop;
    }
}

// The kind is compared before the index is used, because offerIndex_ counts in a different table
// for each kind. The panel must also be active and accepting clicks.
bool DecorationHandling::offerStillHolds(Offer kind) const {
    KeyValueStore* s = store();
    if (!s || offer_ != kind || !BuyDecorate_panel || !BuyDecorate_panel->activeSelf() ||
        BuyDecorate_panel->ignoresClicks)
        return false;
    if (kind == Offer::Decoration) return s->getInt(keys::decorations[size_t(offerIndex_)]) == 0;
    // The stored level must equal the one the prompt was opened at. If silver was offered at level
    // 1 and the store now holds 2, the purchase is refused.
    return offerLevel_ < kStatueTop && s->getInt(keys::statues[size_t(offerIndex_)]) == offerLevel_;
}

// Callers must have passed offerStillHolds() first: it establishes that the store exists, which is
// not tested again here. Short coins and an unwritable store are turned away before anything is
// written.
bool DecorationHandling::pay(int price, const std::function<void(KeyValueStore&)>& writes) {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    const int cash = s->getInt(keys::Total_cash);
    if (cash < price) {
        if (hub) hub->notEnoughtCoinGem(1);
        return false;
    }
    if (!s->canWrite()) {
        SoundController::play("errorSound");
        return false;
    }
    // The item's key and the new coin total go into one operation, so they are saved together.
    // With 500 coins and a price of 200, the total written is 300.
    bool saved = withinOperation(engine(), [&] {
        writes(*s);  // the key that forbids a second purchase first
        if (price > 0) s->setInt(keys::Total_cash, cash - price);
    });
    if (!saved) {
        SoundController::play("errorSound");
        return false;
    }
    // The coin label is refreshed only after the save has succeeded.
    if (hub) hub->resetCoinGemLbl();
    return true;
}

// Checks the offer, pays, and only then changes the look, so a failed payment leaves both the
// object and the open prompt as they were.
void DecorationHandling::buyClickedItem() {
    if (!offerStillHolds(Offer::Decoration)) {
        logInfo("DecorationHandling: no decoration prompt is open to buy from; nothing bought");
        return;
    }
    // Copied to a local so that the lambda and the steps after payment use the same index,
    // whatever happens to the offer.
    const int i = offerIndex_;
    if (!pay(AlStateKey::deco_BuyValue[size_t(i)], [i](KeyValueStore& s) { s.setInt(keys::decorations[size_t(i)], 1); }))
        return;
    applyDecorationLook(i, true);
    // The tutorial's fences and entrance are tapped on a part of their own.
    if ((i == kFenceSet || i == kFence || i == kMainEntrance) && clickedItem && clickedItem->collider)
        clickedItem->collider->enabled = false;
    close_DecoPanel();
    SoundController::play("upgradeOrPurchaseSound");
}

// Works like buyClickedItem(), but raises a level instead of setting a bought mark.
void DecorationHandling::buy_StatueItem() {
    if (!offerStillHolds(Offer::Statue)) {
        logInfo("DecorationHandling: no statue prompt is open at this level; nothing upgraded");
        return;
    }
    const int i = offerIndex_, level = offerLevel_;
    // The price is looked up by the level being left, and the level stored is one higher: from 2
    // the statue pays entry 2 and becomes 3.
    if (!pay(AlStateKey::statueUpgradeValue[size_t(i)][size_t(level)],
             [i, level](KeyValueStore& s) { s.setInt(keys::statues[size_t(i)], level + 1); }))
        return;
    // Reads the level just saved, which also switches off the collider once the statue is gold.
    resetStatue();
    close_DecoPanel();
}

} // namespace qm
