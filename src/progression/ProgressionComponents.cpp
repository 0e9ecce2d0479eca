#include "progression/ProgressionComponents.h"

#include "engine/ComponentRegistry.h"
#include "progression/Dailybonus.h"
#include "progression/LevelsHandling.h"

namespace qm {

void registerProgressionComponents(ComponentRegistry& r) {
    r.add<LevelsHandling>("LevelsHandling");
    r.add<Dailybonus>("Dailybonus");
}

} // namespace qm
