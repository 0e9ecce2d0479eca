/*
 * Keeps the ad signals' handlers under increasing ids and calls them in the order they were added.
 * The list is only touched under the mutex.
 */
#include "ads/AdEvents.h"

#include <algorithm>

#include "engine/Log.h"

namespace qm {

const char* adEventName(AdEvent event) {
    switch (event) {
    case AdEvent::LoadingAd: return "OnLoadingAd";
    case AdEvent::AdLoaded: return "OnAdLoaded";
    case AdEvent::SorryPrompt: return "OnSorryPrompt";
    case AdEvent::InterLoadingAd: return "OnInterLoadingAd";
    case AdEvent::InterAdLoaded: return "OnInterAdLoaded";
    }
    return "?";
}

int AdEvents::add(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

void AdEvents::remove(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void AdEvents::raise(AdEvent event) {
    logInfo(std::string("ads: ") + adEventName(event));
    std::vector<std::pair<int, Handler>> now;
    {
        // The list is copied under the lock and called after it is released, since a handler that
        // adds or removes one would otherwise deadlock on this mutex.
        std::lock_guard lock(mutex_);
        now = handlers_;
    }
    for (auto& [id, h] : now) h(event);
}

} // namespace qm
