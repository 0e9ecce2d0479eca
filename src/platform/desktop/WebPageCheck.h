#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace qm {

// Whether the network answers: fetches one configured page with libcurl on a thread of its own,
// so the game loop never waits. The answer (true for a 2xx or 3xx reply within the time-out) is
// handed to `deliver`, which must be safe to call from that thread.
class WebPageCheck {
public:
    WebPageCheck(std::string page, long timeoutSeconds) : page_(std::move(page)), timeout_(timeoutSeconds) {}
    ~WebPageCheck();  // waits for the checks still running (each is bounded by the time-out)
    WebPageCheck(const WebPageCheck&) = delete;
    WebPageCheck& operator=(const WebPageCheck&) = delete;

    void start(std::function<void(bool reachable, const std::string& why)> deliver);

    // The check itself, on the caller's thread.
    static bool fetch(const std::string& page, long timeoutSeconds, std::string* why);

private:
    std::string page_;
    long timeout_;
    std::mutex mutex_;
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Running> running_;
};

} // namespace qm
