#pragma once
#include "ads/AdAnswer.h"

namespace qm {

// What a network reports back, on the game loop, some time after a request.
class AdNetworkEvents {
public:
    virtual ~AdNetworkEvents() = default;
    virtual void adLoaded(int network, AdKind kind) = 0;
    virtual void adFailed(int network, AdKind kind) = 0;
    // A rewarded ad was watched to its end.
    virtual void rewardEarned(int network) = 0;
    // A network that needs setting up before its banner can show is ready.
    virtual void networkReady(int network) = 0;
};

// One ad network as the mediation engine walks it. Requests answer later through the events;
// a network that cannot be reached answers with a failure after its time-out.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual int id() const = 0;
    virtual void setEvents(AdNetworkEvents* events) = 0;
    // Set up once before its first use; ready() turns true when it reports networkReady.
    virtual void configure() = 0;
    virtual bool ready() const = 0;
    virtual void request(AdKind kind) = 0;
    virtual bool loaded(AdKind kind) const = 0;
    // Shows the loaded ad of that kind; false when none is loaded.
    virtual bool show(AdKind kind) = 0;
    virtual void showBanner(bool top) = 0;
    virtual void hideBanners() = 0;
    virtual bool bannerShown() const = 0;
};

} // namespace qm
