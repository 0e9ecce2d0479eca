/*
 * Decides on creation whether the story panel stays open, and runs the loading bar that leads out
 * of it. Both ways out play the home sound: awake() when it closes the panel at once, startGame()
 * when the player taps. The tapped way also calls the farm tutorial once the bar has finished.
 */
#include "shell/storyHandling.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/LoadingBar.h"
#include "shell/changeRandomBGSOUND.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

void storyHandling::describe(Fields& f) {
    f.node("loadingScreen_panel", loadingScreen_panel);
    f.node("barFill", barFill);
}

bool storyHandling::storyDue(KeyValueStore& store) {
    // A missing step reads as 0 and so counts as due; with the flag set and step 3 stored the
    // answer is false.
    return getFlag(store, keys::isTutorialActive) && store.getInt(keys::TutorialActiveStep, 0) == 0;
}

void storyHandling::awake() {
    KeyValueStore* store = engine().service<KeyValueStore>();
    if (!store) logWarn("storyHandling: no state store; the story is not shown");
    if (store && storyDue(*store)) return;
    node()->setActive(false);
    // Without the story the farm's own tune starts on arrival, as the story's start would start it.
    if (auto* bg = changeRandomBGSOUND::find(engine())) bg->playHomeSound();
}

void storyHandling::ops(Ops& o) {
    o.add("startGame", [this](Node*) { startGame(); });
}

void storyHandling::startGame() {
    if (isSequenceRunning("loadingBar")) return;  // the start button tapped twice
    if (loadingScreen_panel) loadingScreen_panel->setActive(true);
    else logWarn("storyHandling: no loading panel");
    if (auto* bg = changeRandomBGSOUND::find(engine())) bg->playHomeSound();
    if (barFill) barFill->setFill(0);
    showLoadingTip(engine(), loadingScreen_panel);
    startSequence("loadingBar", runLoadingBar(barFill, [this] {
                      if (loadingScreen_panel) loadingScreen_panel->setActive(false);
                      node()->setActive(false);
                      // The arguments are colliderActive true and advance false, so the current
                      // step is asked for again and not reported as done.
                      outbound(engine()).farmTutorial().resetTutorial(true, false);
                  }));
}

} // namespace qm
