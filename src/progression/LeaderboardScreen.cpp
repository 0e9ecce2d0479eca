/*
 * Fills and shows the in-game leaderboard panel. open asks the game services for the best scores,
 * writes them into the fixed rows, adds the player's own stored score, then freezes the farm
 * camera and opens the prompt; close undoes the last two. The "showLeaderBoard" button does not
 * call open itself but goes through the outbound door.
 */
#include "progression/LeaderboardScreen.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/cameraMovement.h"
#include "platform/GameServices.h"
#include "platform/KeyValueStore.h"
#include "shell/Prompts.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

LeaderboardScreen* LeaderboardScreen::instance = nullptr;

void LeaderboardScreen::describe(Fields& f) {
    f.node("leaderboardPrompt", leaderboardPrompt);
    for (int i = 1; i <= kRows; ++i) f.requirePath("./leaderboard_panel/prompt/rows/row" + std::to_string(i) + "/score");
    f.requirePath("./leaderboard_panel/prompt/empty");
    f.requirePath("./leaderboard_panel/prompt/yourScore");
}

void LeaderboardScreen::ops(Ops& o) {
    // The farm's leaderboard button: signs in first when needed.
    o.add("showLeaderBoard", [this](Node*) { outbound(engine()).gameServices().showLeaderboard(); });
    o.add("closeLeaderboard", [this](Node*) { close(); });
}

void LeaderboardScreen::awake() { instance = this; }

void LeaderboardScreen::onDestroy() {
    // Clears the pointer only if it is still this screen's, so a screen that woke later stays
    // reachable.
    if (instance == this) instance = nullptr;
}

void LeaderboardScreen::open() {
    GameServices* gs = engine().service<GameServices>();
    // Leaves before the camera is frozen, so a board that cannot be shown does not lock the farm.
    if (!gs || !leaderboardPrompt) return;
    const auto top = gs->topScores(gs->leaderboard(), kRows);
    for (int i = 1; i <= kRows; ++i) {
        Node* row = leaderboardPrompt->find("prompt/rows/row" + std::to_string(i));
        if (!row) continue;
        const bool has = size_t(i) <= top.size();
        // Rows are reused between openings, so each is switched on or off every time: with 3
        // scores, rows 1 to 3 show and rows 4 to 10 are hidden.
        row->setActive(has);
        if (!has) continue;
        const LeaderboardEntry& e = top[size_t(i - 1)];
        if (Node* n = row->find("rank")) n->setText(std::to_string(e.rank));
        if (Node* n = row->find("player")) n->setText(e.player);
        if (Node* n = row->find("score")) n->setText(std::to_string(e.score));
    }
    if (Node* n = leaderboardPrompt->find("prompt/empty")) n->setActive(top.empty());
    if (Node* n = leaderboardPrompt->find("prompt/yourScore"); n && engine().service<KeyValueStore>())
        n->setText("Your score: " + std::to_string(engine().service<KeyValueStore>()->getInt(keys::leaderBoardScore)));
    cameraMovement::isStopCameraFun = true;
    openPrompt(*this, leaderboardPrompt);
}

void LeaderboardScreen::close() {
    closePrompt(*this, leaderboardPrompt);
    cameraMovement::isStopCameraFun = false;
}

} // namespace qm
