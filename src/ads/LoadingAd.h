#pragma once
#include "engine/Component.h"

namespace qm {

// The bar of a waiting prompt: each time the prompt shows, it fills over 15 seconds with its
// percentage beside it, then hides the prompt, so a prompt whose ad never answers does not stay.
// It runs on real time, as the ads do, so a paused game's prompt still closes.
class LoadingAd : public Component {
public:
    static constexpr float kSeconds = 15.0f;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void onEnable() override { Start1(); }
    void update(float dt) override;

    // Starts the bar again from empty.
    void Start1();

    Node* loading = nullptr;     // the fill sprite
    Node* PERCENTAGE = nullptr;  // its label
    float startTime = kSeconds;
    float fillamount = 0;

private:
    float elapsed_ = 0;
    bool running_ = false;
};

} // namespace qm
