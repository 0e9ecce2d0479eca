#include "farm/Farm_UIHandling.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "state/StateKeys.h"
#include "shell/Prompts.h"
#include "shell/SoundController.h"
#include "shell/SoundSettings.h"
#include "shell/changeRandomBGSOUND.h"
#include "state/GameOutbound.h"

namespace qm {

Farm_UIHandling* Farm_UIHandling::FUM = nullptr;
bool Farm_UIHandling::isfromStore = false;

namespace {

bool farmTutorialRuns(Engine& engine) {
    KeyValueStore* store = engine.service<KeyValueStore>();
    return store && getFlag(*store, keys::isTutorialActive);
}

} // namespace

void Farm_UIHandling::describe(Fields& f) {
    f.node("setting_panel", setting_panel);
    f.nodes("Tutorial_ObjectOrder", Tutorial_ObjectOrder);
}

void Farm_UIHandling::ops(Ops& o) {
    o.add("SettingPrompt", [this](Node*) { SettingPrompt(); });
    o.add("soundBtnsHandling", [this](Node* b) { soundBtnsHandling(b); });
    o.add("cross_Prompt", [this](Node* b) { cross_Prompt(b); });
}

void Farm_UIHandling::awake() { FUM = this; }

void Farm_UIHandling::onDestroy() {
    if (FUM == this) FUM = nullptr;
}

namespace {
// A settings button shows its state as a switch: the knob to the right on a green track when on,
// to the left on a grey one when off, with ON or OFF on the free side.
void showSetting(Node* button, int value) {
    bool on = settingOn(value);
    if (Node* label = button->findChild("Label"); label && label->label) {
        label->setText(onOffText(value));
    } else {
        logWarn("settings: " + button->path() + " has no label");
    }
    Node* track = button->findChild("switch");
    Node* knob = track ? track->findChild("knob") : nullptr;
    if (!track || !track->sprite || !knob) {
        logWarn("settings: " + button->path() + " has no switch/knob");
        return;
    }
    track->sprite->color = on ? Color{0.25f, 0.68f, 0.29f, 1} : Color{0.55f, 0.55f, 0.55f, 1};
    const float side = on ? 1.f : -1.f;
    knob->transform.pos.x = side * 38.f;
    if (Node* label = button->findChild("Label")) label->transform.pos.x = track->transform.pos.x - side * 24.f;
}
} // namespace

void Farm_UIHandling::SettingPrompt() {
    if (farmTutorialRuns(engine())) return;
    if (!setting_panel) {
        logWarn("Farm_UIHandling: no settings panel");
        return;
    }
    openPrompt(*this, setting_panel);
    for (auto [name, which] : {std::pair{"prompt/musicBtn", Setting::Music}, std::pair{"prompt/sfxBtn", Setting::Effects},
                               std::pair{"prompt/vibeBtn", Setting::Vibration}}) {
        if (Node* button = setting_panel->find(name)) showSetting(button, readSetting(engine(), which));
        else logWarn(std::string("Farm_UIHandling: the settings panel has no ") + name);
    }
    outbound(engine()).ads().showBanners();
}

void Farm_UIHandling::soundBtnsHandling(Node* button) {
    if (!button) return;
    Setting which;
    if (button->name == "musicBtn") which = Setting::Music;
    else if (button->name == "sfxBtn") which = Setting::Effects;
    else if (button->name == "vibeBtn") which = Setting::Vibration;
    else {
        logWarn("soundBtnsHandling: not a settings button: " + button->path());
        return;
    }
    int now = toggleSetting(engine(), which);
    showSetting(button, now);
    if (which == Setting::Music)
        if (auto* bg = changeRandomBGSOUND::find(engine())) settingOn(now) ? bg->unmute() : bg->mute();
    SoundController::play("uibuttonClickSound");
}

void Farm_UIHandling::cross_Prompt(Node* button) {
    Node* panel = button && button->parent() ? button->parent()->parent() : nullptr;
    if (!panel) {
        logWarn("cross_Prompt: the button is not inside a prompt");
        return;
    }
    crossedPrompt = panel;
    closePrompt(*this, panel);
    cameraMovement::isStopCameraFun = false;
}

} // namespace qm
