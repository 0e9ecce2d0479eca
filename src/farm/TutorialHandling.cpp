/*
 * Runs the farm tutorial's panel from a step number kept in the key-value store. Farm features
 * report through resetTutorial and stepDone, and a tap on the bubble enters through tut_Btn; both
 * save the new step before showing it. applyEntry then either shows the bubble at once or starts a
 * camera glide, whose arrival calls resetArrow to bring up the bubble and arrow. The form held in
 * compact_ decides where bubble, tap area and arrow stand and whether the black bands or the top
 * bar show. Outside the tutorial the same panel shows an announcement until it is tapped.
 */
#include "farm/TutorialHandling.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/FarmTutorialSteps.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/SceneNodes.h"
#include "state/StateKeys.h"

namespace qm {

TutorialHandling* TutorialHandling::TH = nullptr;

namespace {
constexpr const char* kPromptFalse = "tutPromptFalse";
constexpr const char* kBlackScreenOff = "setBlackScreenFalse";
constexpr const char* kArrowClip = "tutIndication";
// Where the arrow stands while a prompt is open: over the buy button, over level 1's button, over
// the target brief's go button.
constexpr Vec2 kCompactArrow{0, -90}, kLevelScreenArrow{-175, 309}, kTargetPromptArrow{0, -308};
constexpr float kBubbleClearance = 300;  // UI units above the large bubble's centre an object stays clear of it
constexpr float kArrowPeakScale = 1.2f;  // the arrow's clip grows it this much: its tip stays off the object
constexpr float kArrowGap = 6;           // UI units between the tip and the object

// Accepts null and skips a node already in the wanted state, so callers can pass optional scene
// nodes and repeat calls freely.
void show(Node* n, bool shown) {
    if (n && n->activeSelf() != shown) n->setActive(shown);
}
bool shown(const Node* n) { return n && n->activeInHierarchy(); }
// A prompt playing its closing animation counts as gone.
bool open(const Node* p) { return shown(p) && !p->ignoresClicks; }
} // namespace

void TutorialHandling::describe(Fields& f) {
    f.node("Tutorial_panel", Tutorial_panel);
    f.node("enterName_Prompt", enterName_Prompt, false);
    f.node("upperPanel", upperPanel, false);
    f.node("blackScreen", blackScreen);
    f.node("storyPanel", storyPanel, false);
    f.node("tut_text", tut_text);
    f.node("tut_text2", tut_text2);
    f.node("tapToContinue", tapToContinue, false);
    f.node("flowerParticleMarket", flowerParticleMarket, false);
    f.sprite("idleFace", idleFace);
    f.sprite("smileFace", smileFace);
    for (const char* p : {"Tut", "Tut/bg", "Tut/type1", "Tut/type1/callout", "Tut/type1/callout/boy",
                          "Tut/type1/callout/girl", "Tut/type1/callout/boyname_bg", "Tut/type1/callout/girlname_bg",
                          "Tut/type1/callout/boy/face/eye", "Tut/type2", "Tut/type2/callout/boy/face/eye", "Arrow",
                          "Arrow/arrow", "Arrow_opposite"})
        f.requirePath("UI Root/Tutorial_panel/" + std::string(p));
}

void TutorialHandling::ops(Ops& o) { o.add("tut_Btn", [this](Node*) { tut_Btn(); }); }

void TutorialHandling::awake() {
    TH = this;
    outbound(engine()).install(static_cast<FarmTutorialOutbound*>(this));
    show(Tutorial_panel, false);
    show(blackScreen, false);
    // The scene's own height replaces the -450 default. It has to be read before placeTapArea
    // first moves the bubble, because that mirrors this value: -450 at the bottom becomes 450 at
    // the top.
    if (Node* large = part("Tut/type1")) bubbleLow_ = large->transform.pos.y;
}

void TutorialHandling::onDestroy() {
    // Both registrations are cleared just when they still point here, so an instance that has
    // taken over meanwhile keeps its own.
    if (TH == this) TH = nullptr;
    if (&outbound(engine()).farmTutorial() == this) outbound(engine()).install(static_cast<FarmTutorialOutbound*>(nullptr));
}

KeyValueStore* TutorialHandling::store() const { return engine().service<KeyValueStore>(); }

bool TutorialHandling::running() const {
    KeyValueStore* s = store();
    return s && getFlag(*s, keys::isTutorialActive);
}

int TutorialHandling::step() const {
    KeyValueStore* s = store();
    // Without a store this gives 0, the same as the first step, so a caller needs running() or its
    // own store check to tell the two apart.
    return s ? s->getInt(keys::TutorialActiveStep, 0) : 0;
}

Node* TutorialHandling::part(const char* path) const { return scenePart(Tutorial_panel, path); }

// Showing a step.

void TutorialHandling::resetTutorial(bool colliderActive, bool advance) {
    KeyValueStore* s = store();
    // Features report their tutorial moves whatever the state; only a running tutorial takes them.
    if (!s || !running() || !Tutorial_panel) return;
    // From kCount on there is no step to show, so the function leaves before anything looks up a
    // row with this number.
    int now = step();
    if (now >= FarmTutorialSteps::kCount) return;
    if (advance) {
        // The save is tested before the panel changes: if the step can't be written, the screen
        // keeps matching the step in the store.
        if (!s->canWrite()) {
            logWarn("TutorialHandling: step " + std::to_string(now + 1) + " could not be saved; the step stays");
            return;
        }
        // The increment comes first, so from step 7 the store gets 8 and the rest of the function
        // shows 8. Past the last step the number is saved and the panel is left as it stands.
        s->setInt(keys::TutorialActiveStep, ++now);
        if (now >= FarmTutorialSteps::kCount) return;
    }
    // The story screen lies over the farm; its start shows the first step.
    if (shown(storyPanel)) {
        show(Tutorial_panel, false);
        show(blackScreen, false);
        return;
    }
    show(Tutorial_panel, true);
    // This comes before the arrow is handled because a step without a glide chooses compact_ here;
    // a gliding step keeps the previous form until resetArrow.
    applyEntry(now);
    setTapArea(colliderActive, now);
    // Clears the arrow of the step before. The compact form gets its arrow back two lines on,
    // while a gliding step with the large bubble waits for resetArrow to place it.
    hideArrow();
    show(part("Arrow_opposite"), now == 42);
    if (compact_) placeArrow(compactArrowPlace());
    setText(FarmTutorialSteps::at(now).text);
    showSpeaker(now);
    setFace(FarmTutorialSteps::smiles(now));
}

bool TutorialHandling::stepDone(int done, bool colliderActive) {
    // A report counts for the step that is saved now, so late or repeated ones change nothing.
    // With 12 saved, stepDone(12, ...) writes 13; a second call with 12 finds 13 and returns
    // false.
    if (done < 0 || !running() || step() != done) return false;
    resetTutorial(colliderActive, true);
    // Read back from the store, because resetTutorial returns without advancing when the save is
    // impossible or the panel is missing.
    return step() == done + 1;
}

void TutorialHandling::applyEntry(int now) {
    const FarmTutorialStep& st = FarmTutorialSteps::at(now);
    KeyValueStore* s = store();
    // The name prompt is opened before the bubble so that showBubble, which looks for open
    // prompts, can pick the form that goes with it.
    if (now == 10 && Farm_UIHandling::FUM) {
        Farm_UIHandling::FUM->openNamePrompt();
        showBubble();
        return;
    }
    if (!st.glides()) {
        showBubble();
        return;
    }
    cameraMovement::isStopCameraFun = true;
    // A step that keeps drags leaves isClickableOnly as it was; it doesn't lower it.
    if (!FarmTutorialSteps::keepsDrags(now)) cameraMovement::isClickableOnly = true;
    Vec3 at{st.point.x, st.point.y, 0};
    if (st.cameraAt) {
        Node* obj = engine().find(st.cameraAt);
        // With the object missing the step still shows its bubble, but no target is saved and no
        // glide starts.
        if (!obj) {
            logWarn(std::string("TutorialHandling: step ") + std::to_string(now) + " points at a missing " + st.cameraAt);
            showBubble();
            return;
        }
        at = obj->worldPosition();
        pointAt_ = arrowPointOf(obj);
    }
    // A negative target means the step names none, and the number saved earlier stays.
    if (st.target >= 0 && s) s->setInt(keys::clickedObjectNo, st.target);
    if (now == 11)
        if (Node* sign = engine().find("DecorationParent/FarmName/name"); sign && s && !s->getText(keys::PlayerName).empty())
            sign->setText(s->getText(keys::PlayerName) + "'s");
    // The bubble goes away now or through the hiding sequence, or stays if the step asks for
    // neither. resetArrow switches it on again when the camera arrives.
    Node* tut = part("Tut");
    if (st.hide == FarmTutorialStep::Hide::AtOnce) show(tut, false);
    else if (st.hide == FarmTutorialStep::Hide::Sequence) tutPromptFalse();
    if (st.blackScreen) setBlackScreenTrue();
    // The raise moves the camera alone. For a step with a fixed point at y 4 and a raise of 3, the
    // camera goes to y 7 while the arrow's tip stays at 4.
    glide({at.x, at.y + st.raise}, st.speed, st.cameraAt ? pointAt_ : at);
}

void TutorialHandling::glide(Vec2 to, float speed, Vec3 pointAt) {
    // Stored for resetArrow, which reads it on arrival. glideTo just records the goal;
    // cameraMovement::update does the moving over the next frames.
    pointAt_ = pointAt;
    cameraMovement::glideTo(to, speed);
}

Vec3 TutorialHandling::arrowPointOf(const Node* object) {
    // Takes the collider's top edge, or the sprite's when there is no collider, or the bare
    // position when there is neither. A box with offset 0.5 and height 2 at scale 2 and y 1 gives
    // 1 + (0.5 + 1) * 2 = 4. Null gives the origin.
    if (!object) return {};
    Vec3 at = object->worldPosition();
    const float scaleY = std::abs(object->worldScale().y);
    if (object->collider && !object->collider->circle)
        at.y += (object->collider->offset.y + object->collider->size.y / 2) * scaleY;
    else if (object->collider)
        at.y += (object->collider->offset.y + object->collider->radius) * scaleY;
    else if (object->sprite)
        at.y += object->sprite->size.y / 2 * scaleY;
    return at;
}

namespace {
// A feature reports its step before it opens its prompt: the form is chosen again a frame later.
Task recheckForm(TutorialHandling* th) {
    co_await nextFrame();
    th->recheckForm();
}
} // namespace

void TutorialHandling::recheckForm() {
    bool wasCompact = compact_;
    // Nothing is replayed if the form chosen a frame ago still fits. After a change to compact
    // checkTutType has done the whole job; a change to large also needs the callout shown and the
    // prompt's arrow removed.
    if (wasCompact == wantsCompact()) return;
    checkTutType();
    if (compact_) return;
    show(part("Tut/type1/callout"), true);
    hideArrow();
}

void TutorialHandling::showBubble() {
    checkTutType();
    startSequence("recheckForm", qm::recheckForm(this));
    show(part("Tut"), true);
    // In the compact form checkTutType has already sent the bands away, so they must not be
    // switched on again here.
    if (compact_) return;
    setBlackScreenTrue();
    for (const char* band : {"blackScreen_upper", "blackScreen_lower"})
        if (Node* b = blackScreen ? blackScreen->findChild(band) : nullptr) playNodeAnimation(engine(), b, "tutBlackScreen");
    show(part("Tut/type1/callout"), true);
}

void TutorialHandling::setTapArea(bool enabled, int now) {
    // This switch is also what tut_Btn tests, so turning it off makes the bubble ignore taps, even
    // if the step would go on by one.
    if (Node* bg = part("Tut/bg"); bg && bg->button) bg->button->interactable = enabled;
    // The hint promises that a tap goes on: only where the bubble's tap does.
    bool hint = enabled && FarmTutorialSteps::bubbleTap(now) != FarmTutorialSteps::BubbleTap::Waits;
    show(tapToContinue, hint);
    if (hint) playNodeAnimation(engine(), tapToContinue, "tapAgain");
}

void TutorialHandling::showSpeaker(int now) {
    bool girl = FarmTutorialSteps::girlSpeaks(now);
    show(part("Tut/type1/callout/girl"), girl);
    show(part("Tut/type1/callout/girlname_bg"), girl);
    show(part("Tut/type1/callout/boy"), !girl);
    show(part("Tut/type1/callout/boyname_bg"), !girl);
}

void TutorialHandling::setFace(bool smiling) {
    for (const char* form : {"Tut/type1/callout/boy/face", "Tut/type2/callout/boy/face"}) {
        Node* face = part(form);
        if (!face) continue;
        if (face->sprite) face->sprite->id = smiling ? smileFace : idleFace;
        // The separate eye goes with the idle face alone and is hidden under the smiling one. The
        // girl's face is not touched.
        show(face->findChild("eye"), !smiling);
    }
}

void TutorialHandling::setText(const std::string& text) {
    // Both forms get the text, so the form can change in the middle of a step without setting it
    // again.
    if (tut_text) tut_text->setText(text);
    if (tut_text2) tut_text2->setText(text);
}

// The bubble's form.

// Step 42 asks for the top bar's truck button: the bar stays and the bubble keeps out of its way.
bool TutorialHandling::wantsCompact() const { return anyPromptOpen() || (running() && step() == 42); }

bool TutorialHandling::anyPromptOpen() const {
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    // Panels that are absent count as closed, because open() accepts null; without the hub the
    // prompts outside it are still checked.
    if (hub)
        for (Node* p : {hub->UpgradeFactory_panel, hub->BuyCrop_Factory_panel, hub->FarmStore_panel,
                        hub->FarmStoreUpgrade_panel, hub->Truck_panel, hub->instantBuy_panel, hub->farmCustomer_panel})
            if (open(p)) return true;
    if (open(enterName_Prompt)) return true;
    for (const char* path : {"UI Root/BuyDecorate_panel", "UI Root/LevelScreen_panel"})
        if (open(engine().find(path))) return true;
    return false;
}

Vec2 TutorialHandling::compactArrowPlace() const {
    // The target brief wins when the level screen is showing too. Unlike anyPromptOpen, this also
    // counts a panel that is playing its closing animation.
    if (shown(engine().find("UI Root/target_panel"))) return kTargetPromptArrow;
    if (shown(engine().find("UI Root/LevelScreen_panel"))) return kLevelScreenArrow;
    return kCompactArrow;
}

// The arrow's node is its middle: it stands above its tip by half its height at the clip's peak.
float TutorialHandling::arrowLift() const {
    Node* hand = part("Arrow/arrow");
    // A sprite 100 units high gives 50 * 1.2 + 6 = 66. Without a sprite just the gap of 6 is left.
    return (hand && hand->sprite ? hand->sprite->size.y / 2 * kArrowPeakScale : 0) + kArrowGap;
}

// Chooses the form from the prompts open now and applies what belongs to it. Large means bands on,
// top bar hidden and taps narrowed; compact reverses these and puts the arrow at the prompt.
// Callers that want no arrow have to hide it afterwards.
void TutorialHandling::checkTutType() {
    compact_ = wantsCompact();
    show(part("Tut/type1"), !compact_);
    show(part("Tut/type2"), compact_);
    // Has to follow the change of compact_, which decides the bubble whose place and size the tap
    // area copies.
    placeTapArea();
    if (!compact_) {
        show(upperPanel, false);
        cameraMovement::isClickableOnly = true;
        setBlackScreenTrue();
        return;
    }
    show(upperPanel, true);
    for (const char* band : {"blackScreen_upper", "blackScreen_lower"})
        if (Node* b = blackScreen ? blackScreen->findChild(band) : nullptr; shown(b))
            playNodeAnimation(engine(), b, "tutBlackScreenGo");
    // The bands stay active for a second so that their exit clip can play. Going back to the large
    // form within that second cancels this call through setBlackScreenTrue.
    invoke(kBlackScreenOff, 1.f, [this] { setBlackScreenFalse(); });
    placeArrow(compactArrowPlace());
    if (Farm_UIHandling* hub = Farm_UIHandling::FUM; hub && hub->coinData)
        show(hub->coinData->findChild("coin_decrease"), false);
    cameraMovement::isClickableOnly = false;
}

void TutorialHandling::placeTapArea() {
    // The large bubble sits at the bottom, or at the top when the object it speaks of lies there.
    if (Node* large = part("Tut/type1")) large->transform.pos.y = bubbleUp_ ? -bubbleLow_ : bubbleLow_;
    // The tap area covers the bubble in the form that shows.
    Node* bg = part("Tut/bg");
    Node* form = part(compact_ ? "Tut/type2" : "Tut/type1");
    if (!bg || !form) return;
    // Copied after the large bubble has been moved, so the tap area follows it to the top.
    bg->transform.pos = form->transform.pos;
    if (bg->sprite && form->sprite) bg->sprite->size = form->sprite->size;
}

void TutorialHandling::placeArrow(Vec2 at) {
    Node* arrow = part("Arrow");
    if (!arrow) return;
    // The place is set on the outer node and the clip plays on its child.
    arrow->transform.pos = {at.x, at.y, 0};
    show(arrow, true);
    playNodeAnimation(engine(), part("Arrow/arrow"), kArrowClip);
}

void TutorialHandling::hideArrow() { show(part("Arrow"), false); }

void TutorialHandling::setBlackScreenTrue() {
    // A switch-off still pending from the compact form would otherwise remove the bands up to a
    // second after they came back.
    cancelInvoke(kBlackScreenOff);
    show(upperPanel, false);
    show(blackScreen, true);
    if (blackScreen)
        for (const char* band : {"blackScreen_upper", "blackScreen_lower"}) show(blackScreen->findChild(band), true);
}

void TutorialHandling::setBlackScreenFalse() {
    // The top bar is not brought back here; callers that need it show it themselves.
    show(blackScreen, false);
    if (blackScreen)
        for (const char* band : {"blackScreen_upper", "blackScreen_lower"}) show(blackScreen->findChild(band), false);
}

namespace {
Task hideBubble(TutorialHandling* th, Node* panel, bool large) {
    // The large bubble's callout goes a frame before the rest; the compact one disappears in one
    // go.
    if (large) {
        show(scenePart(panel, "Tut/type1/callout"), false);
        co_await nextFrame();
    }
    show(scenePart(panel, "Tut"), false);
    th->hideArrow();
}
} // namespace

void TutorialHandling::tutPromptFalse() {
    stopSequence(kPromptFalse);
    // The form is read now and handed over, so a change of form before the sequence ends doesn't
    // alter how it runs. Stopping the earlier run first keeps a single hide under this name.
    startSequence(kPromptFalse, hideBubble(this, Tutorial_panel, shown(part("Tut/type1"))));
}

// The camera arrived at the step's object.
void TutorialHandling::resetArrow() {
    // The camera can also arrive when neither a tutorial step nor an announcement is on; then
    // nothing is shown.
    if (!Tutorial_panel || (!running() && !announcing_)) return;
    Vec2 ui = worldToUi(engine(), pointAt_);
    ui.y += arrowLift();
    // Measured from the object's point without the arrow's lift. With the bubble at -450 the limit
    // is -150: a point at -200 sends the bubble to the top, one at 0 leaves it at the bottom. It
    // has to be set before checkTutType places the bubble.
    bubbleUp_ = worldToUi(engine(), pointAt_).y < bubbleLow_ + kBubbleClearance;
    // Step 32 is finished by the camera's arrival itself, so the next step is saved and shown
    // instead of an arrow.
    if (running() && step() == 32) {
        resetTutorial(true, true);
        return;
    }
    // A hide still under way from the step's entry would remove the bubble that is about to be
    // shown.
    stopSequence(kPromptFalse);
    checkTutType();
    show(part("Tut"), true);
    placeArrow(compact_ ? compactArrowPlace() : ui);
    if (!compact_) {
        show(part("Tut/type1/callout"), true);
        setBlackScreenTrue();
    }
}

// A feature says something in the bubble (a repair done, a price to look at).
void TutorialHandling::showCallout(const std::string& text) {
    // With the panel off the text is dropped, not kept for later.
    if (!Tutorial_panel || !Tutorial_panel->activeSelf()) return;
    setText(text);
    checkTutType();
    if (!compact_) show(part("Tut/type1/callout"), true);
    // Comes after checkTutType, which places an arrow in the compact form.
    hideArrow();
    setFace(true);
}

// The tap on the bubble.
void TutorialHandling::tut_Btn() {
    KeyValueStore* s = store();
    if (!s) return;
    Node* bg = part("Tut/bg");
    if (bg && bg->button && !bg->button->interactable) return;
    int now = step();
    using Tap = FarmTutorialSteps::BubbleTap;
    // Outside the tutorial the tap counts as Waits, so closing an announcement needs no writable
    // store and passes through the last branch to the block at the end.
    Tap tap = running() ? FarmTutorialSteps::bubbleTap(now) : Tap::Waits;
    if (tap != Tap::Waits && !s->canWrite()) {
        logWarn("TutorialHandling: the next step could not be saved; the bubble stays");
        return;
    }
    if (tap == Tap::Next) {
        // Leaving step 34 moves the selection to the next object, say from 4 to 5, and swaps the
        // destroyed field for the flower effect.
        if (now == 34) {
            s->setInt(keys::clickedObjectNo, s->getInt(keys::clickedObjectNo) + 1);
            show(engine().find("MarketHandling/destroyed-field"), false);
            show(flowerParticleMarket, true);
        }
        // The step is written here, so resetTutorial is told not to advance; passing true would
        // skip a step.
        s->setInt(keys::TutorialActiveStep, now + 1);
        resetTutorial(true, false);
    } else if (tap == Tap::NextNoTap) {
        s->setInt(keys::TutorialActiveStep, now + 1);
        resetTutorial(false, false);
        hideArrow();
        if (now == 41) {
            show(part("Arrow_opposite"), true);
            // Step 42 is saved by now and wants the compact form. It is set directly here, and the
            // bands go at once instead of after the second checkTutType gives them.
            compact_ = true;
            show(part("Tut/type1"), false);
            show(part("Tut/type2"), true);
            placeTapArea();
            show(upperPanel, true);
            setBlackScreenFalse();
            if (Farm_UIHandling* hub = Farm_UIHandling::FUM; hub && hub->coinData)
                show(hub->coinData->findChild("coin_decrease"), false);
        }
    } else {
        // The step waits for something other than this tap: further taps are dropped at the top,
        // the hint goes, and a pending hide is stopped so the bubble stays.
        if (bg && bg->button) bg->button->interactable = false;
        show(tapToContinue, false);
        stopSequence(kPromptFalse);
        checkTutType();
    }
    // `now` was read before the step was written, so these tests mean the step whose bubble was
    // tapped, not the one showing now.
    if (now == 38 || now == 39) {
        hideArrow();
        if (Farm_UIHandling* hub = Farm_UIHandling::FUM)
            if (Node* arrows = hub->FarmStore_panel ? hub->FarmStore_panel->find("prompt/Arrow_truckTut") : nullptr) {
                for (const char* a : {"1", "2", "3"}) show(arrows->findChild(a), true);
                show(arrows->findChild("4"), false);
            }
    }
    if (now == 42) show(part("Arrow_opposite"), true);
    if (!running()) {
        // An announcement read: the farm is the player's again.
        announcing_ = false;
        tutPromptFalse();
        show(upperPanel, true);
        setBlackScreenFalse();
        hideArrow();
        // Has to come after the branch above, where checkTutType raises isClickableOnly for the
        // large form.
        cameraMovement::isStopCameraFun = cameraMovement::isClickableOnly = false;
        if (Farm_UIHandling* hub = Farm_UIHandling::FUM; hub && hub->coinData)
            show(hub->coinData->findChild("coin_decrease"), false);
    }
}

} // namespace qm
