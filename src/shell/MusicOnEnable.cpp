/*
 * Plays the configured track each time the component is enabled. describe exposes the fields by
 * name, and onEnable hands them to the audio service, or only logs when that service or the track
 * is missing.
 */
#include "shell/MusicOnEnable.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/AudioOut.h"

namespace qm {

void MusicOnEnable::describe(Fields& f) {
    f.sound("track", track);
    f.flag("loop", loop);
}

void MusicOnEnable::onEnable() {
    AudioOut* out = engine().service<AudioOut>();
    if (!out || track.empty()) {
        logWarn("MusicOnEnable on " + node()->path() + ": " + (out ? "no track set" : "no audio output"));
        return;
    }
    out->playMusic(track, loop);
}

} // namespace qm
