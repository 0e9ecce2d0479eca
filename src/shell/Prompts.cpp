/*
 * Opens and closes prompt panels by switching the panel node and playing a clip and a sound.
 * closePrompt leaves the panel visible for its closing clip and hands the hiding to a timed
 * sequence; openPrompt stops that sequence by name before showing the panel again. ignoresClicks
 * stays set while a close is pending.
 */
#include "shell/Prompts.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/SoundController.h"

namespace qm {

namespace {

std::string hideSequenceName(const Node* panel) { return "closePrompt:" + panel->name; }

void animate(Component& owner, Node* panel, const char* clip) {
    Node* prompt = panel->findChild("prompt");
    if (!prompt) {
        logWarn("prompt " + panel->path() + " has no child \"prompt\" to play " + clip);
        return;
    }
    playAnimation(prompt, clip, owner.engine().anims());
}

Task hideLater(Node* panel, double seconds, std::function<void()> afterHide) {
    co_await waitRealtime(seconds);
    panel->setActive(false);
    panel->ignoresClicks = false;
    if (afterHide) afterHide();
}

} // namespace

void openPrompt(Component& owner, Node* panel) {
    if (!panel) {
        logWarn(owner.typeName() + ": no prompt to open");
        return;
    }
    // Pass the same owner that closed the prompt, since the pending hide is a sequence of that
    // component. A hide stopped here never runs its afterHide.
    owner.stopSequence(hideSequenceName(panel));
    // The stopped hide would have cleared this; left set, the reopened prompt would ignore clicks.
    panel->ignoresClicks = false;
    panel->setActive(true);
    animate(owner, panel, "Prompt_come");
    SoundController::play("promptInSound");
}

void closePrompt(Component& owner, Node* panel, double hideAfter, std::function<void()> afterHide) {
    if (!panel) {
        logWarn(owner.typeName() + ": no prompt to close");
        return;
    }
    // A closing prompt's buttons are dead, so a second tap during the close cannot act twice.
    panel->ignoresClicks = true;
    animate(owner, panel, "Prompt_go");
    SoundController::play("promptOutSound");
    if (owner.isActiveAndEnabled()) {
        owner.startSequence(hideSequenceName(panel), hideLater(panel, hideAfter, std::move(afterHide)));
        return;
    }
    // Without a running sequence the panel is hidden at once, whatever hideAfter says, in the same
    // order as hideLater.
    panel->setActive(false);
    panel->ignoresClicks = false;
    if (afterHide) afterHide();
}

} // namespace qm

