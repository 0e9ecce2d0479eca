#include "market/MarketComponents.h"

#include "engine/ComponentRegistry.h"
#include "market/Market_DataHandler.h"
#include "market/rowAndColWaypoint.h"
#include "market/wayPoint.h"
#include "market/wayPointHolder.h"
#include "market/wayPointHolderCustomer.h"

namespace qm {

void registerMarketComponents(ComponentRegistry& registry) {
    registry.add<Market_DataHandler>("Market_DataHandler");
    registry.add<wayPoint>("wayPoint");
    registry.add<rowAndColWaypoint>("rowAndColWaypoint");
    registry.add<wayPointHolder>("wayPointHolder");
    registry.add<wayPointHolderCustomer>("wayPointHolderCustomer");
}

} // namespace qm
