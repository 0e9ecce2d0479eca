#pragma once

namespace qm::scenes {

// The scenes and who leads where:
//   start            -> home              the boot's loading bar is full
//   home             -> market_gameplayD  level screen's bar full, market tutorial still pending
//   home             -> market_Upgrade    level screen's bar full otherwise
//   market_Upgrade   -> market_gameplayD  play; -> home  back
//   market_gameplayD -> home              next or home; -> market_gameplayD  reload
//   any              -> home              saved data was loaded
// Each change is made where its row says, with Engine::loadScene and these names.
inline constexpr const char* start = "start";
inline constexpr const char* home = "home";
inline constexpr const char* market_Upgrade = "market_Upgrade";
inline constexpr const char* market_gameplayD = "market_gameplayD";

} // namespace qm::scenes
