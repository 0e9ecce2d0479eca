#pragma once
#include <ostream>
#include <string>

namespace qm {

// Loads every scene, prefab and data file and reports every node path, prefab, animation clip,
// sprite or sound that the code or the data names and that does not exist. 0 when clean.
int validateAll(const std::string& assetDir, std::ostream& out);

} // namespace qm
