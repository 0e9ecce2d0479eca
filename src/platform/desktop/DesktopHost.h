#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "platform/HostActivity.h"
#include "engine/HostAdsView.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qm {

class SqliteStore;

// The host on the desktop. The notification schedule is keyed by id, with due times on the wall
// clock: it survives restarts and the clock moving while the game is closed. It lives in the
// game's own state.db, through the store's connection, so a game operation's transaction keeps
// the timer it sets together with the payment (older data folders kept it in host.db; it is
// moved over once). Banner, splash and interstitial calls only record what the front end should
// draw.
class DesktopHost : public HostActivity, public HostAdsView {
public:
    static constexpr const char* kOldFileName = "host.db";
    static constexpr const char* kPackageName = "com.quillmead.game";
    static constexpr const char* kVersionName = "1.0";

    // Keeps the schedule in the store's file; a host.db left in dataDir by an older version has
    // its schedule and identity moved over once (then it is removed; a host.db that is not ours
    // is left alone with a warning). Null with a message on failure. The store and the clock must
    // outlive the host.
    static std::unique_ptr<DesktopHost> open(SqliteStore& store, const std::string& dataDir, const WallClock& clock,
                                             std::string* error);
    // The same on a store of its own: dataDir/state.db (tools and tests).
    static std::unique_ptr<DesktopHost> open(const std::string& dataDir, const WallClock& clock,
                                             std::string* error);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void setupNotification(const std::string& title, const std::string& message, int64_t delaySeconds, int32_t id,
                           bool f1, bool f2, bool f3, bool f4, bool f5, const std::string& extra) override;
    void cancleNotification(const std::string& title, const std::string& message, int64_t delaySeconds, int32_t id,
                            bool f1, bool f2, bool f3, bool f4, bool f5, const std::string& extra) override;
    // Seconds left rounded up, so a positive answer always means "not yet due" and the answer
    // reaches 0 exactly when the due time is reached; negative once past. Unknown id: "0".
    std::string getCallBackOfNotification(int32_t id) override;

    // A local player is always signed in.
    bool isLogin() override { return true; }
    void onSignInButtonClicked() override { ++signInRequests_; }
    void getAllAcheievement() override { ++achievementListRequests_; }
    void CallUnlockIncrementalAchievements(const std::string& name, int32_t steps) override;

    void IntializeIntertital() override { interstitialInitialized_ = true; }
    void loadInterstital(bool alternate) override;
    void hideAds(bool hide) override { bannerHidden_ = hide; }
    void setAdLayout(int position, int /*zero*/) override { bannerPosition_ = position; }
    void hideSplashView() override { splashHidden_ = true; }

    // A random id made once per data folder and kept beside the schedule.
    std::string androidId() override { return androidId_; }
    std::string packageName() override { return kPackageName; }
    std::string versionName() override { return kVersionName; }

    // Each is handed out once; the mark is stored, so a restart does not repeat it.
    std::vector<Notification> takeDue() override;

    // What the front end draws.
    bool splashHidden() const { return splashHidden_; }
    bool bannerHidden() const { return bannerHidden_; }
    int bannerPosition() const { return bannerPosition_; }  // 1 top, 0 bottom
    bool interstitialInitialized() const { return interstitialInitialized_; }
    bool interstitialShowing() const { return interstitialShowing_; }
    void closeInterstitial() { interstitialShowing_ = false; }
    int interstitialCount() const { return interstitialCount_; }
    bool lastInterstitialAlternate() const { return lastAlternate_; }
    // HostAdsView: the renderer draws them, the game's input gate closes the interstitial.
    bool hostBannerShown() const override { return !bannerHidden_; }
    bool hostBannerTop() const override { return bannerPosition_ == 1; }
    bool hostInterstitialShown() const override { return interstitialShowing_; }
    void closeHostInterstitial() override { interstitialShowing_ = false; }
    int signInRequests() const { return signInRequests_; }
    int achievementListRequests() const { return achievementListRequests_; }
    int64_t achievementSteps(const std::string& name) const;

    // A desktop notification through notify-send, when it is on PATH. Runs it directly with an
    // argument vector (never through a shell) and does not wait for it; false when it is not
    // found or could not be started.
    static bool desktopNotify(const std::string& title, const std::string& message);
    // Full path of an executable found on PATH, or empty.
    static std::string findOnPath(const std::string& program);

private:
    DesktopHost(SqliteStore& store, const WallClock& clock);
    bool prepare(std::string* error);
    bool loadIdentity(std::string* error);
    void moveOldSchedule(const std::string& dataDir);

    std::unique_ptr<SqliteStore> ownStore_;
    SqliteStore& store_;
    sqlite3* db_;
    std::string path_;
    const WallClock& clock_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* dueOf_ = nullptr;
    sqlite3_stmt* pending_ = nullptr;
    sqlite3_stmt* markShown_ = nullptr;
    sqlite3_stmt* nextDue_ = nullptr;
    int64_t earliest_ = 0;        // earliest due time not yet handed out; valid while earliestKnown_
    bool earliestKnown_ = false;  // only this host writes the schedule, so the cache stays true
    sqlite3_stmt* getMeta_ = nullptr;
    sqlite3_stmt* putMeta_ = nullptr;
    std::string androidId_;

    bool splashHidden_ = false;
    bool bannerHidden_ = true;  // no banner until the game asks for one
    int bannerPosition_ = 0;
    bool interstitialInitialized_ = false;
    bool interstitialShowing_ = false;
    int interstitialCount_ = 0;
    bool lastAlternate_ = false;
    int signInRequests_ = 0;
    int achievementListRequests_ = 0;
    std::map<std::string, int64_t> achievementSteps_;
};

} // namespace qm
