#pragma once
#include <functional>

namespace qm {

class Engine;

// Runs one game operation's writes as one save on the engine's store (all kept or none); false
// when they could not be saved, or when there is no store.
bool withinOperation(Engine& engine, const std::function<void()>& writes);

} // namespace qm
