#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace qm {

// What a suspended sequence waits for.
struct WaitRequest {
    enum Kind { None, GameSeconds, RealSeconds, Frame } kind = None;
    double seconds = 0;
    bool armed = false;  // the driver has turned `seconds` into a due time
    double due = 0;
    unsigned long long frame = 0;
};

// A timed sequence: a C++20 coroutine driven by the engine's tick.
//   co_await wait(2);           game time, stopped by game speed 0
//   co_await waitRealtime(0.5); real time
//   co_await nextFrame();
//   co_await otherTask();       runs a child sequence to its end
class Task {
public:
    struct promise_type {
        WaitRequest wait;
        std::coroutine_handle<promise_type> child;
        bool started = false;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a Task makes it the awaiting sequence's child; the driver runs it first.
    bool await_ready() const noexcept { return done(); }
    void await_suspend(Handle parent) noexcept {
        parent.promise().child = h_;
        parent.promise().wait = {};
    }
    void await_resume() noexcept {}

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait(double seconds) { return {{WaitRequest::GameSeconds, seconds}}; }
inline WaitAwaiter waitRealtime(double seconds) { return {{WaitRequest::RealSeconds, seconds}}; }
inline WaitAwaiter nextFrame() { return {{WaitRequest::Frame, 0}}; }

} // namespace qm
