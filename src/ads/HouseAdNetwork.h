#pragma once
#include <string>

#include "ads/AdNetwork.h"
#include "engine/Component.h"

namespace qm {

// A house ad network drawn in the game: a banner strip, an interstitial card whose close button
// comes after a short wait, and a rewarded "video", a countdown card that reports the reward
// only when it has run to its end (closed early it reports nothing). Each can be told to load,
// fail, be slow or be unreachable (it then fails after its time-out).
class HouseAdNetwork : public Component, public AdNetwork {
public:
    enum class Mode { Load, Fail, Slow, Off };
    static constexpr float kAnswerSeconds = 0.5f;
    static constexpr float kSlowSeconds = 8.0f;
    static constexpr float kTimeoutSeconds = 10.0f;
    static constexpr float kCloseAfterSeconds = 2.0f;
    static constexpr float kVideoSeconds = 5.0f;

    static bool parseMode(const std::string& text, Mode* mode);

    void setup(int id, Mode mode) { id_ = id, mode_ = mode; }
    void setMode(Mode mode) { mode_ = mode; }

    int id() const override { return id_; }
    void setEvents(AdNetworkEvents* events) override { events_ = events; }
    void configure() override;
    bool ready() const override { return ready_; }
    void request(AdKind kind) override;
    bool loaded(AdKind kind) const override { return kind == AdKind::Rewarded ? videoLoaded_ : interLoaded_; }
    bool show(AdKind kind) override;
    void showBanner(bool top) override;
    void hideBanners() override;
    bool bannerShown() const override { return bannerShown_; }

    // The card on screen: an interstitial or a rewarded video.
    bool cardShown() const { return cardTime_ >= 0; }
    bool cardIsVideo() const { return cardIsVideo_; }

    void ops(Ops& o) override;
    void update(float dt) override;

private:
    void answer();
    void closeCard();
    Node* part(const std::string& name);

    int id_ = 0;
    Mode mode_ = Mode::Load;
    AdNetworkEvents* events_ = nullptr;
    bool ready_ = false;
    float readyLeft_ = -1;
    AdKind pendingKind_ = AdKind::Interstitial;
    float answerLeft_ = -1;  // < 0: no request out
    bool interLoaded_ = false, videoLoaded_ = false;
    bool cardIsVideo_ = false;
    bool bannerShown_ = false;
    float cardTime_ = -1;  // seconds the card has shown; < 0: no card
};

} // namespace qm
