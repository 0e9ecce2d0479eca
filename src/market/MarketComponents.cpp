/*
 * Links the market's component classes to the names under which a scene asks for them.
 */
#include "market/MarketComponents.h"

#include "engine/ComponentRegistry.h"
#include "market/CustomerGeneration.h"
#include "market/MarketFlash.h"
#include "market/Market_DataHandler.h"
#include "market/PlayerHandler.h"
#include "market/cartHandling.h"
#include "market/countersDetail.h"
#include "market/customerHandler.h"
#include "market/dropedBasketHandling.h"
#include "market/market_GameplayHandling.h"
#include "market/rowAndColWaypoint.h"
#include "market/wayPoint.h"
#include "market/wayPointHolder.h"
#include "market/wayPointHolderCustomer.h"
#include "market/waypointMover.h"
#include "market/waypointMoverCustomer.h"

namespace qm {

// Each string is a key of its own and does not follow the class name: renaming a class leaves the
// string as it is, and changing a string breaks the scenes that use it. A new market component
// needs its include above and a line here before a scene can name it.
void registerMarketComponents(ComponentRegistry& registry) {
    registry.add<Market_DataHandler>("Market_DataHandler");
    registry.add<wayPoint>("wayPoint");
    registry.add<rowAndColWaypoint>("rowAndColWaypoint");
    registry.add<wayPointHolder>("wayPointHolder");
    registry.add<wayPointHolderCustomer>("wayPointHolderCustomer");
    registry.add<countersDetail>("countersDetail");
    registry.add<dropedBasketHandling>("dropedBasketHandling");
    registry.add<cartHandling>("cartHandling");
    registry.add<PlayerHandler>("PlayerHandler");
    registry.add<waypointMover>("waypointMover");
    registry.add<customerHandler>("customerHandler");
    registry.add<waypointMoverCustomer>("waypointMoverCustomer");
    registry.add<CustomerGeneration>("CustomerGeneration");
    registry.add<market_GameplayHandling>("market_GameplayHandling");
    registry.add<MarketFlash>("MarketFlash");
}

} // namespace qm
