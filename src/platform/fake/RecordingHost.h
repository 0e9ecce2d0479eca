#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/HostActivity.h"

namespace qm {

class WallClock;

// A host for tests: records every call in order and answers from a script. Given a clock, it
// also keeps the notification schedule as a device would: answers the seconds left for an id
// that has no scripted answer and hands out due notifications (asking for them is not recorded).
class RecordingHost : public HostActivity {
public:
    explicit RecordingHost(const WallClock* clock = nullptr) : clock_(clock) {}

    struct Call {
        std::string op;
        std::vector<std::string> args;  // as text: numbers in decimal, flags "true"/"false"
        // "op(a,b,c)", for compact expectations.
        std::string text() const;
    };

    void setupNotification(const std::string& title, const std::string& message, int64_t delaySeconds, int32_t id,
                           bool f1, bool f2, bool f3, bool f4, bool f5, const std::string& extra) override;
    void cancleNotification(const std::string& title, const std::string& message, int64_t delaySeconds, int32_t id,
                            bool f1, bool f2, bool f3, bool f4, bool f5, const std::string& extra) override;
    std::string getCallBackOfNotification(int32_t id) override;
    std::vector<Notification> takeDue() override;
    bool isLogin() override;
    void onSignInButtonClicked() override;
    void getAllAcheievement() override;
    void CallUnlockIncrementalAchievements(const std::string& name, int32_t steps) override;
    void IntializeIntertital() override;
    void loadInterstital(bool alternate) override;
    void hideAds(bool hide) override;
    void setAdLayout(int position, int zero) override;
    void hideSplashView() override;
    std::string androidId() override;
    std::string packageName() override;
    std::string versionName() override;

    // Script. An id without a scripted answer answers from the schedule, else "0".
    void setCallback(int32_t id, std::string answer) { callbacks_[id] = std::move(answer); }
    void setLogin(bool signedIn) { login_ = signedIn; }
    void setIdentity(std::string androidId, std::string packageName, std::string versionName);

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> callTexts() const;
    int count(const std::string& op) const;
    // The last call of that operation, or null.
    const Call* last(const std::string& op) const;
    void clear() { calls_.clear(); }

private:
    void record(std::string op, std::vector<std::string> args = {});
    void recordNotification(const char* op, const std::string& title, const std::string& message,
                            int64_t delaySeconds, int32_t id, bool f1, bool f2, bool f3, bool f4, bool f5,
                            const std::string& extra);

    struct Scheduled {
        Notification n;
        bool handedOut = false;
    };
    const WallClock* clock_;
    std::map<int32_t, Scheduled> schedule_;
    std::vector<Call> calls_;
    std::map<int32_t, std::string> callbacks_;
    bool login_ = false;
    std::string androidId_ = "0123456789abcdef";
    std::string packageName_ = "com.quillmead.game";
    std::string versionName_ = "1.0";
};

} // namespace qm
