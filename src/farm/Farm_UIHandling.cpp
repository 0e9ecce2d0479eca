#include "farm/Farm_UIHandling.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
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

void setLabel(Node* root, const char* path, const std::string& text) {
    Node* n = root->find(path);
    if (n && n->label) n->setText(text);
    else logWarn("Farm_UIHandling: no label " + root->path() + "/" + path);
}

} // namespace

void Farm_UIHandling::describe(Fields& f) {
    f.node("setting_panel", setting_panel);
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

void Farm_UIHandling::SettingPrompt() {
    if (farmTutorialRuns(engine())) return;
    if (!setting_panel) {
        logWarn("Farm_UIHandling: no settings panel");
        return;
    }
    openPrompt(*this, setting_panel);
    setLabel(setting_panel, "prompt/musicBtn/Label", onOffText(readSetting(engine(), Setting::Music)));
    setLabel(setting_panel, "prompt/sfxBtn/Label", onOffText(readSetting(engine(), Setting::Effects)));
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
    if (Node* label = button->child(0); label && label->label) label->setText(onOffText(now));
    else logWarn("soundBtnsHandling: " + button->path() + " has no label");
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
}

} // namespace qm
