// saveDATA's cloud steps: sign-in, the snapshot opened to read or to write, the conflict, the
// text read and offered, the commit.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/GameServices.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/dovrel_engine.h"
#include "shell/saveDATA.h"
#include "state/StateKeys.h"

namespace qm {

GameServices* saveDATA::services() const { return engine().service<GameServices>(); }

// Answers come later from the services' pump; a run that ended meanwhile (a restart keeps the
// services) must not be reached.
template <class F> auto saveDATA::whileAlive(F f) {
    return [alive = std::weak_ptr<saveDATA*>(self_), f = std::move(f)](auto&&... args) {
        if (auto self = alive.lock()) f(**self, std::forward<decltype(args)>(args)...);
    };
}

void saveDATA::checkSignIn() {
    saveGameState();
    GameServices* gs = services();
    if (!gs) {
        logWarn("saveDATA: no game services; the save stays on this device");
        return;
    }
    if (!gs->isSignedIn()) gs->signIn();
    if (!gs->isSignedIn()) {
        // A player without an account is a normal case: the save stays on this device.
        logInfo("save data login failed");
        return;
    }
    LoadData();
}

void saveDATA::LoadData() {
    GameServices* gs = services();
    KeyValueStore* s = store();
    // Signed out, the local file was written from this very store a moment ago: merging it back
    // would change nothing but clear the offer and open the farm anew, so nothing is done.
    if (!gs || !s || !gs->isSignedIn() || !getFlag(*s, keys::isLoadFromServer)) return;
    isSaving = false;
    openSnapshot(false);
}

void saveDATA::openSnapshot(bool forSaving) {
    GameServices* gs = services();
    if (!gs) return;
    gs->openSnapshot(kSnapshot, whileAlive([forSaving](saveDATA& self, SnapshotOpened opened) {
        self.OnSavedGameOpened(forSaving, opened);
    }));
}

void saveDATA::OnSavedGameOpened(bool forSaving, const SnapshotOpened& opened) {
    switch (opened.outcome) {
    case SnapshotOpened::Outcome::Opened:
        if (forSaving) SaveGame();
        else LoadGame();
        return;
    case SnapshotOpened::Outcome::Conflict:
        ResolveConflict(forSaving, opened.conflictingText);
        return;
    case SnapshotOpened::Outcome::Failed:
        break;
    }
    if (forSaving) {
        logInfo("saveDATA: the cloud save is not opened (" + opened.error + "); kept on this device only");
        saveGameState();
        return;
    }
    // The offer stays, the farm stays as it is: the next start tries again.
    logWarn("saveDATA: the cloud save is not opened (" + opened.error + "); nothing changes until the next start");
}

void saveDATA::ResolveConflict(bool forSaving, const std::string& theirs) {
    // The copy the services hold when it has data, else ours.
    const std::string keep = !theirs.empty() ? theirs : asciiCopy(fileBytes);
    GameServices* gs = services();
    if (!gs) return;
    gs->resolveConflict(kSnapshot, keep, whileAlive([forSaving](saveDATA& self, bool ok) {
        if (!ok) {
            SnapshotOpened failed;
            failed.error = "its conflict is not resolved";
            self.OnSavedGameOpened(forSaving, failed);
            return;
        }
        SnapshotOpened opened;
        opened.outcome = SnapshotOpened::Outcome::Opened;
        self.OnSavedGameOpened(forSaving, opened);
    }));
}

void saveDATA::LoadGame() {
    GameServices* gs = services();
    if (!gs) return;
    gs->readSnapshot(kSnapshot, whileAlive([](saveDATA& self, bool ok, std::string text) {
        self.OnSavedGameDataRead(ok, text);
    }));
}

void saveDATA::OnSavedGameDataRead(bool ok, const std::string& bytes) {
    dovrel_engine* boot = dovrel_engine::find(engine());
    if (!ok || !boot) {
        logWarn(std::string("saveDATA: the cloud save is not read") + (boot ? "" : " (no boot component)"));
        return;
    }
    if (bytes.empty()) {
        StringToGameData(boot->loadedstring);
        return;
    }
    boot->loadedstring = asciiCopy(bytes);
    boot->dataOnServer = true;  // the farm offers it
}

void saveDATA::Save_to_cloud() {
    saveGameState();
    GameServices* gs = services();
    if (!gs || !gs->isSignedIn()) return;
    isSaving = true;
    openSnapshot(true);
}

void saveDATA::SaveData1() {
    GameServices* gs = services();
    if (isCloudDataLoaded && gs && gs->isSignedIn()) Save_to_cloud();
    else saveGameState();
}

void saveDATA::SaveGame() {
    dovrel_engine* boot = dovrel_engine::find(engine());
    const std::string text = asciiCopy(fileBytes);
    if (boot) boot->loadedstring = fileBytes;
    GameServices* gs = services();
    if (!gs) return;
    gs->commitSnapshot(kSnapshot, text, [](bool ok) {
        if (!ok) logInfo("saveDATA: the cloud save is not committed; the next save tries again");
    });
}

} // namespace qm
