/*
 * Runs the star rating prompt and sends the player on by the number of stars: to the store page
 * from four up, to the feedback form below that. A star tap stores starGiven, which the submit
 * button then reads. While the feedback form is open, stars and submit do nothing. On the farm,
 * opening the prompt stops the camera, so the paths that close the whole prompt release it again.
 */
#include "progression/RateUsPrompt.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/StorePage.h"
#include "progression/RatingCount.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr int kStars = 5;
constexpr int kStoreRating = 4;  // from this many stars the store page opens

// The hint is activated before its animation is played, because openRatingPrompt() leaves it
// hidden.
void restartHint(Engine& engine, Node* hint) {
    if (!hint) return;
    hint->setActive(true);
    playNodeAnimation(engine, hint, "scale2");
}
} // namespace

void RateUsPrompt::describe(Fields& f) {
    f.node("rate_us_submit_prompt", rate_us_submit_prompt, false);
    f.flag("onFarm", onFarm);
    for (int i = 1; i <= kStars; ++i) f.requirePath("./prompt/" + std::to_string(i) + "/fill");
    f.requirePath("./prompt/rate_Yes_btn/Label");
    f.requireSound("uibuttonClickSound");
}

void RateUsPrompt::ops(Ops& o) {
    o.add("openRatingPrompt", [this](Node*) { openRatingPrompt(); });
    o.add("rateUsStarsTap", [this](Node* star) { rateUsStarsTap(star); });
    o.add("rate_Yes_btn", [this](Node* b) { rate_Yes_btn(b); });
    o.add("rateNo", [this](Node*) { rateNo(); });
    o.add("rateFeedNo", [this](Node*) { rateFeedNo(); });
}

// Takes the rating slot only if standingIn() holds for its current part, so a part installed
// earlier keeps it.
void RateUsPrompt::awake() {
    GameOutbound& door = outbound(engine());
    if (door.standingIn(door.rating())) door.install(static_cast<RatingOutbound*>(this));
    else logInfo("RateUsPrompt: another rating part answers the door; this prompt opens only by its own buttons");
}

void RateUsPrompt::onDestroy() {
    // Clears the slot only if this prompt holds it; otherwise another part's entry would be
    // removed. The cast tells install() which kind of part is meant.
    if (&outbound(engine()).rating() == this) outbound(engine()).install(static_cast<RatingOutbound*>(nullptr));
}

bool RateUsPrompt::formOpen() const { return rate_us_submit_prompt && rate_us_submit_prompt->activeSelf(); }

void RateUsPrompt::releaseCamera() {
    if (onFarm) cameraMovement::isStopCameraFun = false;
}

void RateUsPrompt::openRatingPrompt() {
    if (onFarm) cameraMovement::isStopCameraFun = true;
    // A form left active would make formOpen() true and block the stars and the submit button.
    if (rate_us_submit_prompt) rate_us_submit_prompt->setActive(false);
    if (Node* hint = scenePart(node(), "prompt/rate_Yes_btn/Label")) hint->setActive(false);
    openPrompt(*this, node());
}

void RateUsPrompt::checkForRateUs() {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (s && countRatingEvent(*s)) openRatingPrompt();
}

void RateUsPrompt::rateUsStarsTap(Node* star) {
    if (formOpen() || !star) return;
    int n = 0;
    const std::string& name = star->name;
    // The whole name must be a number from 1 to 5: "3" passes, while "3a" fails because parsing
    // stops before the end.
    if (auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
        ec != std::errc() || end != name.data() + name.size() || n < 1 || n > kStars) {
        logWarn("rateUsStarsTap: " + star->path() + " is not a star 1.." + std::to_string(kStars));
        return;
    }
    starGiven = n;
    // All fills go off first, so going from 5 stars to 2 leaves only fills 1 and 2 lit.
    for (int i = 1; i <= kStars; ++i)
        if (Node* fill = node()->find("prompt/" + std::to_string(i) + "/fill")) fill->setActive(false);
    for (int i = 1; i <= starGiven; ++i)
        if (Node* fill = node()->find("prompt/" + std::to_string(i) + "/fill")) {
            fill->setActive(true);
            playNodeAnimation(engine(), fill, "scale2");
        }
    SoundController::play("uibuttonClickSound");
}

void RateUsPrompt::rate_Yes_btn(Node* button) {
    if (formOpen()) return;
    if (starGiven <= 0) {
        restartHint(engine(), button ? button->findChild("Label") : nullptr);
        return;
    }
    KeyValueStore* s = engine().service<KeyValueStore>();
    // Written before the branch on the star count, so a low rating marks the prompt as done too.
    if (s) s->setInt(keys::isRateUsDone, 1);
    if (starGiven >= kStoreRating) {
        if (StorePage* page = engine().service<StorePage>()) page->open();
        else logWarn("RateUsPrompt: no store page to open");
        node()->setActive(false);
        releaseCamera();
        if (onFarm) outbound(engine()).ads().hideBanners();
        return;
    }
    if (!rate_us_submit_prompt) {
        logWarn("RateUsPrompt: no feedback form; the prompt closes");
        rateNo();
        return;
    }
    openPrompt(*this, rate_us_submit_prompt);
}

void RateUsPrompt::rateNo() {
    // The camera is released in the callback given to closePrompt(), not at the moment of the tap.
    closePrompt(*this, node(), kPromptHideDelay, [this] { releaseCamera(); });
}

void RateUsPrompt::rateFeedNo() {
    if (rate_us_submit_prompt) closePrompt(*this, rate_us_submit_prompt);
}

// Hides form and prompt directly, without closePrompt(), so the camera is released at once.
void RateUsPrompt::closeAfterFeedback() {
    if (rate_us_submit_prompt) rate_us_submit_prompt->setActive(false);
    node()->setActive(false);
    releaseCamera();
}

} // namespace qm
