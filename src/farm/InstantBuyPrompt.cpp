/*
 * Sells the units an order lacks in the farm store for gems. A caller opens the prompt with a
 * purchase: an item, the units asked and optional callbacks. The prompt shows the shortfall and
 * keeps the purchase pending until it is bought or closed. The buy tap works the shortfall out
 * again and pays only if it equals the figures on show. Payment, stock and the caller's own writes
 * are then saved as one operation, and the caller's done callback runs last.
 */
#include "farm/InstantBuyPrompt.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "platform/KeyValueStore.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/SavedState.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kOwner = "UI Root";
}

// Asked 5 with 2 held gives 3 units at three times the item's gem value; with 7 held the
// difference is negative and becomes 0 units and 0 gems.
InstantBuyPrompt::Shortfall InstantBuyPrompt::shortfall(KeyValueStore& store, int itemNo, int asked) {
    if (itemNo < 1 || itemNo > kItemCount) return {};
    int held = ItemStock::farmStore.read(store)[size_t(itemNo - 1)];
    int units = std::max(0, asked - held);
    return {units, units * AlStateKey::itemsGems_BuyValue[size_t(itemNo - 1)]};
}

// May return null, so callers have to check before they open a purchase.
InstantBuyPrompt* InstantBuyPrompt::of(Engine& engine) {
    Node* owner = engine.find(kOwner);
    InstantBuyPrompt* prompt = owner ? owner->get<InstantBuyPrompt>() : nullptr;
    if (!prompt) logWarn(std::string("no InstantBuyPrompt on \"") + kOwner + "\": a short stock cannot be bought with gems");
    return prompt;
}

void InstantBuyPrompt::describe(Fields& f) { f.node("instantBuy_panel", instantBuy_panel); }

void InstantBuyPrompt::ops(Ops& o) {
    o.add("buyInstantItem", [this](Node*) { buyInstantItem(); });
}

// A panel that is still visible but ignores clicks counts as closed, so a tap on it buys nothing.
bool InstantBuyPrompt::isOpen() const {
    return instantBuy_panel && instantBuy_panel->activeSelf() && !instantBuy_panel->ignoresClicks;
}

void InstantBuyPrompt::show(int itemNo, Shortfall s) {
    // Kept so that buyInstantItem can compare the figures the player saw with those at the tap.
    // The item number must already be checked, since the picture index is itemNo - 1.
    shown_ = s;
    if (Node* gems = scenePart(instantBuy_panel, "prompt/gem_amount")) gems->setText(std::to_string(s.gems));
    if (Node* units = scenePart(instantBuy_panel, "prompt/item_amount")) units->setText(std::to_string(s.units));
    Node* img = scenePart(instantBuy_panel, "prompt/itemImg");
    const auto* sprites = Farm_UIHandling::FUM ? &Farm_UIHandling::FUM->countersItem : nullptr;
    if (img && img->sprite && sprites && size_t(itemNo) <= sprites->size()) img->sprite->id = (*sprites)[size_t(itemNo - 1)];
}

void InstantBuyPrompt::open(InstantPurchase purchase) {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (!s || !instantBuy_panel) {
        logWarn("InstantBuyPrompt: no store or no prompt; nothing to buy");
        return;
    }
    if (purchase.itemNo < 1 || purchase.itemNo > kItemCount) {
        logWarn("InstantBuyPrompt: item " + std::to_string(purchase.itemNo) + " is no item; the prompt stays shut");
        return;
    }
    Shortfall short_ = shortfall(*s, purchase.itemNo, purchase.unitsAsked);
    show(purchase.itemNo, short_);
    pending_ = std::move(purchase);
    // A second call while the prompt is up replaces the purchase and its figures without opening
    // the panel again.
    if (!isOpen()) openPrompt(*this, instantBuy_panel);
}

void InstantBuyPrompt::close() {
    pending_.reset();
    closePrompt(*this, instantBuy_panel);
}

void InstantBuyPrompt::buyInstantItem() {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (!s || !pending_ || !isOpen()) {
        logInfo("buyInstantItem: the prompt is not open for a purchase; nothing paid");
        return;
    }
    if (pending_->stillWanted && !pending_->stillWanted()) {
        logInfo("buyInstantItem: the units are no longer wanted; nothing paid");
        close();
        return;
    }
    const int item = pending_->itemNo;
    Shortfall now = shortfall(*s, item, pending_->unitsAsked);
    // The stock may have grown meanwhile: asked 5, opened with 2 held, now 5 held, leaves nothing
    // to sell.
    if (now.units == 0) {
        logInfo("buyInstantItem: the farm store holds enough now; nothing paid");
        close();
        return;
    }
    if (now.units != shown_.units || now.gems != shown_.gems) {
        // The store changed under the prompt: show the new figures and let the player decide again.
        logInfo("buyInstantItem: the shortfall changed since the prompt opened; nothing paid");
        show(item, now);
        SoundController::play("errorSound");
        return;
    }
    if (s->getInt(keys::Total_gem) < now.gems) {
        if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->notEnoughtCoinGem(2);
        else SoundController::play("errorSound");
        return;
    }
    if (!s->canWrite()) {
        logWarn("buyInstantItem: the store cannot be written; nothing paid");
        SoundController::play("errorSound");
        return;
    }
    // Copied because close() clears pending_, while the done callback is still needed after it.
    InstantPurchase bought = *pending_;
    bool saved = withinOperation(engine(), [&] {
        addToKey(engine(), keys::Total_gem, -now.gems);
        int held = ItemStock::farmStore.read(*s)[size_t(item - 1)];
        // A shortfall means the order needs all that is held, so the item's stock goes to 0. With
        // 5 asked and 2 held, 3 are paid for and 2 taken; the bought 3 never enter the store.
        ItemStock::farmStore.change(*s, item, -held);
        if (bought.writes) bought.writes(*s);
    });
    if (!saved) {
        logWarn("buyInstantItem: the purchase could not be saved; nothing paid");
        SoundController::play("errorSound");
        return;
    }
    // Closing comes before done, which may open another purchase; closing afterwards would drop
    // that one.
    close();
    if (Farm_UIHandling::FUM) {
        Farm_UIHandling::FUM->resetCoinGemLbl();
        Farm_UIHandling::FUM->resetStoreLbl();
    }
    SoundController::play("instantBuySound");
    if (bought.done) bought.done();
}

} // namespace qm
