/*
 * Takes a farm customer round a stored cycle: Away, Coming, Waiting, Leaving and back to Away. The
 * stored status decides what is shown and where update() walks, while requestingItem_ and walking_
 * are copies in memory that must follow it. A tap on a waiting customer fills the prompt panel and
 * aims its buttons at this node, and sure_btn() or sorry_btn() then ends the visit. Stored changes
 * of a sale or refusal come first, in one operation; the prompt closes and the walk begins only
 * once they are saved.
 */
#include "farm/farmCustomerhandling.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_GamePlayHandle.h"
#include "farm/Farm_UIHandling.h"
#include "farm/InstantBuyPrompt.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/Notifications.h"
#include "platform/StateHelpers.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/ItemStock.h"
#include "state/Operation.h"
#include "state/SavedState.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kPicture = "cust_img";
constexpr const char* kBubble = "bubble";  // the request over a waiting customer
constexpr double kUnfreezeAfterSale = 0.15, kUnfreezeAfterGems = 0.1;
constexpr float kGreetingDelay = 0.2f;

// An empty id leaves the old picture in place, so an item without a sprite never blanks the node.
void setSprite(Node* n, const std::string& id) {
    if (n && n->sprite && !id.empty()) n->sprite->id = id;
}
// Item numbers start at 1, so item 3 reads index 2. Any number outside the list gives the static
// empty string, which keeps the returned reference valid.
const std::string& itemSprite(int itemNo) {
    static const std::string none;
    const auto* list = Farm_UIHandling::FUM ? &Farm_UIHandling::FUM->countersItem : nullptr;
    return list && itemNo >= 1 && size_t(itemNo) <= list->size() ? (*list)[size_t(itemNo - 1)] : none;
}
} // namespace

void farmCustomerhandling::describe(Fields& f) {
    f.number("custNo", custNo);
    f.text("custName", custName);
    f.flag("isMale", isMale);
    f.text("description", description);
    f.notificationId("notificationId", notificationId);
    f.nodes("movingPoint", movingPoint);
    f.number("speed", speed);
    f.number("reachingTime", reachingTime);
    f.sprite("customerImg", customerImg);
    f.requirePath("./" + std::string(kPicture));
}

void farmCustomerhandling::ops(Ops& o) {
    o.add("clickedOnCustomer", [this](Node*) { onCustomerTap(); });
    o.add("sure_btn", [this](Node*) { sure_btn(); });
    o.add("sorry_btn", [this](Node*) { sorry_btn(); });
    o.add("showCustomerTut", [this](Node*) { showCustomerTut(); });
}

KeyValueStore* farmCustomerhandling::store() const { return engine().service<KeyValueStore>(); }

// A missing store or a stored number outside 0 to 3 counts as Away; a stored 7, say, is not cast
// to a Status that no switch case handles.
farmCustomerhandling::Status farmCustomerhandling::status() const {
    KeyValueStore* s = store();
    int v = s ? s->getInt(keys::farmCustomerStatus(custNo)) : 0;
    return v >= Away && v <= Leaving ? Status(v) : Away;
}

void farmCustomerhandling::setStatus(KeyValueStore& s, Status st) { s.setInt(keys::farmCustomerStatus(custNo), st); }

// Without points both ends are the node's own place. The points are used unchecked, which is why
// start() first removes null ones.
Vec3 farmCustomerhandling::pathPoint(bool atFarm) const {
    if (movingPoint.empty()) return node()->worldPosition();
    Vec3 p = (atFarm ? movingPoint.back() : movingPoint.front())->worldPosition();
    p.z = 0;
    return p;
}

// The pictures look towards the farm at a horizontal scale of -1.
void farmCustomerhandling::face(Status st) {
    if (Node* pic = node()->findChild(kPicture)) pic->transform.scale.x = st == Leaving ? 1.f : -1.f;
}

void farmCustomerhandling::setTappable(bool on) {
    if (node()->collider) node()->collider->enabled = on;
}

// Needs both the stored status and requestingItem_, so callers update the two before they come
// here; otherwise the bubble shows the state before the change.
void farmCustomerhandling::showBubble() {
    Node* bubble = node()->findChild(kBubble);
    if (!bubble) return;
    bool waiting = status() == Waiting && requestingItem_ > 0;
    bubble->setActive(waiting);
    if (waiting) setSprite(bubble->findChild("item"), itemSprite(requestingItem_));
}

// Clears walking_ so that update() does not carry the customer off again. The new status must
// already be stored, since showBubble() at the end reads it.
void farmCustomerhandling::standAt(bool atFarm, bool tappable, const char* clip) {
    walking_ = false;
    node()->setWorldPosition(pathPoint(atFarm));
    setTappable(tappable);
    playNodeAnimation(engine(), node()->findChild(kPicture), clip);
    showBubble();
}

