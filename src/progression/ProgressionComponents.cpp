#include "progression/ProgressionComponents.h"

#include "engine/ComponentRegistry.h"
#include "progression/LevelsHandling.h"
#include "progression/PlayBuildingTap.h"

namespace qm {

void registerProgressionComponents(ComponentRegistry& r) {
    r.add<LevelsHandling>("LevelsHandling");
    r.add<PlayBuildingTap>("PlayBuildingTap");
}

} // namespace qm
