/*
 * Runs the boot sequence on an object that outlives the start scene. awake() starts splash(),
 * which after a wait either shows the privacy prompt or goes on to the loading bar; accepting the
 * prompt leads to the same bar, and its end opens the home scene. The panels belong to the start
 * scene, so code that resumes later calls bootSceneOpen() before touching them.
 */
#include "shell/dovrel_engine.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/HostActivity.h"
#include "platform/KeyValueStore.h"
#include "shell/LoadingBar.h"
#include "shell/SceneNames.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

dovrel_engine* dovrel_engine::find(Engine& engine) {
    Node* n = engine.find("Engine");
    return n ? n->get<dovrel_engine>() : nullptr;
}

void dovrel_engine::describe(Fields& f) {
    f.node("loadingScreen", loadingScreen);
    f.node("privacypolicyPrompt", privacypolicyPrompt);
    f.node("barFill", barFill);
    f.requirePath(kTitleSoundPath);
}

void dovrel_engine::ops(Ops& o) {
    o.add("privacyAccept", [this](Node*) { privacyAccept(); });
    // Messages the host sends to "Engine" by name; accepted, and nothing is done with them.
    for (const char* msg : {"onGoogleConnected", "onSaved", "onLoadGame", "loadDataFromServer", "onAchievementLoaded"})
        o.add(msg, [](Node*) {});
}

void dovrel_engine::awake() {
    FirstTimeEnter = true;
    engine().dontDestroyOnLoad(node());
    // Remembered before the splash starts, since bootSceneOpen() compares against it: if this is
    // load 1, a count of 2 means the panels are gone.
    bootLoad_ = engine().sceneLoads();
    if (privacypolicyPrompt) privacypolicyPrompt->setActive(false);
    outbound(engine()).ads().hideBanners();
    // The screen is kept awake by the front end.
    startSequence("splash", splash());
}

// The start scene's panels go with it: once another scene is open, or the start scene opened
// afresh, nothing here touches them.
bool dovrel_engine::bootSceneOpen() {
    // Once left, the start scene counts as gone for good; the clean-up below runs once.
    if (leftBootScene_) return false;
    if (engine().sceneLoads() == bootLoad_) return true;
    leftBootScene_ = true;
    // Both sequences work on the panels, so they stop as the pointers are dropped.
    stopSequence("splash");
    stopSequence("loadingBar");
    loadingScreen = privacypolicyPrompt = barFill = nullptr;
    return false;
}

// Checked every frame, so the panels are let go even when no tap or sequence asks.
void dovrel_engine::update(float) { bootSceneOpen(); }

void dovrel_engine::hideSplash() {
    if (HostActivity* host = engine().service<HostActivity>()) host->hideSplashView();
    else logWarn("dovrel_engine: no host activity to hide the splash");
}

Task dovrel_engine::splash() {
    showLoadingTip(engine(), loadingScreen);
    co_await wait(kSplashSeconds);
    // The scene may have changed during the wait.
    if (!bootSceneOpen()) co_return;
    KeyValueStore* store = engine().service<KeyValueStore>();
    if (!store) logError("dovrel_engine: no state store; asking for the privacy policy");
    // Only the key's presence counts, not its value. Without a store the acceptance is unknown, so
    // the player is asked.
    if (!store || !store->hasKey(keys::privacyPolicy)) {
        if (privacypolicyPrompt) privacypolicyPrompt->setActive(true);
        else logWarn("dovrel_engine: no privacy panel; loading on");
        hideSplash();
        // With no panel there is nothing to accept, and boot would stop here; loading goes on
        // without storing an acceptance.
        if (!privacypolicyPrompt) showLoadingAndRunBar();
    } else {
        hideSplash();
        showLoadingAndRunBar();
    }
    // Reached on both branches, so the title sound is switched on while the prompt is still
    // waiting.
    if (Node* title = engine().find(kTitleSoundPath)) title->setActive(true);
}

void dovrel_engine::showLoadingAndRunBar() {
    if (!bootSceneOpen()) return;
    if (loadingScreen) loadingScreen->setActive(true);
    else logWarn("dovrel_engine: no loading panel");
    if (isSequenceRunning("loadingBar")) return;  // a second accept tap
    // The callback runs from this component, which survives the scene change it causes.
    startSequence("loadingBar", runLoadingBar(barFill, [this] { engine().loadScene(scenes::home); }));
}

void dovrel_engine::privacyAccept() {
    if (bootSceneOpen()) {
        // The loading panel comes up before the prompt goes, so there is no step with neither
        // showing.
        showLoadingAndRunBar();
        if (privacypolicyPrompt) privacypolicyPrompt->setActive(false);
    }
    // Outside the scene check, so the acceptance is kept even if the start scene has gone. Writing
    // the key is what skips the prompt next time.
    if (KeyValueStore* store = engine().service<KeyValueStore>()) store->setText(keys::privacyPolicy, "true");
    else logError("dovrel_engine: no state store; the privacy acceptance is not kept");
}

} // namespace qm
