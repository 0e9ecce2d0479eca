#pragma once
#include <nlohmann/json.hpp>

namespace qm {

class KeyValueStore;
class Node;

// JSON views for the driver's inspection commands.
nlohmann::json dumpState(KeyValueStore& store);
nlohmann::json nodeSummary(const Node& node);
nlohmann::json dumpTree(const Node& node);

} // namespace qm
