#pragma once

namespace qm {

// Which way the cart and player or a customer looks, in the game's numbering: 1-4 while walking
// (the picture turns with the diagonal; 1 and 4 show the front), 5-7 standing at a counter.
struct Facing {
    enum Code : int {
        kRightDown = 1,
        kLeftUp = 2,
        kRightUp = 3,
        kLeftDown = 4,
        kIdle = 5,       // the player idle; a customer first at the baskets, or next at the reception
        kFilling = 6,    // the player serving; a customer first at the reception, or next at the baskets
        kAtCounter = 7,  // a customer at an item counter
    };
    static constexpr bool walking(int code) { return code >= kRightDown && code <= kLeftDown; }
    static constexpr bool showsFront(int code) { return code == kRightDown || code == kLeftDown; }
};

} // namespace qm
