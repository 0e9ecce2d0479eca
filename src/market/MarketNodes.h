#pragma once
#include <string>

namespace qm {

class Engine;

// Shows a hint of the market tutorial ("UI Root/tutorial_panel/" + name).
void setTutorialHint(Engine& engine, const std::string& name, bool shown);

} // namespace qm
