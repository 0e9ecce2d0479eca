/*
 * Puts the game's class-wide values back to their starting state, in two groups: plain values get
 * their defaults, then the single-instance handles are set to null. Nothing is deleted here, so an
 * earlier run's objects must be torn down by their owners. The call belongs before the new run's
 * components are created, as it would wipe the handles they set.
 */
#include "app/RunStatics.h"

#include "ads/AdEngine.h"
#include "ads/AdLoading.h"
#include "farm/DecorationHandling.h"
#include "farm/FarmSelection.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TruckHandling.h"
#include "farm/TutorialHandling.h"
#include "farm/cameraMovement.h"
#include "market/CustomerGeneration.h"
#include "market/MarketLevelState.h"
#include "market/PlayerHandler.h"
#include "market/market_GameplayHandling.h"
#include "progression/AdCoVideoAdCalling.h"
#include "progression/Achievements.h"
#include "progression/LeaderboardScreen.h"
#include "progression/LevelsHandling.h"
#include "progression/rateUs_feedBack.h"
#include "shell/SoundController.h"
#include "shell/saveDATA.h"
#include "state/AlStateKey.h"
#include "store/MarketStore_Counters.h"

namespace qm {

void resetRunStatics(int level) {
    LevelsHandling::beginRun(level);
    MarketStore_Counters::currentCounterClicked = 0;
    Farm_UIHandling::isfromStore = false;
    MarketLevelState::current().reset();
    cameraMovement::isStopCameraFun = cameraMovement::isClickableOnly = cameraMovement::isMoveCameraManually = false;
    cameraMovement::target_position = {};
    cameraMovement::tutorialCamSpeed = 1;
    // This handle is cleared with the camera's switches, apart from the other handles below.
    cameraMovement::current = nullptr;
    FarmSelection::clear();
    DecorationHandling::decoNo = 0;
    rateUs_feedBack::FeedBack.clear();
    saveDATA::isSaveDataOnServer = false;
    AdCoVideoAdCalling::reward_type = AdCoVideoAdCalling::Other;

    // Code that tests a handle first, as the market autopilot does with PlayerHandler::instance,
    // then finds null instead of a stale pointer.
    AlStateKey::instance = nullptr;
    AdEngine::instance = nullptr;
    AdCoVideoAdCalling::instance = nullptr;
    AdLoading::instance = nullptr;
    SoundController::Static = nullptr;
    Farm_UIHandling::FUM = nullptr;
    TruckHandling::instance = nullptr;
    TutorialHandling::TH = nullptr;
    Achievements::achievement = nullptr;
    LeaderboardScreen::instance = nullptr;
    market_GameplayHandling::instance = nullptr;
    CustomerGeneration::instance = nullptr;
    PlayerHandler::instance = nullptr;
}

} // namespace qm
