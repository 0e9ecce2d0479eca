#include "app/DesktopPlatform.h"

#include <filesystem>

#include "engine/Log.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SqliteStore.h"

namespace qm {

namespace {
struct DesktopParts {
    std::unique_ptr<SqliteStore> store;  // goes last: the host uses its connection
    std::unique_ptr<DesktopHost> host;
};
} // namespace

std::optional<Platform> openDesktopPlatform(GameOptions& options, ManualClock& clock, std::string* error) {
    if (options.dataDir.empty()) options.dataDir = Game::defaultDataDir();
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        *error = "cannot create the data folder " + options.dataDir + ": " + ec.message();
        return std::nullopt;
    }
    auto parts = std::make_shared<DesktopParts>();
    parts->store = SqliteStore::open(options.dataDir + "/state.db", error);
    if (!parts->store) return std::nullopt;
    parts->host = DesktopHost::open(*parts->store, options.dataDir, clock, error);
    if (!parts->host) return std::nullopt;

    Platform p;
    p.store = parts->store.get();
    p.host = parts->host.get();
    p.clock = &clock;
    if (options.audioDevice)
        p.makeAudio = [](const AssetDb& assets) {
            std::string why;
            auto audio = SdlAudio::open(assets, &why);
            if (!audio) logWarn("no sound device, playing silently: " + why);
            return audio;
        };
    if (options.desktopNotifications)
        p.alsoNotify = [](const Notification& n) { DesktopHost::desktopNotify(n.title, n.message); };
    p.owner = parts;
    return p;
}

std::unique_ptr<Game> startDesktopGame(GameOptions options, ManualClock& clock, std::string* error) {
    auto platform = openDesktopPlatform(options, clock, error);
    if (!platform) return nullptr;
    auto game = std::make_unique<Game>(std::move(options), std::move(*platform));
    if (!game->start(error)) return nullptr;
    return game;
}

} // namespace qm
