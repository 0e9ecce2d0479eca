/*
 * Reads and flips the settings switches in two places: the key-value store, which wins when it
 * exists, and the mirror fields on AlStateKey. settingKey() and mirrorOf() map a switch to its two
 * places and must stay in step when a switch is added.
 */
#include "shell/SoundSettings.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "state/AlStateKey.h"
#include "state/StateKeys.h"

namespace qm {

const char* settingKey(Setting s) {
    switch (s) {
    case Setting::Music: return keys::isSound;
    case Setting::Effects: return keys::isSfx;
    case Setting::Vibration: return keys::isVibration;
    }
    return keys::isSound;
}

// Points straight into the live AlStateKey, so fetch it afresh for each use; null when there is no
// instance.
static int* mirrorOf(Setting s) {
    AlStateKey* k = AlStateKey::instance;
    if (!k) return nullptr;
    switch (s) {
    case Setting::Music: return &k->isSound;
    case Setting::Effects: return &k->isSfx;
    case Setting::Vibration: return &k->isVibration;
    }
    return nullptr;
}

int readSetting(Engine& engine, Setting s) {
    KeyValueStore* store = engine.service<KeyValueStore>();
    if (store) return store->getInt(settingKey(s), 1);
    if (int* m = mirrorOf(s)) return *m;
    return 1;
}

int toggleSetting(Engine& engine, Setting s) {
    // A stored 7 counts as on and becomes 0; the next toggle makes it 1.
    int now = settingOn(readSetting(engine, s)) ? 0 : 1;
    if (KeyValueStore* store = engine.service<KeyValueStore>()) store->setInt(settingKey(s), now);
    else logWarn(std::string("no state store: setting ") + settingKey(s) + " is not saved");
    // Written even without a store, so the change still holds in memory.
    if (int* m = mirrorOf(s)) *m = now;
    return now;
}

} // namespace qm
