/*
 * Moves the game state between the store, the local save file and the cloud text. Saving goes from
 * store to text to file and leaves the text in fileBytes, which the cloud steps send; loading
 * checks a text, merges it into the store and reopens the home scene. awake() must set filePath
 * before start() seeds the level lists and begins the sign-in. The stored isLoadFromServer flag
 * decides the direction: while set, a cloud copy may be offered; once cleared, update() may save
 * to the cloud.
 */
#include "shell/saveDATA.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/AtomicFile.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/dovrel_engine.h"
#include "progression/LevelProgress.h"
#include "shell/SaveLayout.h"
#include "shell/SaveMerge.h"
#include "shell/SceneNames.h"
#include "state/RunOptions.h"
#include "state/StateKeys.h"

namespace qm {

bool saveDATA::isSaveDataOnServer = false;

saveDATA* saveDATA::find(Engine& engine) {
    Node* n = engine.find("Engine");
    return n ? n->get<saveDATA>() : nullptr;
}

KeyValueStore* saveDATA::store() const { return engine().service<KeyValueStore>(); }

void saveDATA::awake() {
    // The flag is static, so a request left from an earlier instance would otherwise carry over.
    isSaveDataOnServer = false;
    const RunOptions* run = engine().service<RunOptions>();
    if (run && !run->dataDir.empty()) filePath = run->dataDir + "/";
    else logWarn("saveDATA: no data folder; the save file is not kept");
    GameOutbound& door = outbound(engine());
    if (door.standingIn(door.cloudSave())) door.install(static_cast<CloudSaveOutbound*>(this));
}

void saveDATA::onDestroy() {
    // Gives the place back only if this object still holds it; the door would otherwise keep a
    // pointer to a destroyed component.
    if (&outbound(engine()).cloudSave() == this) outbound(engine()).install(static_cast<CloudSaveOutbound*>(nullptr));
}

void saveDATA::start() {
    KeyValueStore* s = store();
    if (!s) {
        logError("saveDATA: no state store; nothing is saved or loaded");
        return;
    }
    // The defaults first, so that a start already signed in reads the cloud at once.
    levelDetail = loadOrSeedLevelDetail(*s);
    levelBatch = loadOrSeedLevelBatch(*s);
    // Set only when absent: a false left by declineCloudText() or a merge has to survive the next
    // start.
    if (!s->hasKey(keys::isLoadFromServer)) setFlag(*s, keys::isLoadFromServer, true);
    checkSignIn();
}

void saveDATA::update(float) {
    if (!isSaveDataOnServer) return;
    // Cleared before saving, so a request made during the save is kept for the next frame.
    isSaveDataOnServer = false;
    KeyValueStore* s = store();
    // While the flag is set, a cloud copy may still await the player's answer, so this path does
    // not overwrite it.
    if (s && !getFlag(*s, keys::isLoadFromServer)) Save_to_cloud();
}

void saveDATA::savegameLocally() {
    KeyValueStore* s = store();
    if (!s) return;
    SaveValues v = saveValuesOf(*s);
    // v.level is one list, the first kLevelCount entries for levelDetail and the rest for
    // levelBatch; it must hold at least kLevelCount.
    levelDetail.assign(v.level.begin(), v.level.begin() + kLevelCount);
    levelBatch.assign(v.level.begin() + kLevelCount, v.level.end());
    // Filled before the folder check, so the cloud steps have a text even without a local file.
    fileBytes = writeSaveText(v);
    if (filePath.empty()) return;
    std::string why;
    if (!writeFileAtomically(localFile(), fileBytes, &why)) logWarn("saveDATA: the save file is not written: " + why);
}

void saveDATA::saveGameState() {
    savegameLocally();
    if (filePath.empty()) return;
    // What the file holds is what the cloud gets; a file that cannot be read back keeps the text
    // just made, so the cloud still gets the current state.
    std::string why;
    if (auto bytes = readWholeFile(localFile(), &why)) fileBytes = std::move(*bytes);
    else logWarn("saveDATA: the save file cannot be read back: " + why);
}

bool saveDATA::mergeText(const std::string& text) {
    KeyValueStore* s = store();
    if (!s) return false;
    std::string why;
    if (mergeSaveText(*s, text, &why)) return true;
    logWarn("saveDATA: a save text is not merged, nothing changed: " + why);
    return false;
}

bool saveDATA::ReadGameDataLocally() {
    std::string why;
    std::optional<std::string> text = filePath.empty() ? std::nullopt : readWholeFile(localFile(), &why);
    if (!text) {
        logWarn("saveDATA: no save file to merge: " + (filePath.empty() ? std::string("no data folder") : why));
        return false;
    }
    if (!mergeText(*text)) return false;
    // Only after a successful merge, so that the scene opens on the merged values.
    engine().loadScene(scenes::home);
    return true;
}

bool saveDATA::StringToGameData(const std::string& text) {
    if (text.empty() || text.find(kFarmMarker) == std::string::npos) {
        // No save data in the cloud: the local state is kept and pushed there.
        saveGameState();
        // Must be set before SaveData1(), which goes to the cloud only when it is true.
        isCloudDataLoaded = true;
        SaveData1();
        return true;
    }
    // Checked before the local file is replaced: a rejected text leaves the file too.
    std::string why;
    if (!parseSaveText(text, &why)) {
        logWarn("saveDATA: the cloud text is rejected and nothing is merged: " + why);
        return false;
    }
    std::string written;
    // A failed write is only logged: the merge below works from the text, not from the file.
    if (!filePath.empty() && !writeFileAtomically(localFile(), text, &written))
        logWarn("saveDATA: the cloud text is not kept in the save file: " + written);
    if (!mergeText(text)) return false;
    engine().loadScene(scenes::home);
    isCloudDataLoaded = true;
    return true;
}

bool saveDATA::LoadingBtn() {
    if (dovrel_engine* boot = dovrel_engine::find(engine())) return StringToGameData(boot->loadedstring);
    logWarn("saveDATA: no boot component holds the cloud text");
    return false;
}

bool saveDATA::acceptCloudText() {
    // Recorded before the merge, so the answer stands even if the text is rejected.
    if (KeyValueStore* s = store()) s->setInt(keys::askedForData, 1);
    return LoadingBtn();
}

void saveDATA::declineCloudText() {
    // Clearing the flag keeps LoadData() from fetching the cloud copy at later starts and lets
    // update() send this device's state instead.
    if (KeyValueStore* s = store()) setFlag(*s, keys::isLoadFromServer, false);
}

} // namespace qm
