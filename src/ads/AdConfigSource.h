#pragma once
#include <optional>
#include <string>

namespace qm {

// Who is asking, as the configuration server is told. Empty texts where the platform cannot tell.
struct AdIdentity {
    std::string deviceId, appId, versionName, osVersion, model, appName, language, packageName, androidId;
};

// One answer of the ad-configuration server, by what was asked.
struct AdConfigReply {
    enum class Ask { TestText, Banner, Interstitial, Rewarded };
    Ask ask = Ask::Banner;
    bool ok = false;   // false: the request failed (no answer, an error status, a time-out)
    std::string text;  // the answer's body when ok
};

// Where the engine's configuration comes from. begin() starts the four requests (the test text
// and the three lists) without waiting; take() hands over each finished answer once, on the game
// loop. Requests never block the caller.
class AdConfigSource {
public:
    virtual ~AdConfigSource() = default;
    virtual void begin(const AdIdentity& identity) = 0;
    virtual std::optional<AdConfigReply> take() = 0;
};

// The configuration without a server: fixed answers, handed over at once, no traffic.
class FixedAdConfig : public AdConfigSource {
public:
    struct Answers {
        std::string testText, banner = "4#5", interstitial = "1#4#6~1", rewarded = "1#4#6";
    };
    FixedAdConfig() = default;
    explicit FixedAdConfig(Answers answers) : answers_(std::move(answers)) {}
    void begin(const AdIdentity&) override { next_ = 0; }
    std::optional<AdConfigReply> take() override;

private:
    Answers answers_;
    int next_ = 4;  // nothing until begin()
};

} // namespace qm
