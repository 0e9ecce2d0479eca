#pragma once
#include <functional>
#include <optional>

#include "engine/Component.h"

namespace qm {

class KeyValueStore;

// A purchase of the units the farm store lacks, as the instant-buy prompt was opened for it.
struct InstantPurchase {
    int itemNo = 0;      // 1..kItemCount
    int unitsAsked = 0;  // what the owner needs in the farm store in all
    // Whether the owner still wants it (the customer still waits, the box is still unpacked);
    // asked again at OK. Empty: always.
    std::function<bool()> stillWanted;
    // The owner's own writes, saved in the same operation as the gems and the farm store.
    std::function<void(KeyValueStore&)> writes;
    // After the purchase is saved and the prompt closes: the owner's own prompt, pictures, sounds.
    std::function<void()> done;
};

// The shared prompt that completes a short farm-store stock with gems (`instantBuy_panel`),
// on "UI Root" beside the hub; its OK button calls `buyInstantItem` here.
//
// The purchase is kept in memory when the prompt opens, never read back from its labels. At OK
// the missing units and their price are worked out again from the store; only when they are
// still what the player was shown, and the owner still wants the units, does it pay: the gems
// go, the farm store's units of the item are used up (the item at 0, the total down by as much)
// and the owner's writes are saved in the same operation. Then the prompt closes, the coin, gem
// and store labels count and `instantBuySound` plays before the owner's `done`.
//
// How the ship uses it: packing box k short of its item opens
//   InstantBuyPrompt::of(engine())->open({item, asked,
//       [=] { return the order still waits && box k is unpacked; },
//       [=](KeyValueStore& s) { mark box k packed ("itemsDone_ship"[k - 1] := 1); },
//       [=] { draw box k closed, re-evaluate the sail button; }});
// and plays its error sound; nothing else changes until OK.
class InstantBuyPrompt : public Component {
public:
    Node* instantBuy_panel = nullptr;

    // The units missing of `asked` of item itemNo in the farm store and their price in gems.
    struct Shortfall {
        int units = 0;
        int gems = 0;
    };
    static Shortfall shortfall(KeyValueStore& store, int itemNo, int asked);
    // The scene's prompt (on "UI Root"); null, with a log line, when the scene has none.
    static InstantBuyPrompt* of(Engine& engine);

    void describe(Fields& f) override;
    void ops(Ops& o) override;

    // Shows the purchase and keeps it until OK pays it or another purchase replaces it.
    void open(InstantPurchase purchase);
    void buyInstantItem();
    bool isOpen() const;  // shown and not closing

private:
    std::optional<InstantPurchase> pending_;
    Shortfall shown_;
    void show(int itemNo, Shortfall s);
    void close();
};

} // namespace qm
