/*
 * Turns named game events into sound effects. The static play() goes through the one live
 * instance: clip() looks the event up in clips_, the map describe() fills, and PlayRequiredSound()
 * checks the in-memory effects setting before handing the sound to AudioOut. describe() therefore
 * has to run before an event can be found, and awake() before play() has an instance to use. A
 * missing service or an unknown event ends in a log line, not an error for the caller.
 */
#include "shell/SoundController.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/AudioOut.h"
#include "state/AlStateKey.h"

namespace qm {

SoundController* SoundController::Static = nullptr;

// Each string is both the scene field name and the key play() looks up, so a rename has to be made
// in scenes and callers too.
const std::array<const char*, 43> SoundController::kEvents = {
    "pigFactoryTap",     "cowFactoryTap",      "henFactoryTap",      "farmWaterFactoryTap", "cropTap",
    "decorationTap",     "farmItemReadySound", "itemLockSound",      "errorSound",          "upgradeOrPurchaseSound",
    "growItemSound",     "cutItemSound",       "collectItemSound",   "waterTapSound",       "shipProcessSound",
    "itemPackSound",     "truckHornSound",     "taskCopmleteSound",  "pigFactoryItem",      "cowFactoryItem",
    "henFactoryItem",    "farmWaterFactoryItem", "maleCustomerSound", "femaleCustomerSound", "uibuttonClickSound",
    "coinPurchaseSound", "coinCollectSound",   "gemPurchaseSound",   "gemCollectSound",     "scrollSound",
    "instantBuySound",   "truckInstantSound",  "itemPlusSound",      "itemMinusSound",      "crossBtnSound",
    "promptInSound",     "promptOutSound",     "targetStartButton",  "counterTapSound",     "counterFillSound",
    "grassMachineCutSound", "levelcompleteSound", "levelFailSound",
};

void SoundController::describe(Fields& f) {
    for (const char* e : kEvents) {
        // try_emplace leaves an existing entry alone, so describing the component again does not
        // put a chosen sound back to its default.
        auto [it, fresh] = clips_.try_emplace(e, e);
        f.sound(e, it->second);
    }
}

void SoundController::awake() { Static = this; }

void SoundController::onDestroy() {
    // Another instance may have taken over Static since; only the current holder clears it.
    if (Static == this) Static = nullptr;
}

const std::string& SoundController::clip(const std::string& event) const {
    // The result is returned by reference, so a miss needs a string that outlives the call.
    static const std::string none;
    auto it = clips_.find(event);
    return it == clips_.end() ? none : it->second;
}

void SoundController::PlayRequiredSound(const std::string& sound) {
    if (AlStateKey::instance) {
        // This reads the mirror on AlStateKey, not the store; toggleSetting writes both, so a
        // switch takes effect with the next sound.
        if (AlStateKey::instance->isSfx != 1) return;
    } else if (!warnedNoSettings_) {
        warnedNoSettings_ = true;
        logWarn("SoundController: no AlStateKey, effects play as if switched on");
    }
    AudioOut* out = engine().service<AudioOut>();
    if (!out) {
        if (!warnedNoAudio_) logWarn("SoundController: no audio output; effects are not played");
        warnedNoAudio_ = true;
        return;
    }
    out->playEffect(channelFor(out->channelBusy(0)), sound);
}

void SoundController::play(const std::string& event) {
    if (!Static) {
        logWarn("no SoundController to play " + event);
        return;
    }
    const std::string& sound = Static->clip(event);
    // An event whose sound was set to an empty string is refused here as well, just like an
    // unknown name.
    if (sound.empty()) {
        logWarn("SoundController: unknown sound event " + event);
        return;
    }
    Static->PlayRequiredSound(sound);
}

} // namespace qm
