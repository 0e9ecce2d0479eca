#pragma once
#include "engine/Component.h"
#include "state/GameOutbound.h"

namespace qm {

// The five-star rating prompt ("rateUs_panel", on the farm and in the market alike). Four or
// five stars open the game's store page; one to three open the feedback form inside it
// (`rate_us_submit_prompt`, see rateUs_feedBack). It answers the door's `rating()` part while
// its scene is open.
class RateUsPrompt : public Component, public RatingOutbound {
public:
    Node* rate_us_submit_prompt = nullptr;
    // On the farm the prompt freezes the farm camera while open, and a store rating also hides
    // the adverts.
    bool onFarm = false;
    int starGiven = 0;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;

    void openRatingPrompt() override;
    void checkForRateUs() override;
    void rateUsStarsTap(Node* star);
    void rate_Yes_btn(Node* button);
    void rateNo();
    void rateFeedNo();
    // The feedback was sent: the form and the prompt go at once.
    void closeAfterFeedback();

private:
    bool formOpen() const;
    void releaseCamera();
};

} // namespace qm
