/*
 * Chooses a background track and passes it to the audio output with the loop flag. The three track
 * methods meet in the private play(), which logs and leaves the current music alone when no track
 * is set. Muting is separate: it changes only the output, neither the track nor the stored
 * setting.
 */
#include "shell/changeRandomBGSOUND.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/AudioOut.h"
#include "shell/SoundSettings.h"

namespace qm {

changeRandomBGSOUND* changeRandomBGSOUND::find(Engine& engine) {
    Node* n = engine.find(kPath);
    return n ? n->get<changeRandomBGSOUND>() : nullptr;
}

void changeRandomBGSOUND::describe(Fields& f) {
    f.sounds("bgMusics", bgMusics);
    f.sounds("innerMusic", innerMusic);
    f.sound("storysound", storysound);
    f.flag("loop", loop);
}

void changeRandomBGSOUND::ops(Ops& o) {
    o.add("storySound", [this](Node*) { storySound(); });
    o.add("playHomeSound", [this](Node*) { playHomeSound(); });
    o.add("playBgSound_after", [this](Node*) { playBgSound_after(); });
    o.add("mute", [this](Node*) { mute(); });
    o.add("unmute", [this](Node*) { unmute(); });
}

// Looked up for each call and not kept, so a caller has to check for null every time.
AudioOut* changeRandomBGSOUND::out() {
    AudioOut* a = engine().service<AudioOut>();
    if (!a) logWarn("changeRandomBGSOUND: no audio output");
    return a;
}

void changeRandomBGSOUND::start() {
    // Only a stored 0 mutes; 1 or a stray 7 leaves the output as it is, in line with settingOn().
    if (readSetting(engine(), Setting::Music) == 0) mute();
}

// `what` serves the log line only.
void changeRandomBGSOUND::play(const std::string& track, const char* what) {
    if (track.empty()) {
        logWarn(std::string("changeRandomBGSOUND: no ") + what + " set");
        return;
    }
    if (AudioOut* a = out()) a->playMusic(track, loop);
}

void changeRandomBGSOUND::storySound() { play(storysound, "story music"); }

// front() on an empty list is undefined, so an empty name goes in its place and play() logs it.
void changeRandomBGSOUND::playHomeSound() { play(bgMusics.empty() ? std::string() : bgMusics.front(), "farm music"); }

void changeRandomBGSOUND::playBgSound_after() {
    // Checked before the draw, as an empty list has no valid index.
    if (innerMusic.empty()) {
        logWarn("changeRandomBGSOUND: no market music set");
        return;
    }
    // Relies on range() leaving out its upper bound: with three tunes, range(0, 3) has to give 0,
    // 1 or 2.
    play(innerMusic[size_t(engine().random().range(0, int(innerMusic.size())))], "market music");
}

void changeRandomBGSOUND::mute() {
    if (AudioOut* a = out()) a->setMusicMuted(true);
}

void changeRandomBGSOUND::unmute() {
    if (AudioOut* a = out()) a->setMusicMuted(false);
}

} // namespace qm