void farmCustomerhandling::start() {
    movingPoint.erase(std::remove(movingPoint.begin(), movingPoint.end(), nullptr), movingPoint.end());
    if (movingPoint.empty()) logWarn("farmCustomerhandling " + node()->path() + ": no movingPoint; it stays where it stands");
    KeyValueStore* s = store();
    if (!s) {
        logError("farmCustomerhandling: no store; the customer stays away");
        return;
    }
    setSprite(node()->findChild(kPicture), customerImg);
    // Loaded before the switch, because standAt() decides on the bubble from this copy.
    requestingItem_ = s->getInt(keys::requestingItem(custNo));
    walking_ = false;
    switch (status()) {
    case Waiting:
        standAt(true, true, "idle");
        face(Waiting);
        break;
    case Coming:
        // First the road's far end, then checkForCoimingCustomer() moves it on to where the time
        // left puts it, or straight to the farm when no time is left.
        standAt(false, false, "move");
        checkForCoimingCustomer();
        break;
    case Leaving:
        // Walking away when the game closed: back where it came from.
        setStatus(*s, Away);
        standAt(false, false, "move");
        face(Leaving);
        break;
    case Away:
        standAt(false, false, "idle");
        face(Away);
        break;
    }
}

// Touches only the store. requestingItem_ stays as it was until startGoingToFarm() reads it back,
// so a send that fails to save leaves nothing to undo in memory.
void farmCustomerhandling::sendWrites(KeyValueStore& s, int itemNo) {
    setStatus(s, Coming);
    s.setInt(keys::requestingItem(custNo), itemNo);
}

// The notification is scheduled before the walk is worked out, because checkForCoimingCustomer()
// takes the time left from it. Without a host there is no time to wait for, and the customer
// stands at the farm at once.
void farmCustomerhandling::startGoingToFarm() {
    KeyValueStore* s = store();
    if (s) requestingItem_ = s->getInt(keys::requestingItem(custNo));
    if (HostActivity* host = engine().service<HostActivity>())
        scheduleNotification(*host, description, int64_t(reachingTime), notificationId);
    else
        logWarn("farmCustomerhandling: no host; customer " + std::to_string(custNo) + " comes without a notification");
    checkForCoimingCustomer();
}

void farmCustomerhandling::checkForCoimingCustomer() {
    HostActivity* host = engine().service<HostActivity>();
    // No host counts as zero seconds left, and negative values are raised to zero.
    int left = host ? std::max(0, secondsLeft(*host, notificationId)) : 0;
    if (left == 0) {
        // Stored before standAt(), or the bubble would still see Coming and stay hidden.
        if (KeyValueStore* s = store()) setStatus(*s, Waiting);
        standAt(true, true, "idle");
        face(Waiting);
        return;
    }
    // How far along the road the time gone puts it.
    float t = reachingTime > 0 ? std::clamp((reachingTime - float(left)) / reachingTime, 0.f, 1.f) : 1.f;
    // With reachingTime 300 and 75 seconds left, t is (300 - 75) / 300 = 0.75, so the customer
    // appears three quarters of the way to the farm.
    Vec3 from = pathPoint(false), to = pathPoint(true);
    Vec3 at = from + (to - from) * t;
    at.z = 0;
    node()->setWorldPosition(at);
    setTappable(false);
    walking_ = true;
    playNodeAnimation(engine(), node()->findChild(kPicture), "move");
    face(status());
    showBubble();
}

// Moves at `speed` units a second towards the end that the status names. From here on the walk
// itself decides the arrival; the notification's time only set the starting place.
void farmCustomerhandling::update(float dt) {
    if (!walking_) return;
    Status st = status();
    // The status was changed from elsewhere during the walk, so neither end is a valid target any
    // more.
    if (st != Coming && st != Leaving) {
        walking_ = false;
        return;
    }
    Vec3 target = pathPoint(st == Coming), here = node()->worldPosition();
    here.z = 0;
    Vec3 to = target - here;
    float step = dt * speed, dist = to.length();
    // A step of 0.2 with 5 left moves 0.04 of the remaining way. When the step reaches the target
    // the code below snaps to it, which prevents overshooting and also keeps a distance of zero
    // out of the division.
    if (dist > step) {
        node()->setWorldPosition(here + to * (step / dist));
        return;
    }
    node()->setWorldPosition(target);
    walking_ = false;
    // Coming becomes Waiting and Leaving becomes Away, stored before showBubble() reads the
    // status.
    if (KeyValueStore* s = store()) setStatus(*s, st == Coming ? Waiting : Away);
    setTappable(st == Coming);
    playNodeAnimation(engine(), node()->findChild(kPicture), "idle");
    if (st == Leaving) face(Away);
    showBubble();
}

// The prompt.

