#include "shell/storyHandling.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "shell/LoadingBar.h"
#include "shell/changeRandomBGSOUND.h"

namespace qm {

void storyHandling::describe(Fields& f) {
    f.node("loadingScreen_panel", loadingScreen_panel);
    f.node("barFill", barFill);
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
                  }));
}

} // namespace qm
