/*
 * Binds each farm component class to a fixed text name in the registry it is handed, so that a
 * component can be asked for by name.
 */
#include "farm/FarmComponents.h"

#include "engine/ComponentRegistry.h"
#include "farm/DecorationHandling.h"
#include "farm/Farm_GamePlayHandle.h"
#include "farm/InstantBuyPrompt.h"
#include "farm/farmCustomerhandling.h"
#include "farm/TruckHandling.h"
#include "farm/TruckMoveHandling.h"
#include "farm/TutorialHandling.h"
#include "farm/ShipHandling.h"
#include "farm/cameraMovement.h"
#include "farm/cropHandling.h"
#include "farm/dragableObject.h"
#include "farm/depthByY.h"
#include "farm/factoryHandling.h"
#include "farm/farmAnimalsHandling.h"
#include "farm/newCoinAnim.h"

namespace qm {

// The names are typed out by hand and the compiler doesn't compare them with the classes. After
// renaming a class, keep its string as it is, or scene files that use the old name no longer
// match. A new farm component needs both its include and an entry here.
void registerFarmComponents(ComponentRegistry& r) {
    r.add<cameraMovement>("cameraMovement");
    r.add<farmAnimalsHandling>("farmAnimalsHandling");
    r.add<depthByY>("depthByY");
    r.add<Farm_GamePlayHandle>("Farm_GamePlayHandle");
    r.add<newCoinAnim>("newCoinAnim");
    r.add<InstantBuyPrompt>("InstantBuyPrompt");
    r.add<dragableObject>("dragableObject");
    r.add<factoryHandling>("factoryHandling");
    r.add<farmCustomerhandling>("farmCustomerhandling");
    r.add<cropHandling>("cropHandling");
    r.add<TruckHandling>("TruckHandling");
    r.add<TruckMoveHandling>("TruckMoveHandling");
    r.add<DecorationHandling>("DecorationHandling");
    r.add<TutorialHandling>("TutorialHandling");
    r.add<ShipHandling>("ShipHandling");
}

} // namespace qm
