/*
 * Turns each host call into an operation name with text arguments, then answers from scripted
 * values. Notifications are the exception: with a clock they also enter a schedule keyed by id,
 * which setting up fills, cancelling empties, and both the seconds-left query and the hand-out of
 * due ones read. Queries are logged just like commands, so they count in the expectations a test
 * makes.
 */
#include "platform/fake/RecordingHost.h"

#include <algorithm>

#include "engine/Clock.h"

namespace qm {

namespace {
std::string flag(bool b) { return b ? "true" : "false"; }
} // namespace

// Arguments are joined as they are, without quotes or spaces: setAdLayout(1, 0) gives
// "setAdLayout(1,0)", and a call without arguments gives "isLogin()".
std::string RecordingHost::Call::text() const {
    std::string out = op + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ",";
        out += args[i];
    }
    return out + ")";
}

void RecordingHost::record(std::string op, std::vector<std::string> args) {
    calls_.push_back({std::move(op), std::move(args)});
}

// Fixes the argument order for both notification calls: title 0, message 1, delay 2, id 3, the
// flags 4 to 8, extra 9. Tests that index into args depend on it.
void RecordingHost::recordNotification(const char* op, const std::string& title, const std::string& message,
                                       int64_t delaySeconds, int32_t id, bool f1, bool f2, bool f3, bool f4,
                                       bool f5, const std::string& extra) {
    record(op, {title, message, std::to_string(delaySeconds), std::to_string(id), flag(f1), flag(f2), flag(f3),
                flag(f4), flag(f5), extra});
}

void RecordingHost::setupNotification(const std::string& title, const std::string& message, int64_t delaySeconds,
                                      int32_t id, bool f1, bool f2, bool f3, bool f4, bool f5,
                                      const std::string& extra) {
    recordNotification("setupNotification", title, message, delaySeconds, id, f1, f2, f3, f4, f5, extra);
    // Setting up an id again replaces its entry, with handedOut back at false, so the same id can
    // come due once more.
    if (clock_) schedule_[id] = {{id, title, message, dueTicksAfter(clock_->nowTicks(), delaySeconds, id)}};
}

void RecordingHost::cancleNotification(const std::string& title, const std::string& message, int64_t delaySeconds,
                                       int32_t id, bool f1, bool f2, bool f3, bool f4, bool f5,
                                       const std::string& extra) {
    recordNotification("cancleNotification", title, message, delaySeconds, id, f1, f2, f3, f4, f5, extra);
    // Only the id selects what is cancelled; the other arguments are just recorded.
    schedule_.erase(id);
}

std::string RecordingHost::getCallBackOfNotification(int32_t id) {
    record("getCallBackOfNotification", {std::to_string(id)});
    // A scripted answer wins even when the id is also in the schedule.
    if (auto it = callbacks_.find(id); it != callbacks_.end()) return it->second;
    auto due = schedule_.find(id);
    if (due == schedule_.end() || !clock_) return "0";
    return std::to_string(secondsUntilDue(due->second.n.dueTicks, clock_->nowTicks()));
}

std::vector<Notification> RecordingHost::takeDue() {
    std::vector<Notification> out;
    if (!clock_) return out;
    int64_t now = clock_->nowTicks();
    for (auto& [id, s] : schedule_)
        if (!s.handedOut && s.n.dueTicks <= now) {
            // The entry is marked rather than erased: it is not handed out twice, yet
            // getCallBackOfNotification() can still answer from it.
            s.handedOut = true;
            out.push_back(s.n);
        }
    // The map yields entries by id, and the stable sort keeps that order for equal times: ids 3
    // and 7 due at 100 and id 9 due at 50 come out as 9, 3, 7.
    std::stable_sort(out.begin(), out.end(),
                     [](const Notification& a, const Notification& b) { return a.dueTicks < b.dueTicks; });
    return out;
}

bool RecordingHost::isLogin() {
    record("isLogin");
    return login_;
}

void RecordingHost::onSignInButtonClicked() { record("onSignInButtonClicked"); }
void RecordingHost::getAllAcheievement() { record("getAllAcheievement"); }

void RecordingHost::CallUnlockIncrementalAchievements(const std::string& name, int32_t steps) {
    record("CallUnlockIncrementalAchievements", {name, std::to_string(steps)});
}

void RecordingHost::IntializeIntertital() { record("IntializeIntertital"); }
void RecordingHost::loadInterstital(bool alternate) { record("loadInterstital", {flag(alternate)}); }
void RecordingHost::hideAds(bool hide) { record("hideAds", {flag(hide)}); }

void RecordingHost::setAdLayout(int position, int zero) {
    record("setAdLayout", {std::to_string(position), std::to_string(zero)});
}

void RecordingHost::hideSplashView() { record("hideSplashView"); }

std::string RecordingHost::androidId() {
    record("androidId");
    return androidId_;
}

std::string RecordingHost::packageName() {
    record("packageName");
    return packageName_;
}

std::string RecordingHost::versionName() {
    record("versionName");
    return versionName_;
}

void RecordingHost::setIdentity(std::string androidId, std::string packageName, std::string versionName) {
    androidId_ = std::move(androidId);
    packageName_ = std::move(packageName);
    versionName_ = std::move(versionName);
}

std::vector<std::string> RecordingHost::callTexts() const {
    std::vector<std::string> out;
    for (auto& c : calls_) out.push_back(c.text());
    return out;
}

int RecordingHost::count(const std::string& op) const {
    int n = 0;
    for (auto& c : calls_) n += c.op == op;
    return n;
}

// The pointer leads into the call log, so use it before the next recorded call or clear(), either
// of which can invalidate it.
const RecordingHost::Call* RecordingHost::last(const std::string& op) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->op == op) return &*it;
    return nullptr;
}

} // namespace qm
