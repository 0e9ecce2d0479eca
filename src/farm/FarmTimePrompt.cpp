/*
 * Drives the one time prompt that the current farm camera holds, from a `View` the caller
 * supplies. `open` fills, places and shows it, while `fill` alone refreshes the bar, time and
 * price without moving it. The prompt is looked up again on each call, so no pointer to it is kept
 * here.
 */
#include "farm/FarmTimePrompt.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FarmPromptPlacement.h"
#include "farm/cameraMovement.h"
#include "shell/InstantPrice.h"
#include "shell/RemainingTime.h"
#include "shell/SceneNodes.h"

namespace qm {

Node* FarmTimePrompt::prompt(Engine&) {
    Node* p = cameraMovement::current ? cameraMovement::current->TimePrompt : nullptr;
    if (!p) warnOnce("farm time prompt: the farm camera holds no TimePrompt");
    return p;
}

// Looks the prompt up without the warning in `prompt`, since having none simply means it isn't
// open.
bool FarmTimePrompt::isOpen(Engine&) {
    Node* p = cameraMovement::current ? cameraMovement::current->TimePrompt : nullptr;
    return p && p->activeInHierarchy();
}

int FarmTimePrompt::price(const View& view) {
    if (view.free) return 0;
    // A fixed price of 0 still counts as set; only a negative one falls back to the price worked
    // out from the seconds left.
    return view.fixedPrice >= 0 ? view.fixedPrice : instantFinishPrice(view.secondsLeft);
}

void FarmTimePrompt::fill(Engine& engine, const View& view) {
    Node* p = prompt(engine);
    if (!p) return;
    // A clock set back can leave more than the whole time: the bar stays empty, never below.
    float gone = view.totalSeconds > 0 ? 1.f - float(view.secondsLeft) / float(view.totalSeconds) : 1.f;
    // With 30 of 120 seconds left the bar is 0.75 full; with 150 left, -0.25 is clamped to 0.
    if (Node* bar = scenePart(p, "bar")) bar->material["_Fill"] = std::clamp(gone, 0.f, 1.f);
    std::string left = remainingTimeText(view.secondsLeft);
    if (Node* text = scenePart(p, "bar/no")) text->setText(left);
    if (Node* no = scenePart(p, "instantBtn/no")) no->setText(view.free ? std::string("Free") : std::to_string(price(view)));
    // Compares the shown text itself, so this must stay in step with the wording
    // `remainingTimeText` returns.
    showScenePart(p, "instantBtn", view.instantShown && left != "Ready");
}

void FarmTimePrompt::open(Engine& engine, Vec3 over, const View& view) {
    Node* p = prompt(engine);
    if (!p) return;
    // Filled and placed before it is switched on, so it doesn't appear with the last selection's
    // values or position.
    fill(engine, view);
    FarmPromptPlacement::placeOver(engine, p, over);
    p->setActive(true);
}

void FarmTimePrompt::close(Engine&) {
    if (Node* p = cameraMovement::current ? cameraMovement::current->TimePrompt : nullptr) p->setActive(false);
}

} // namespace qm
