#pragma once

namespace qm {

class KeyValueStore;

// Served farm customers and won market levels count towards the automatic rating prompt, only
// once the player has rated in it; true when this event is the fifth and the prompt is due.
bool countRatingEvent(KeyValueStore& s);

} // namespace qm
