#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// A scheduled notification, as the host keeps it; due times are on the wall clock.
struct Notification {
    int32_t id = 0;
    std::string title;
    std::string message;
    int64_t dueTicks = 0;
};

// The due time of a notification asked for `delaySeconds` from now. Delays beyond a century
// either way are clamped, with a warning naming the id, so the sum cannot overflow.
int64_t dueTicksAfter(int64_t nowTicks, int64_t delaySeconds, int32_t id);
// Whole seconds from now to the due time, rounded up, so a positive answer always means "not
// yet due" and the answer reaches 0 exactly at the due time; negative once past; kept in 32 bits.
int64_t secondsUntilDue(int64_t dueTicks, int64_t nowTicks);

// The host activity the game runs beside: local notifications, sign-in and achievements of the
// platform's game service, the host's own banner and interstitial, the splash screen, and the
// device identity. Operation names are the host's own, spelling included, so calls can be matched
// one to one with the Android side. Every call is synchronous on the game loop.
class HostActivity {
public:
    virtual ~HostActivity() = default;

    // Shows a notification with this title and message after delaySeconds; the id keys it, so a
    // new call with the same id replaces it. The due time outlives the game's process.
    virtual void setupNotification(const std::string& title, const std::string& message, int64_t delaySeconds,
                                   int32_t id, bool f1, bool f2, bool f3, bool f4, bool f5,
                                   const std::string& extra) = 0;
    // Drops the pending notification with that id (called with the same ten arguments).
    virtual void cancleNotification(const std::string& title, const std::string& message, int64_t delaySeconds,
                                    int32_t id, bool f1, bool f2, bool f3, bool f4, bool f5,
                                    const std::string& extra) = 0;
    // Whole seconds until the id is due, as decimal text; zero or less means finished.
    virtual std::string getCallBackOfNotification(int32_t id) = 0;
    // Notifications that have come due and were not handed out before, earliest first; the
    // game loop asks every tick and shows each one once.
    virtual std::vector<Notification> takeDue() = 0;

    virtual bool isLogin() = 0;
    virtual void onSignInButtonClicked() = 0;
    virtual void getAllAcheievement() = 0;
    virtual void CallUnlockIncrementalAchievements(const std::string& name, int32_t steps) = 0;

    virtual void IntializeIntertital() = 0;
    virtual void loadInterstital(bool alternate) = 0;
    virtual void hideAds(bool hide) = 0;
    // position: 1 top, 0 bottom; the second argument is always 0.
    virtual void setAdLayout(int position, int zero) = 0;
    virtual void hideSplashView() = 0;

    // Identity; empty texts when the host cannot tell.
    virtual std::string androidId() = 0;
    virtual std::string packageName() = 0;
    virtual std::string versionName() = 0;
};

} // namespace qm
