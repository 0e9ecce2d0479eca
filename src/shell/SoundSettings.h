#pragma once

namespace qm {

class Engine;

// The three switches of the settings panel. The stored key is the truth; the in-memory mirror
// on AlStateKey follows every change.
enum class Setting { Music, Effects, Vibration };

const char* settingKey(Setting s);  // "isSound", "isSfx", "isVibration"

// The stored value; 1 (on) when there is no store or the key holds no int.
int readSetting(Engine& engine, Setting s);
// Anything but 0 counts as on, so a stray 7 or -1 reads as on rather than as a third state.
inline bool settingOn(int value) { return value != 0; }
inline const char* onOffText(int value) { return settingOn(value) ? "ON" : "OFF"; }

// Switches a setting over (on -> 0, off -> 1), writes key and mirror, and returns the new value.
int toggleSetting(Engine& engine, Setting s);

} // namespace qm
