/*
 * Acts as an ad network without any outside service, drawing its ads as nodes under its own. A
 * request starts a countdown whose length depends on the mode; update() runs it down and answer()
 * then reports loaded or failed to the events object. A loaded ad waits until show() puts up the
 * card, and update() also times that card, its close button and the reward. Negative countdowns
 * and card times mean idle.
 */
#include "ads/HouseAdNetwork.h"

#include "engine/Engine.h"
#include "engine/HostAdsView.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

namespace {
const Color kBannerColor{0.16f, 0.45f, 0.78f, 0.96f};
const Color kCardColor{0.12f, 0.14f, 0.2f, 1.f};
constexpr float kBannerHeight = HostAdsView::kBannerHeight;  // the strip a phone's banner takes
constexpr float kScreenHalfHeight = 640;
} // namespace

bool HouseAdNetwork::parseMode(const std::string& text, Mode* mode) {
    if (text == "load") *mode = Mode::Load;
    else if (text == "fail") *mode = Mode::Fail;
    else if (text == "slow") *mode = Mode::Slow;
    else if (text == "off") *mode = Mode::Off;
    else return false;
    return true;
}

void HouseAdNetwork::configure() {
    // A network already ready or counting down is left alone. In Off mode the countdown stays at
    // -1, so it does not become ready, though a later call after a mode change can still start it.
    if (!ready_ && readyLeft_ < 0) readyLeft_ = mode_ == Mode::Off ? -1 : kAnswerSeconds;
}

void HouseAdNetwork::request(AdKind kind) {
    // There is room for one request: a new one replaces the pending kind and restarts the
    // countdown, so the earlier one gets no answer.
    pendingKind_ = kind;
    answerLeft_ = mode_ == Mode::Slow ? kSlowSeconds : mode_ == Mode::Off ? kTimeoutSeconds : kAnswerSeconds;
}

void HouseAdNetwork::answer() {
    // The mode is read when the answer falls due, so a change made while waiting decides the
    // result, though not the delay.
    bool ok = mode_ == Mode::Load || mode_ == Mode::Slow;
    // The flag is set before the report, so a listener that calls show() straight from adLoaded
    // finds the ad there.
    if (ok) (pendingKind_ == AdKind::Rewarded ? videoLoaded_ : interLoaded_) = true;
    if (!events_) return;
    if (ok) events_->adLoaded(id_, pendingKind_);
    else events_->adFailed(id_, pendingKind_);
}

void HouseAdNetwork::update(float) {
    // Ads run on real time: a paused game (speed 0) still sees its card count down and close.
    const float dt = float(Engine::kTick);
    if (readyLeft_ >= 0 && (readyLeft_ -= dt) <= 0) {
        // Back to idle before reporting, so the countdown reports once.
        readyLeft_ = -1;
        ready_ = true;
        if (events_) events_->networkReady(id_);
    }
    if (answerLeft_ >= 0 && (answerLeft_ -= dt) <= 0) {
        // Cleared before answer(), because the listener may make a new request at once; clearing
        // afterwards would wipe that request's countdown.
        answerLeft_ = -1;
        answer();
    }
    if (cardTime_ < 0) return;
    cardTime_ += dt;
    if (Node* close = part("card/close")) close->setActive(cardIsVideo_ || cardTime_ >= kCloseAfterSeconds);
    if (!cardIsVideo_) return;
    float left = kVideoSeconds - cardTime_;
    // Rounded up to whole seconds: 4.3 seconds left reads 5 and 0.3 reads 1.
    if (Node* count = part("card/count")) count->setText(left > 0 ? std::to_string(int(left) + 1) : "0");
    if (left <= 0) {
        // The card closes before the reward is reported, so the reward comes once and a card
        // opened by the listener is not closed again here.
        closeCard();
        if (events_) events_->rewardEarned(id_);
    }
}

Node* HouseAdNetwork::part(const std::string& name) { return node()->find(name); }

bool HouseAdNetwork::show(AdKind kind) {
    bool video = kind == AdKind::Rewarded;
    // Showing uses up the loaded ad, so each further show needs another successful request.
    if (!(video ? videoLoaded_ : interLoaded_)) return false;
    (video ? videoLoaded_ : interLoaded_) = false;
    Node* card = part("card");
    // The card is built on first use and then kept hidden between ads; the lines after this block
    // reset everything that differs from one ad to the next.
    if (!card) {
        card = engine().createNode("card", node());
        SpritePart bg;
        bg.shape = "round";
        bg.color = kCardColor;
        bg.size = {640, 900};
        bg.corner = 32;
        card->sprite = bg;  // blocks the game below while it shows
        Node* title = engine().createNode("title", card);
        title->transform.pos = {0, 200, 0};
        LabelPart l;
        l.color = {1, 1, 1, 1};
        l.size = 44;
        l.bold = true;
        l.width = 560;
        title->label = l;
        Node* count = engine().createNode("count", card);
        count->transform.pos = {0, -60, 0};
        l.size = 96;
        count->label = l;
        Node* close = engine().createNode("close", card);
        close->transform.pos = {260, 390, 0};
        SpritePart x;
        x.shape = "circle";
        x.color = {0.85f, 0.25f, 0.25f, 1};
        x.size = {76, 76};
        close->sprite = x;
        l.size = 40;
        close->label = l;
        close->setText("X");
        // The press comes back to this component through the closeAd operation registered in
        // ops().
        close->button = ButtonPart{node()->path(), "closeAd", true};
    }
    cardIsVideo_ = video;
    cardTime_ = 0;
    card->findChild("title")->setText("House ad " + std::to_string(id_) + (video ? ": a video" : ": an offer"));
    card->findChild("count")->setText(video ? std::to_string(int(kVideoSeconds)) : "");
    card->findChild("close")->setActive(video);
    card->setActive(true);
    logInfo("ads: house network " + std::to_string(id_) + " shows its " + adKindName(kind));
    return true;
}

void HouseAdNetwork::closeCard() {
    // A negative time stops update() before the reward step, which is why a video closed early
    // pays nothing.
    cardTime_ = -1;
    if (Node* card = part("card")) card->setActive(false);
}

void HouseAdNetwork::ops(Ops& o) {
    o.add("closeAd", [this](Node*) {
        if (cardIsVideo_ && cardTime_ >= 0) logInfo("ads: a video closed before its end earns nothing");
        closeCard();
    });
}

void HouseAdNetwork::showBanner(bool top) {
    Node* strip = part("banner");
    if (!strip) {
        strip = engine().createNode("banner", node());
        SpritePart bg;
        bg.shape = "rect";
        bg.color = kBannerColor;
        bg.size = {720, kBannerHeight};
        strip->sprite = bg;
        LabelPart l;
        l.color = {1, 1, 1, 1};
        l.size = 34;
        l.bold = true;
        strip->label = l;
        strip->setText("House ad " + std::to_string(id_) + ": grow more, sell more!");
    }
    // The strip's centre lies half its height inside the screen edge: a strip 100 high would sit
    // at 590 or -590.
    float y = kScreenHalfHeight - kBannerHeight / 2;
    strip->transform.pos = {0, top ? y : -y, 0};
    strip->setActive(true);
    bannerShown_ = true;
}

void HouseAdNetwork::hideBanners() {
    if (Node* strip = part("banner")) strip->setActive(false);
    bannerShown_ = false;
}

} // namespace qm
