/*
 * Plays the game services from maps in memory. A request takes effect and fixes its result at the
 * moment of the call; where there is a callback, only that waits in a queue until pump() has run
 * often enough. Sign-in, connection and the scripted failure therefore count as they stood when
 * the request was made, not when its answer arrives.
 */
#include "platform/fake/ScriptedGameServices.h"

#include <algorithm>

namespace qm {

ScriptedGameServices::ScriptedGameServices(std::vector<AchievementDefinition> definitions)
    : defs_(std::move(definitions)) {}

void ScriptedGameServices::answer(std::function<void()> call) { later_.emplace_back(latency_, std::move(call)); }

void ScriptedGameServices::pump() {
    std::vector<std::function<void()>> due;
    for (auto it = later_.begin(); it != later_.end();) {
        // The count is tested before it is lowered: latency 0 is due at the first pump, latency 2
        // at the third.
        if (it->first-- <= 0) {
            due.push_back(std::move(it->second));
            it = later_.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks run only after the loop, since one may make a new request and so add to later_,
    // which would invalidate the iterator. Such a request waits for a later pump.
    for (auto& c : due) c();
}

void ScriptedGameServices::signIn() {
    ++signInRequests_;
    if (signInAccepts_) signedIn_ = true;
}

void ScriptedGameServices::checkConnection(std::function<void(bool)> done) {
    const bool up = online_;
    answer([done = std::move(done), up] { done(up); });
}

void ScriptedGameServices::loadAchievements(std::function<void(bool, std::vector<AchievementState>)> done) {
    if (!signedIn_ || !online_) {
        answer([done = std::move(done)] { done(false, {}); });
        return;
    }
    std::vector<AchievementState> list;
    for (const auto& d : defs_) list.push_back(achievementStateOf(d, steps(d.id)));
    answer([done = std::move(done), list = std::move(list)]() mutable { done(true, std::move(list)); });
}

bool ScriptedGameServices::knows(const std::string& id) const {
    return std::any_of(defs_.begin(), defs_.end(), [&](const auto& d) { return d.id == id; });
}

int64_t ScriptedGameServices::steps(const std::string& id) const {
    if (!knows(id)) return -1;
    auto it = steps_.find(id);
    return it == steps_.end() ? 0 : it->second;
}

bool ScriptedGameServices::incrementAchievement(const std::string& id, int32_t steps) {
    if (!signedIn_ || steps <= 0) return false;
    auto def = std::find_if(defs_.begin(), defs_.end(), [&](const auto& d) { return d.id == id; });
    if (def == defs_.end()) return false;
    // Steps stop at the total: 8 of 10 plus 5 gives 10. A call on a full achievement still
    // succeeds and counts as an increment.
    steps_[id] = std::min<int64_t>(steps_[id] + steps, def->totalSteps);
    ++increments_;
    return true;
}

bool ScriptedGameServices::submitScore(const std::string& board, int64_t score) {
    if (!signedIn_) return false;
    // emplace() leaves an existing entry alone, so a lower score never replaces the best one.
    auto [it, fresh] = best_.emplace(board, score);
    if (!fresh) it->second = std::max(it->second, score);
    return true;
}

std::vector<LeaderboardEntry> ScriptedGameServices::topScores(const std::string& board, int count) {
    auto it = best_.find(board);
    if (it == best_.end() || count < 1) return {};
    return {LeaderboardEntry{1, "You", it->second}};
}

// The request is only noted; false says that no screen was shown.
bool ScriptedGameServices::showOwnScreen(Screen screen) {
    screens_.push_back(screen);
    return false;
}

std::string ScriptedGameServices::snapshot(const std::string& name) const {
    auto it = snapshots_.find(name);
    return it == snapshots_.end() ? std::string() : it->second;
}

void ScriptedGameServices::openSnapshot(const std::string& name, std::function<void(SnapshotOpened)> done) {
    SnapshotOpened r;
    r.name = name;
    if (!signedIn_ || !online_ || fail_ == Fail::Open) {
        r.error = !signedIn_ ? "not signed in" : !online_ ? "offline" : "open failed as scripted";
    } else if (conflictArmed_) {
        // The armed conflict is used up by the first open that gets past the failure checks; a
        // failed open leaves it armed. Until resolveConflict() clears the name from conflicts_,
        // reading and committing it fail.
        conflictArmed_ = false;
        r.outcome = SnapshotOpened::Outcome::Conflict;
        r.conflictingText = conflict_;
        conflicts_[name] = conflict_;
    } else {
        r.outcome = SnapshotOpened::Outcome::Opened;
        // Opening an unknown name creates it empty, while an existing text stays as it is.
        snapshots_.emplace(name, std::string());
    }
    answer([done = std::move(done), r = std::move(r)] { done(r); });
}

void ScriptedGameServices::readSnapshot(const std::string& name, std::function<void(bool, std::string)> done) {
    bool ok = signedIn_ && online_ && fail_ != Fail::Read && !conflicts_.count(name) && snapshots_.count(name);
    std::string text = ok ? snapshots_[name] : std::string();
    answer([done = std::move(done), ok, text = std::move(text)] { done(ok, text); });
}

void ScriptedGameServices::commitSnapshot(const std::string& name, const std::string& text,
                                          std::function<void(bool)> done) {
    bool ok = signedIn_ && online_ && fail_ != Fail::Commit && !conflicts_.count(name);
    // The text is stored at once, so snapshot() shows it before done has been called.
    if (ok) snapshots_[name] = text;
    answer([done = std::move(done), ok] { done(ok); });
}

void ScriptedGameServices::resolveConflict(const std::string& name, const std::string& keep,
                                           std::function<void(bool)> done) {
    // The erase comes first in the condition, so the conflict is dropped even when being signed
    // out or offline makes the answer false.
    bool ok = conflicts_.erase(name) > 0 && signedIn_ && online_;
    if (ok) snapshots_[name] = keep;
    answer([done = std::move(done), ok] { done(ok); });
}

} // namespace qm
