#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qm {

class KeyValueStore;

// One farm customer ("customerFarm" + number): walks in along the road on its own host
// notification, waits at the farm with a request, and is served (coins for the farm store's
// units, or gems for the units missing) or sent away, then walks back. Its status and request
// are stored, so a restart puts it where the time left says.
class farmCustomerhandling : public Component {
public:
    enum Status { Away = 0, Coming = 1, Waiting = 2, Leaving = 3 };

    int custNo = 1;
    std::string custName;
    bool isMale = true;
    std::string description;  // the notification's message
    int notificationId = 0;
    std::vector<Node*> movingPoint;  // first away from the farm, last at the farm
    float speed = 1;
    float reachingTime = 300;  // seconds the host takes to say the customer has come
    std::string customerImg;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void start() override;
    void update(float dt) override;

    Status status() const;
    int requestedItem() const { return requestingItem_; }
    bool walking() const { return walking_; }

    // The stored half of sending: the request and the walk, in the caller's operation.
    void sendWrites(KeyValueStore& store, int itemNo);
    // After the send was saved: the notification and the walk.
    void startGoingToFarm();
    void checkForCoimingCustomer();

    void onCustomerTap();  // a tap on the waiting customer opens its prompt
    void sure_btn();
    void sorry_btn();
    // The farm tutorial shows the first customer waiting at once, asking for a random unlocked item.
    void showCustomerTut();

private:
    int requestingItem_ = 0;
    bool walking_ = false;

    KeyValueStore* store() const;
    Vec3 pathPoint(bool atFarm) const;
    void setStatus(KeyValueStore& s, Status st);
    void standAt(bool atFarm, bool tappable, const char* clip);
    void face(Status st);
    void setTappable(bool on);
    void showBubble();
    bool promptShowsMe() const;
    bool stillWaitingFor(int itemNo);
    void leaveWrites(KeyValueStore& s);
    void servedWrites(KeyValueStore& s, int paid);
    void walkAway();
    void closeMyPrompt(double unfreezeAfter);
    void afterServed();
};

} // namespace qm
