#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "ads/AdConfigSource.h"

namespace qm {

// Where the ad configuration server is and how long it may take.
struct AdServer {
    std::string host;  // a host name or address, without a scheme
    int port = 0;      // 0: the scheme's own
    bool https = true; // plain http only to a host on this machine (the tests' local server)
    std::string appId; // posted as AppId; empty: the identity's
    long connectMs = 5000, totalMs = 10000;
};

// The ad configuration from its server, over libcurl: the test text's GET and the three form
// posts run together on a worker thread of their own, so the game loop never waits; take() hands
// each answer over on the game loop and logs why a request failed (an error status, a time-out, a
// refused connection all give ok = false). Destruction, or a new begin(), stops the requests
// still out; their answers are dropped.
class CurlAdConfig : public AdConfigSource {
public:
    static constexpr const char* kTestTextPath = "/android/jsads1.aspx";
    static constexpr const char* kBannerPath = "/sdk/banner.aspx";
    static constexpr const char* kInterstitialPath = "/sdk/inter.aspx";
    static constexpr const char* kRewardedPath = "/sdk/reward.aspx";

    explicit CurlAdConfig(AdServer server);
    ~CurlAdConfig() override;
    CurlAdConfig(const CurlAdConfig&) = delete;
    CurlAdConfig& operator=(const CurlAdConfig&) = delete;

    void begin(const AdIdentity& identity) override;
    std::optional<AdConfigReply> take() override;

    // "https://host:port", or empty with the reason when the server may not be asked.
    static std::string baseUrl(const AdServer& server, std::string* why);

private:
    struct Answer {
        AdConfigReply reply;
        std::string why;  // the failure, logged on the game loop
    };
    void stop();
    void run(AdIdentity identity, void* multi);

    AdServer server_;
    std::string base_;
    std::mutex mutex_;
    std::deque<Answer> answers_;
    std::atomic<bool> stopping_{false};
    void* multi_ = nullptr;  // the worker's curl multi handle, woken to stop
    std::thread worker_;
};

} // namespace qm
