/*
 * Turns a tap on the building into a call to openLevelScreen() on the LevelsHandling component of
 * the "UI Root" node; if the node or component is absent, it only logs.
 */
#include "progression/PlayBuildingTap.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "progression/LevelsHandling.h"

namespace qm {

void PlayBuildingTap::describe(Fields& f) { f.requirePath(kLevelScreenOwner); }

void PlayBuildingTap::onTap() {
    Node* owner = engine().find(kLevelScreenOwner);
    auto* levels = owner ? owner->get<LevelsHandling>() : nullptr;
    if (!levels) {
        logWarn("play building: no level screen on \"" + std::string(kLevelScreenOwner) + "\"");
        return;
    }
    levels->openLevelScreen();
}

} // namespace qm
