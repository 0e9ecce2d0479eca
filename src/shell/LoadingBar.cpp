/*
 * Fills a loading panel's bar with a timed coroutine and puts a tip on the panel. The sprite's
 * fill is itself the progress counter, read back on each round, so the bar goes on from whatever
 * fill it has at the start.
 */
#include "shell/LoadingBar.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "state/AlStateKey.h"

namespace qm {

Task runLoadingBar(Node* barFill, std::function<void()> done) {
    if (!barFill || !barFill->sprite) {
        logWarn(std::string("loading bar ") + (barFill ? barFill->path() + " has no sprite" : "missing") +
                "; finishing at once");
        if (done) done();
        co_return;
    }
    for (;;) {
        // The wait comes before the check, so even a bar that is already full takes one period
        // before done runs.
        co_await wait(kLoadingBarPeriod);
        float fill = barFill->sprite->fill;
        if (fill >= 1.f) break;
        barFill->setFill(fill + kLoadingBarStep);
    }
    if (done) done();
}

void showLoadingTip(Engine& engine, Node* panel) {
    Node* text = panel ? panel->findChild("text") : nullptr;
    if (!text || !text->label) {
        logWarn(std::string("loading tip not shown: ") +
                (panel ? panel->path() + " has no text label \"text\"" : "no loading panel"));
        return;
    }
    text->setText(AlStateKey::randomTip(engine.random()));
}

} // namespace qm
