#pragma once
#include <string>

#include "state/SaveText.h"

namespace qm {

class KeyValueStore;

// Merges accepted save values into the store, so that nothing the player has is lost: a number
// is "raised" (stored only when larger), an item list is taken whole only when its total is
// larger, a factory counts as bought when its code is not 0 and keeps its own code when bought
// here too, a tutorial that is over stays over, the name is taken as it is. While this store's
// farm tutorial runs (and the text's does too) nothing but "isLoadFromServer" changes. Always
// ends with "isLoadFromServer" false. The caller runs it inside one transaction.
void mergeSaveValues(KeyValueStore& store, const SaveValues& values);

// A save text parsed strictly and, when accepted, merged in one transaction of the store. False
// with the reason when the text is rejected (nothing is written) or the transaction failed
// (nothing is kept).
bool mergeSaveText(KeyValueStore& store, const std::string& text, std::string* why);

} // namespace qm
