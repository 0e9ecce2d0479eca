#pragma once
#include "ads/AdEvents.h"
#include "engine/Component.h"

namespace qm {

class AdEngine;

// The ad engine's prompts: waiting for a rewarded video, no video to be had (the sorry prompt,
// closed by SorryOk), waiting for an interstitial (only with network access). It lives for the
// run; a copy that a scene brings again removes itself, so the first one stays.
class AdLoading : public Component {
public:
    static AdLoading* instance;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override { unsubscribe(); }
    void onDestroy() override;

    void SorryOk();
    bool loadingpromtenable = false;  // the rewarded waiting prompt is up

    Node* LoadingPrompt = nullptr;
    Node* SorryPrompt = nullptr;
    Node* InterLoadingPrompt = nullptr;

private:
    void on(AdEvent event);
    void unsubscribe();

    AdEngine* subscribed_ = nullptr;
    int handler_ = 0;
};

} // namespace qm