bool farmCustomerhandling::promptShowsMe() const {
    // The panel serves whichever customer was tapped last, so the yes button's target, set in
    // onCustomerTap(), tells whose prompt it is. A panel that ignores clicks does not count as
    // open.
    Node* panel = Farm_UIHandling::FUM ? Farm_UIHandling::FUM->farmCustomer_panel : nullptr;
    if (!panel || !panel->activeSelf() || panel->ignoresClicks) return false;
    Node* yes = scenePart(panel, "prompt/yesBtn");
    return yes && yes->button && yes->button->target == node()->path();
}

// isStopCameraFun also works as a lock: while it is set no customer opens a prompt, and
// closeMyPrompt() releases it after a delay.
void farmCustomerhandling::onCustomerTap() {
    Node* panel = Farm_UIHandling::FUM ? Farm_UIHandling::FUM->farmCustomer_panel : nullptr;
    KeyValueStore* s = store();
    if (!s || !panel || status() != Waiting || cameraMovement::isStopCameraFun) return;
    // The item becomes an index into the stock, quantity and price arrays below, so it has to lie
    // within 1 to kItemCount.
    if (requestingItem_ < 1 || requestingItem_ > kItemCount) {
        logWarn("farmCustomerhandling: customer " + std::to_string(custNo) + " waits with no item asked; no prompt");
        return;
    }
    cameraMovement::isStopCameraFun = true;
    const int item = requestingItem_;
    int held = ItemStock::farmStore.read(*s)[size_t(item - 1)];
    setSprite(scenePart(panel, "prompt/requiredItem"), itemSprite(item));
    if (Node* n = scenePart(panel, "prompt/requiredItem/count")) n->setText(std::to_string(Farm_GamePlayHandle::itemQuantity[size_t(item - 1)]));
    setSprite(scenePart(panel, "prompt/yourItem"), itemSprite(item));
    if (Node* n = scenePart(panel, "prompt/yourItem/count")) n->setText(std::to_string(held));
    if (Node* n = scenePart(panel, "prompt/coinimg/count")) n->setText(std::to_string(Farm_GamePlayHandle::itemPrice_byCustomers[size_t(item - 1)]));
    if (Node* n = scenePart(panel, "prompt/cust_Label")) n->setText("Hello, i am " + custName);
    // sure_btn() and sorry_btn() act only if the yes button's target is this node's path, so this
    // must be done for every prompt opened.
    for (const char* b : {"prompt/yesBtn", "prompt/sorryBtn"})
        if (Node* btn = scenePart(panel, b); btn && btn->button) btn->button->target = node()->path();
    // Pictures are matched by node name, so exactly the one named like this customer's node is
    // shown.
    for (int n = 1; n <= kFarmCustomerSlots; ++n)
        if (Node* pic = scenePart(panel, "prompt/customerFarm" + std::to_string(n))) pic->setActive(pic->name == node()->name);
    qm::openPrompt(*this, panel);
    invoke("greeting", kGreetingDelay, [this] { SoundController::play(isMale ? "maleCustomerSound" : "femaleCustomerSound"); });
}

// Compares the stored request rather than requestingItem_. The gem prompt is handed this as its
// check that the customer still wants the same item.
bool farmCustomerhandling::stillWaitingFor(int itemNo) {
    KeyValueStore* s = store();
    return s && status() == Waiting && s->getInt(keys::requestingItem(custNo)) == itemNo;
}

// Served or refused, it leaves: the status first, so a second press finds it no longer waiting.
void farmCustomerhandling::leaveWrites(KeyValueStore& s) {
    setStatus(s, Leaving);
    s.setInt(keys::requestingItem(custNo), 0);
    // The count of customers at the farm stops at zero.
    if (int n = s.getInt(keys::CustomerInFarm_no); n > 0) s.setInt(keys::CustomerInFarm_no, n - 1);
}

// The stored part of a served customer; the farm store and the gems are the caller's.
void farmCustomerhandling::servedWrites(KeyValueStore& s, int paid) {
    leaveWrites(s);
    addToKey(engine(), keys::Total_cash, paid);
    addToKey(engine(), keys::serveCustomerFarm_achievement, 1);
    addToKey(engine(), keys::leaderBoardScore, paid);
}

// Expects leaveWrites() to have been saved already: with any status but Leaving, update() would
// drop the walk on its next call.
void farmCustomerhandling::walkAway() {
    requestingItem_ = 0;
    walking_ = true;
    setTappable(false);
    playNodeAnimation(engine(), node()->findChild(kPicture), "move");
    face(Leaving);
    showBubble();
}

