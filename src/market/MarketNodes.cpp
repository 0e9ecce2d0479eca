/*
 * Switches one tutorial hint on or off by its path under the tutorial panel, logging a missing
 * hint once.
 */
#include "market/MarketNodes.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

void setTutorialHint(Engine& engine, const std::string& name, bool shown) {
    Node* n = engine.find("UI Root/tutorial_panel/" + name);
    if (!n) {
        warnOnce("the market tutorial has no hint " + name);
        return;
    }
    n->setActive(shown);
}

} // namespace qm
