/*
 * Builds the desktop services a Game runs on and hands them over as one Platform. The data folder
 * comes first, then the store inside it, then the host on that store; the settings file then
 * decides mail, store page and ads. A failure in the first three ends the start with a message,
 * while missing mail settings or sound only lead to a fallback.
 */
#include "app/DesktopPlatform.h"

#include <filesystem>

#include "engine/Log.h"
#include "platform/desktop/AdSettings.h"
#include "platform/desktop/DesktopGameServices.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/desktop/DesktopStorePage.h"
#include "platform/desktop/HouseAdSettings.h"
#include "platform/desktop/OutboxMail.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SmtpMail.h"
#include "platform/desktop/SqliteStore.h"

namespace qm {

namespace {
// Owns what the Platform points to. Members are destroyed in reverse order of declaration, so
// moving store below host would close the connection while the host still uses it.
struct DesktopParts {
    std::unique_ptr<SqliteStore> store;  // goes last: the host uses its connection
    std::unique_ptr<DesktopHost> host;
    std::unique_ptr<MailClient> mail;
    std::unique_ptr<DesktopStorePage> storePage;
    std::unique_ptr<DesktopGameServices> services;
    std::unique_ptr<AdConfigSource> adConfig;  // the game's ads ask it; the game goes first
};

// Feedback goes to the configured SMTP server; without one, or without its password, it is kept
// in the data folder's outbox.
std::unique_ptr<MailClient> makeMail(const DesktopSettings& settings, const std::string& dataDir) {
    const std::string outbox = dataDir + "/outbox";
    if (!settings.mail) return std::make_unique<OutboxMail>(outbox, "support@quillmead.invalid");
    std::string why;
    auto password = readMailPassword(*settings.mail, &why);
    // A password that cannot be read does not stop the game: the reason is logged and the mail
    // keeps its configured support address.
    if (!password) {
        logError("mail: " + why + "; feedback goes to " + outbox + " instead");
        return std::make_unique<OutboxMail>(outbox, settings.mail->support);
    }
    logInfo("mail: feedback goes to " + settings.mail->support + " through " + settings.mail->server);
    return std::make_unique<SmtpMail>(*settings.mail, std::move(*password));
}

// The local player's services, with the achievements the assets configure.
std::unique_ptr<DesktopGameServices> makeServices(const GameOptions& options, const std::string& settingsFile) {
    return std::make_unique<DesktopGameServices>(
        options.dataDir, loadServicesSettings(settingsFile),
        achievementDefinitionsIn(options.assetDir.empty() ? Game::findAssetDir() : options.assetDir));
}
} // namespace

std::optional<Platform> openDesktopPlatform(GameOptions& options, ManualClock& clock, std::string* error,
                                            GameServices* services) {
    // Written back into the caller's options, so the Game later built from them sees the same
    // folder.
    if (options.dataDir.empty()) options.dataDir = Game::defaultDataDir();
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    // An existing folder is no error: create_directories then returns false but leaves ec clear,
    // which is why ec is tested.
    if (ec) {
        *error = "cannot create the data folder " + options.dataDir + ": " + ec.message();
        return std::nullopt;
    }
    auto parts = std::make_shared<DesktopParts>();
    parts->store = SqliteStore::open(options.dataDir + "/state.db", error);
    if (!parts->store) return std::nullopt;
    parts->host = DesktopHost::open(*parts->store, options.dataDir, clock, error);
    if (!parts->host) return std::nullopt;
    const std::string settingsFile = options.settingsFile.empty() ? defaultSettingsPath() : options.settingsFile;
    const DesktopSettings settings = loadDesktopSettings(settingsFile);
    // Desktop services are built only when the caller brings none; the caller's stay its own and
    // must outlive the Platform.
    if (!services) parts->services = makeServices(options, settingsFile);
    parts->mail = makeMail(settings, options.dataDir);
    parts->storePage = std::make_unique<DesktopStorePage>(settings.storePage, options.openLinks);
    const AdSettings adSettings = loadAdSettings(settingsFile);
    parts->adConfig = makeAdConfig(adSettings);

    Platform p;
    p.store = parts->store.get();
    p.host = parts->host.get();
    p.mail = parts->mail.get();
    p.storePage = parts->storePage.get();
    p.services = services ? services : parts->services.get();
    p.clock = &clock;
    p.ads.config = parts->adConfig.get();
    p.ads.nativeBlankText = adSettings.blankText;
    p.ads.modes = loadHouseAdModes(settingsFile);
    // Opening the device waits until makeAudio is called, because it needs the assets. When it
    // fails, the caller gets null and a warning is logged.
    if (options.audioDevice)
        p.makeAudio = [](const AssetDb& assets) {
            std::string why;
            auto audio = SdlAudio::open(assets, &why);
            if (!audio) logWarn("no sound device, playing silently: " + why);
            return audio;
        };
    if (options.desktopNotifications)
        p.alsoNotify = [](const Notification& n) { DesktopHost::desktopNotify(n.title, n.message); };
    // The pointers set above are raw, so this shared ownership keeps their objects alive as long
    // as the Platform or a copy of it exists. The clock is not among them and has to be kept alive
    // by the caller.
    p.owner = parts;
    return p;
}

// options is taken by value, so the folder filled in by openDesktopPlatform stays in this copy,
// which may be moved into the Game only after that call. If start fails, the Game is destroyed on
// return and the caller gets null.
std::unique_ptr<Game> startDesktopGame(GameOptions options, ManualClock& clock, std::string* error,
                                       GameServices* services) {
    auto platform = openDesktopPlatform(options, clock, error, services);
    if (!platform) return nullptr;
    auto game = std::make_unique<Game>(std::move(options), std::move(*platform));
    if (!game->start(error)) return nullptr;
    return game;
}

} // namespace qm
