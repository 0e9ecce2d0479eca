/*
 * Runs the three scene bots from one step per tick and rebuilds them when the engine changes.
 * Full-screen ads are closed first, and such a step does nothing else.
 */
#include "app/Autopilot.h"

#include "app/CounterStoreAutopilot.h"
#include "app/FarmAutopilot.h"
#include "app/GameAds.h"
#include "app/MarketAutopilot.h"
#include "app/TapInput.h"

namespace qm {

Autopilot::Autopilot() = default;
Autopilot::~Autopilot() = default;

void Autopilot::setGoesOn(bool goesOn) {
    // Remembered as well as passed on, since bots made later need it; the store bot has no such
    // switch and is held back in step().
    goesOn_ = goesOn;
    if (market_) market_->setGoesOn(goesOn);
    if (farm_) farm_->setGoesOn(goesOn);
}

void Autopilot::forget() {
    // Without this, a new engine at the old one's address would look unchanged and keep the old
    // bots.
    engine_ = nullptr;
    farm_.reset();
    store_.reset();
    market_.reset();
}

void Autopilot::step(Engine& engine) {
    if (engine_ != &engine) {
        engine_ = &engine;
        farm_ = std::make_unique<FarmAutopilot>(engine);
        store_ = std::make_unique<CounterStoreAutopilot>(engine);
        market_ = std::make_unique<MarketAutopilot>(engine);
        setGoesOn(goesOn_);
    }
    // An interstitial covers every scene: the player closes it before anything else.
    if (Node* close = interstitialCloseButton(engine)) {
        tapNode(engine, close, nullptr);
        return;
    }
    if (tapHostInterstitialClose(engine)) return;
    market_->step();
    if (goesOn_) store_->step();
    farm_->step();
}

} // namespace qm
