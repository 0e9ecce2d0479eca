#pragma once
#include "engine/Math.h"

namespace qm {

class Engine;
class Node;

// The farm's one time prompt ("TimePrompt", held by the farm camera), for a growing plot or a
// making factory: a bar filled by the share of the time gone, the remaining-time text, and the
// instant button with its gem price ("Free" when it costs nothing), hidden once the time is up.
// Its owner opens it over the object and refreshes it every second of its countdown.
class FarmTimePrompt {
public:
    struct View {
        int secondsLeft = 0;
        int totalSeconds = 0;
        bool free = false;         // the instant button reads "Free"
        bool instantShown = true;  // false hides the instant button whatever the time
        int fixedPrice = -1;       // a price of its own (a factory's repair) instead of the time's
    };

    static Node* prompt(Engine& engine);
    static bool isOpen(Engine& engine);
    // Places the prompt over the world point, fills it and shows it.
    static void open(Engine& engine, Vec3 over, const View& view);
    static void fill(Engine& engine, const View& view);
    static void close(Engine& engine);
    // The gems the instant button asks for this view (0 when free).
    static int price(const View& view);
};

} // namespace qm