// The camera and further taps stay blocked for `unfreezeAfter` seconds, and they are released even
// when there is no panel to close.
void farmCustomerhandling::closeMyPrompt(double unfreezeAfter) {
    if (Node* panel = Farm_UIHandling::FUM ? Farm_UIHandling::FUM->farmCustomer_panel : nullptr) qm::closePrompt(*this, panel);
    invoke("unfreeze", float(unfreezeAfter), [] { cameraMovement::isStopCameraFun = false; });
}

// Runs after the sale is saved, so the score read here for the leaderboard already includes it.
void farmCustomerhandling::afterServed() {
    KeyValueStore* s = store();
    if (Farm_UIHandling::FUM) {
        Farm_UIHandling::FUM->resetCoinGemLbl();
        Farm_UIHandling::FUM->resetStoreLbl();
    }
    walkAway();
    auto& out = outbound(engine());
    out.gameServices().reportPendingAchievements();
    if (s) out.gameServices().reportLeaderboardScore(s->getInt(keys::leaderBoardScore));
    out.rating().checkForRateUs();
}

// Sells from the farm store when it holds enough; otherwise offers the gem prompt and sells
// nothing here. The status check makes a second press harmless, as the first has already stored
// Leaving.
void farmCustomerhandling::sure_btn() {
    KeyValueStore* s = store();
    if (!s || !promptShowsMe() || status() != Waiting) {
        logInfo("sure_btn: customer " + std::to_string(custNo) + " is not waiting at an open prompt; nothing sold");
        return;
    }
    const int item = requestingItem_;
    if (item < 1 || item > kItemCount) return;
    const int asked = Farm_GamePlayHandle::itemQuantity[size_t(item - 1)];
    const int paid = Farm_GamePlayHandle::itemPrice_byCustomers[size_t(item - 1)];
    // Holding 2 of 5 asked leads to the gem prompt; holding exactly 5 is a normal sale.
    if (ItemStock::farmStore.read(*s)[size_t(item - 1)] < asked) {
        if (InstantBuyPrompt* gems = InstantBuyPrompt::of(engine())) {
            // The customer's own prompt stays open meanwhile. The callbacks copy item, paid and
            // asked, since they run after this method has returned. The second one only writes to
            // the store; closing the prompt and walking away are left to the last.
            gems->open({item, asked, [this, item] { return stillWaitingFor(item); },
                        [this, paid, asked](KeyValueStore& st) {
                            servedWrites(st, paid);
                            addToKey(engine(), keys::sellInFarm_achievement, asked);
                        },
                        [this] {
                            closeMyPrompt(kUnfreezeAfterGems);
                            afterServed();
                        }});
        }
        SoundController::play("errorSound");
        return;
    }
    if (!s->canWrite()) {
        logWarn("sure_btn: the store cannot be written; nothing sold");
        SoundController::play("errorSound");
        return;
    }
    // Payment, status and stock change share one operation. The screen is untouched until it
    // reports success, so after a failed save the prompt is still open and the customer still
    // waiting.
    bool saved = withinOperation(engine(), [&] {
        servedWrites(*s, paid);
        ItemStock::farmStore.change(*s, item, -asked);
    });
    if (!saved) {
        logWarn("sure_btn: the sale could not be saved; nothing sold");
        SoundController::play("errorSound");
        return;
    }
    closeMyPrompt(kUnfreezeAfterSale);
    afterServed();
}

// Same conditions as a sale, but nothing is paid and nothing reported, so it calls walkAway()
// directly instead of afterServed().
void farmCustomerhandling::sorry_btn() {
    KeyValueStore* s = store();
    if (!s || !promptShowsMe() || status() != Waiting) {
        logInfo("sorry_btn: customer " + std::to_string(custNo) + " is not waiting at an open prompt; nothing changes");
        return;
    }
    bool saved = withinOperation(engine(), [&] { leaveWrites(*s); });
    if (!saved) {
        logWarn("sorry_btn: the refusal could not be saved; the customer keeps waiting");
        SoundController::play("errorSound");
        return;
    }
    closeMyPrompt(kUnfreezeAfterSale);
    walkAway();
}

void farmCustomerhandling::showCustomerTut() {
    KeyValueStore* s = store();
    if (!s || getFlag(*s, keys::isCustomerTut)) return;
    const int itemNo = Farm_GamePlayHandle::checkForOrder(engine());
    // The flag is saved together with the status and the request, so a failed save leaves the
    // tutorial free to run another time.
    bool saved = withinOperation(engine(), [&] {
        setFlag(*s, keys::isCustomerTut, true);
        setStatus(*s, Waiting);
        s->setInt(keys::requestingItem(custNo), itemNo);
    });
    if (!saved) {
        logWarn("showCustomerTut: could not be saved; the customer stays where it is");
        return;
    }
    // Set only after the save, and before standAt(), which needs it to show the bubble.
    requestingItem_ = itemNo;
    standAt(true, true, "idle");
    face(Waiting);
}

} // namespace qm
