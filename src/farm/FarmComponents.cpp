#include "farm/FarmComponents.h"

#include "engine/ComponentRegistry.h"
#include "farm/cameraMovement.h"

namespace qm {

void registerFarmComponents(ComponentRegistry& r) {
    r.add<cameraMovement>("cameraMovement");
}

} // namespace qm
