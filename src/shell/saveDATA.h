#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "state/GameOutbound.h"
#include "state/SaveText.h"

namespace qm {

class GameServices;
class KeyValueStore;
struct SnapshotOpened;

// The save file and its cloud copy, on the run-wide "Engine" object beside dovrel_engine: the
// save text of the store in GameData.txt in the data folder, the cloud snapshot, and the merge
// of a save text back into the store. It answers the door's cloud save (a request is taken on
// the next frame).
class saveDATA : public Component, public CloudSaveOutbound {
public:
    static constexpr const char* kSnapshot = "ZodaRezIvoraz";
    static constexpr const char* fileNameLocal = "GameData";
    static constexpr const char* fileExt = ".txt";

    // A cloud save is wanted; the next frame takes it.
    static bool isSaveDataOnServer;

    static saveDATA* find(Engine& engine);

    std::vector<int> levelDetail, levelBatch;
    std::string fileBytes;  // the local file as last read back after writing
    std::string filePath;   // the data folder and "/"; empty: no data folder, no local file
    bool isSaving = false;
    bool isCloudDataLoaded = false;

    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    void requestCloudSave() override { isSaveDataOnServer = true; }

    std::string localFile() const { return filePath.empty() ? std::string() : filePath + fileNameLocal + fileExt; }

    // The store's save text into the local file (replacing it), the level lists refreshed.
    void savegameLocally();
    // savegameLocally, then the file read back into fileBytes.
    void saveGameState();

    // A save text merged into the store in one operation, "isLoadFromServer" cleared. A text
    // that is not a save text is rejected whole with a log line: false, nothing changed.
    bool mergeText(const std::string& text);
    // The local file merged, then the farm opened again; false (nothing changed) when the file
    // cannot be read or is rejected.
    bool ReadGameDataLocally();

    // The cloud text the player accepted: merged over the local file and the farm opened again;
    // without save data the local state is kept and pushed instead. False when the text was
    // rejected: nothing changed.
    bool StringToGameData(const std::string& text);
    // The save prompt's answers.
    bool LoadingBtn();
    bool acceptCloudText();  // "askedForData", then LoadingBtn
    void declineCloudText();

private:
    KeyValueStore* store() const;
    GameServices* services() const;
    template <class F> auto whileAlive(F f);

    // The cloud steps (saveDATACloud.cpp).
    void checkSignIn();
    void LoadData();
    void openSnapshot(bool forSaving);
    void OnSavedGameOpened(bool forSaving, const SnapshotOpened& opened);
    void ResolveConflict(bool forSaving, const std::string& theirs);
    void LoadGame();
    void OnSavedGameDataRead(bool ok, const std::string& bytes);
    void Save_to_cloud();
    void SaveData1();
    void SaveGame();

    // What the services' late answers hold on to: gone with this component.
    std::shared_ptr<saveDATA*> self_ = std::make_shared<saveDATA*>(this);
};

} // namespace qm
