#pragma once

namespace qm {

// Every class-wide value of the game that lives for a run is listed and reset here, so a run
// (and a restart within one process, as the script driver and the balance report do) starts as
// a relaunch would. A subsystem adding such a value adds it here.
//
// Values reset:
//   LevelsHandling::levelDetail, levelBatch, maxOpenLevel  progress read from the store
//   LevelsHandling::selectedLevel   the level chosen (the command line's, or none)
//   LevelsHandling::openOnArrival   the market's "next level" request to the farm
//   MarketStore_Counters::currentCounterClicked  the counter the upgrade prompt is for
//   Farm_UIHandling::isfromStore    the farm is entered from the counter store
//   MarketLevelState::current()     the running market level's values
//   cameraMovement's switches       isStopCameraFun, isClickableOnly, isMoveCameraManually,
//                                   target_position, tutorialCamSpeed
//   DecorationHandling::decoNo      the decoration or statue whose prompt is open
// Single-instance handles, set by their component's awake and cleared by its onDestroy, are
// cleared too, so nothing can reach a component of an earlier run:
//   AlStateKey::instance, SoundController::Static, Farm_UIHandling::FUM,
//   market_GameplayHandling::instance, CustomerGeneration::instance, PlayerHandler::instance,
//   cameraMovement::current
void resetRunStatics(int level);

} // namespace qm
