/*
 * Fills a prompt's bar on the engine's fixed tick and hides its own node when the time is up.
 * Enabling the node calls Start1, so every showing begins from empty.
 */
#include "ads/LoadingAd.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Node.h"

namespace qm {

void LoadingAd::describe(Fields& f) {
    f.node("loading", loading);
    f.node("PERCENTAGE", PERCENTAGE);
}

void LoadingAd::ops(Ops& o) {
    o.add("Start1", [this](Node*) { Start1(); });
}

void LoadingAd::Start1() {
    startTime = kSeconds;
    elapsed_ = 0;
    fillamount = 0;
    running_ = true;
    if (loading) loading->setFill(0);
    if (PERCENTAGE) PERCENTAGE->setText("0%");
}

void LoadingAd::update(float) {
    if (!running_) return;
    // Checked before the time advances, so the full bar stays for one update before the node
    // hides.
    if (elapsed_ >= startTime) {
        running_ = false;
        node()->setActive(false);
        return;
    }
    // At 7.5 of 15 seconds the fill is 0.5 and the label reads 50%.
    elapsed_ += float(Engine::kTick);
    fillamount = std::min(1.f, elapsed_ / startTime);
    if (loading) loading->setFill(fillamount);
    // A long last frame may read past 100 before the prompt goes.
    if (PERCENTAGE) PERCENTAGE->setText(std::to_string(int(elapsed_ * 100 / startTime)) + "%");
}

} // namespace qm
