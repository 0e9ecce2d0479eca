#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace qm {

// Callbacks that must run later on the game loop: queued by any thread, run by runAll() on the
// loop's thread. A callback queued while others run waits for the next runAll().
class DeferredCalls {
public:
    void post(std::function<void()> call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    void runAll() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now.swap(calls_);
        }
        for (auto& c : now) c();
    }
    bool empty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> calls_;
};

} // namespace qm
