/*
 * Runs named timers and coroutine sequences against a clock it only reads. fireTimers() and
 * runSequences() step whatever is due; a new sequence runs at once to its first wait, and drive()
 * resumes it when that wait is over. Cancelling and stopping only clear an alive flag, and
 * collect() frees the entries later, so the loops can go by index while callbacks add or stop
 * entries. collect() and clear() therefore have to be called outside those loops.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Log.h"

namespace qm {

namespace {
// Slack for clocks summed from many small steps: a time that rounding leaves a hair short of its
// due time still counts as reached.
constexpr double kEps = 1e-9;
constexpr double kDefaultPeriod = 1.0 / 60.0;
} // namespace

Scheduler::~Scheduler() { clear(); }

// Destroys live sequences too, and a coroutine may only be destroyed while suspended, so this must
// not be called from inside a running one.
void Scheduler::clear() {
    for (auto& s : seqs_)
        if (s.h) s.h.destroy();
    seqs_.clear();
    timers_.clear();
}

// Timers

void Scheduler::addTimer(Component* owner, const std::string& name, std::function<void()> fn, double delay, double period,
                      bool repeating) {
    // With a period of 0 the due time would never move on.
    if (repeating && period <= 0) period = kDefaultPeriod;
    timers_.push_back(Timer{owner, name, std::move(fn), now_.game + std::max(0.0, delay), period, repeating, true});
}

// A null name matches all of the owner's timers. The entries stay in place until collect(),
// because this may be called from a timer's own callback.
void Scheduler::cancelTimers(Component* owner, const std::string* name) {
    for (auto& t : timers_)
        if (t.owner == owner && (!name || t.name == *name)) t.alive = false;
}

bool Scheduler::hasTimer(const Component* owner, const std::string* name) const {
    for (auto& t : timers_)
        if (t.alive && t.owner == owner && (!name || t.name == *name)) return true;
    return false;
}

// Sequences

void Scheduler::startSequence(Component* owner, const std::string& name, Task task) {
    if (!task.valid()) return;
    // Returning here leaves the coroutine with `task`, whose destructor frees it unstarted.
    if (!owner->isActiveAndEnabled()) {
        logWarn("sequence " + name + " not started: " + owner->typeName() + " is inactive");
        return;
    }
    Task::Handle h = task.release();
    seqs_.push_back(Seq{owner, name, h, true});
    resumeOnce(h);
    // The body may have started other sequences and moved seqs_ in memory, so the entry is looked
    // up again by its handle.
    if (h.done())
        for (auto& s : seqs_)
            if (s.h == h) s.alive = false;
}

void Scheduler::stopSequences(Component* owner, const std::string* name) {
    for (auto& s : seqs_)
        if (s.owner == owner && (!name || s.name == *name)) s.alive = false;
}

bool Scheduler::hasSequence(const Component* owner, const std::string& name) const {
    for (auto& s : seqs_)
        if (s.alive && s.owner == owner && s.name == name && s.h && !s.h.done()) return true;
    return false;
}

void Scheduler::resumeOnce(Task::Handle h) {
    h.promise().started = true;
    h.resume();
    arm(h);
}

// Follows a resume: starts a child just awaited, or stamps a new wait with its due time. A child
// that ends without waiting lets its parent go on in the same call, through resumeOnce() and back
// here.
void Scheduler::arm(Task::Handle h) {
    if (h.done()) return;
    auto& p = h.promise();
    if (p.child) {
        if (!p.child.promise().started) resumeOnce(p.child);
        if (p.child.done()) {
            p.child = {};
            resumeOnce(h);
        }
        return;
    }
    if (p.wait.armed) return;
    p.wait.armed = true;
    p.wait.frame = now_.frame;
    if (p.wait.kind == WaitRequest::GameSeconds) p.wait.due = now_.game + p.wait.seconds;
    if (p.wait.kind == WaitRequest::RealSeconds) p.wait.due = now_.real + p.wait.seconds;
}

// Only the innermost child's wait is tested. When that child ends, its parent resumes in the same
// call, so nesting costs no extra frame.
void Scheduler::drive(Task::Handle h) {
    auto& p = h.promise();
    if (p.child) {
        drive(p.child);
        if (p.child.done()) {
            p.child = {};
            resumeOnce(h);
        }
        return;
    }
    bool ready = false;
    switch (p.wait.kind) {
    case WaitRequest::None: ready = true; break;
    case WaitRequest::Frame: ready = now_.frame > p.wait.frame; break;
    // The speed test matters for wait(0), which is due at once but must still hold while the game
    // is stopped.
    case WaitRequest::GameSeconds: ready = now_.timeScale > 0 && now_.game + kEps >= p.wait.due; break;
    case WaitRequest::RealSeconds: ready = now_.real + kEps >= p.wait.due; break;
    }
    if (!ready) return;
    p.wait = {};
    resumeOnce(h);
}

void Scheduler::runSequences() {
    // Sequences started during this loop have already run their first step, so they wait for the
    // next call.
    size_t n = seqs_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!seqs_[i].alive) continue;
        Task::Handle h = seqs_[i].h;
        if (!h || h.done()) {
            seqs_[i].alive = false;
            continue;
        }
        drive(h);
        if (h.done()) seqs_[i].alive = false;
    }
}

void Scheduler::fireTimers() {
    size_t tn = timers_.size();
    for (size_t i = 0; i < tn; ++i) {
        if (!timers_[i].alive || now_.timeScale <= 0 || now_.game + kEps < timers_[i].due) continue;
        // Rescheduled before the callback, from the old due time, and fired at most once per call.
        // Due at 1.0 with period 0.5 and called at 2.2, it fires, becomes due at 1.5 and fires
        // again on the next call.
        if (timers_[i].repeating) timers_[i].due += timers_[i].period;
        else timers_[i].alive = false;
        Component* owner = timers_[i].owner;
        std::string name = timers_[i].name;
        // Name and function are copied because the callback may add timers and reallocate timers_.
        auto fn = timers_[i].fn;
        if (owner->destroyed_) continue;
        if (fn) fn();
        else if (!owner->callOp(name)) logWarn("invoke of a missing operation: " + owner->typeName() + "." + name);
    }

}

void Scheduler::collect() {
    for (auto& s : seqs_)
        if (!s.alive && s.h) {
            s.h.destroy();
            s.h = {};
        }
    seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](const Seq& s) { return !s.h; }), seqs_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.alive; }), timers_.end());
}

} // namespace qm
