/*
 * Turns the ad engine's signals into prompts on screen. The first instance claims the static
 * pointer in awake and outlives scene changes; onEnable subscribes it to the live engine, and on()
 * opens or closes the prompt for each signal. Disabling or destroying it drops the subscription.
 */
#include "ads/AdLoading.h"

#include "ads/AdEngine.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "shell/Prompts.h"

namespace qm {

AdLoading* AdLoading::instance = nullptr;

void AdLoading::describe(Fields& f) {
    f.node("LoadingPrompt", LoadingPrompt);
    f.node("SorryPrompt", SorryPrompt);
    f.node("InterLoadingPrompt", InterLoadingPrompt);
}

void AdLoading::ops(Ops& o) {
    o.add("SorryOk", [this](Node*) { SorryOk(); });
}

void AdLoading::awake() {
    if (instance && instance != this) {
        logInfo("ads: a second AdLoading (" + node()->path() + ") goes; the first stays");
        enabled = false;
        engine().destroy(node());
        return;
    }
    instance = this;
    engine().dontDestroyOnLoad(node());
}

void AdLoading::onEnable() {
    if (instance != this) return;
    // Dropping an earlier subscription first keeps a single handler; otherwise a signal would be
    // handled twice and the older id would be lost.
    unsubscribe();
    if (!AdEngine::instance) {
        // Nothing retries later, so an engine made after this point is only picked up at the next
        // enable.
        logWarn("ads: no ad engine; the waiting prompts stay closed");
        return;
    }
    subscribed_ = AdEngine::instance;
    handler_ = subscribed_->events().add([this](AdEvent e) { on(e); });
}

void AdLoading::unsubscribe() {
    // An engine that has gone took its handlers with it.
    if (subscribed_ && subscribed_ == AdEngine::instance) subscribed_->events().remove(handler_);
    subscribed_ = nullptr;
}

void AdLoading::onDestroy() {
    unsubscribe();
    // Only the owner clears the pointer, so a destroyed copy does not unseat the first instance.
    if (instance == this) instance = nullptr;
}

void AdLoading::on(AdEvent event) {
    switch (event) {
    case AdEvent::LoadingAd:
        loadingpromtenable = true;
        if (LoadingPrompt) LoadingPrompt->setActive(true);
        return;
    case AdEvent::AdLoaded:
        loadingpromtenable = false;
        if (LoadingPrompt) LoadingPrompt->setActive(false);
        return;
    case AdEvent::SorryPrompt:
        openPrompt(*this, SorryPrompt);
        return;
    case AdEvent::InterLoadingAd:
        if (InterLoadingPrompt && subscribed_ && subscribed_->online()) InterLoadingPrompt->setActive(true);
        return;
    case AdEvent::InterAdLoaded:
        if (InterLoadingPrompt) InterLoadingPrompt->setActive(false);
        return;
    }
}

void AdLoading::SorryOk() { closePrompt(*this, SorryPrompt); }

} // namespace qm
