/*
 * Fills the registry with component classes under string names, so that a scene can ask for a
 * component by name.
 */
#include "progression/ProgressionComponents.h"

#include "engine/ComponentRegistry.h"
#include "progression/AdCoVideoAdCalling.h"
#include "progression/Achievements.h"
#include "progression/Dailybonus.h"
#include "progression/InAppHandler.h"
#include "progression/LeaderboardScreen.h"
#include "progression/LevelsHandling.h"
#include "progression/RateUsPrompt.h"
#include "progression/rateUs_feedBack.h"

namespace qm {

// The string is the lookup key and the template argument picks the class, so a renamed class can
// keep its string.
void registerProgressionComponents(ComponentRegistry& r) {
    r.add<LevelsHandling>("LevelsHandling");
    r.add<Dailybonus>("Dailybonus");
    r.add<RateUsPrompt>("RateUsPrompt");
    r.add<rateUs_feedBack>("rateUs_feedBack");
    r.add<Achievements>("Achievements");
    r.add<LeaderboardScreen>("LeaderboardScreen");
    r.add<InAppHandler>("InAppHandler");
    r.add<AdCoVideoAdCalling>("AdCoVideoAdCalling");
}

} // namespace qm
