#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/AssetDb.h"
#include "engine/DataReader.h"
#include "engine/Math.h"

namespace qm {

class Node;

// Reading the scene and prefab files' node definitions.

// Adds a problem to the list, or logs it when there is no list (a running game, not validation).
void warnOr(std::vector<std::string>* problems, const std::string& what);
// Prefab overrides: objects merge key by key, components by type, children are appended.
void mergeInto(nlohmann::json& base, const nlohmann::json& over);
// "{i}" and "{i0}" replaced in every text of a definition.
void substitute(nlohmann::json& j, const std::string& i, const std::string& i0);
// "repeat": N copies of a definition, with {i} (from "from", default 1) and {i0} in its texts,
// laid out on an optional grid {"cols", "dx", "dy"}.
std::vector<nlohmann::json> expandRepeat(const nlohmann::json& def, const DataReader& read);
// Calls f for each definition `def` stands for: its repeated copies, or itself (not copied).
template <class F> void forEachExpanded(const nlohmann::json& def, const DataReader& read, F f) {
    if (def.is_object() && def.contains("repeat")) {
        for (auto& one : expandRepeat(def, read)) f(one);
    } else {
        f(def);
    }
}
// A text of an object, or "" when it is absent or not a text (for names in messages and matching).
std::string textOr(const nlohmann::json& o, const char* key, const std::string& def = {});
// A node's own parts: transform, activity, sprite, label, collider, button, animator...
void readNodeParts(Node& node, const nlohmann::json& def, const AssetDb& assets, const DataReader& read);

} // namespace qm
