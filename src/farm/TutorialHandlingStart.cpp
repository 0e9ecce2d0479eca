// The farm's start as the tutorial sees it: the story, the resume rules, the step shown again;
// after the tutorial one announcement per start and the return from a market level.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FarmTutorialSteps.h"
#include "farm/Farm_UIHandling.h"
#include "farm/TutorialHandling.h"
#include "farm/cameraMovement.h"
#include "farm/farmCustomerhandling.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelProgress.h"
#include "progression/LevelsHandling.h"
#include "shell/LoadingBar.h"
#include "shell/SceneNodes.h"
#include "shell/changeRandomBGSOUND.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kLoadingPanel = "UI Root/loadingScreen_panel";
constexpr const char* kPlay = "MarketHandling/play";
constexpr float kFactoryRaise = 3;
} // namespace

// Called when the farm starts. A running tutorial is put back on a step it can resume from and
// shown; otherwise the panel is cleared and the start passes to announcements and the return from
// a market level.
void TutorialHandling::checkForTut() {
    KeyValueStore* s = store();
    if (!s) return;
    if (!running()) {
        if (Tutorial_panel) Tutorial_panel->setActive(false);
        setBlackScreenFalse();
        CheckTutorialForOtherLevels();
        return;
    }
    int saved = step();
    if (saved == 0 && storyPanel && storyPanel->activeInHierarchy())
        if (auto* bg = changeRandomBGSOUND::find(engine())) bg->storySound();
    cameraMovement::isStopCameraFun = cameraMovement::isClickableOnly = true;
    // A saved step may not be one that can be picked up after a restart, so resume() names the
    // step to show, and may add a selection and a place for the camera. Whether factory 1 is
    // bought is part of that choice.
    auto r = FarmTutorialSteps::resume(saved, s->getInt(keys::factoryBought(1)) != 0);
    // Written when something differs: a saved step 5 that resumes at 5 with no target causes no
    // write.
    if (r.step != saved || r.target >= 0) {
        bool ok = withinOperation(engine(), [&] {
            s->setInt(keys::TutorialActiveStep, r.step);
            if (r.target >= 0) s->setInt(keys::clickedObjectNo, r.target);
        });
        // After a failed write resetTutorial below reads the old step from the store and shows
        // that one.
        if (!ok) logWarn("TutorialHandling: the step to resume at could not be saved; step " + std::to_string(saved) + " stays");
    }
    if (r.cameraAt)
        if (Node* obj = engine().find(r.cameraAt)) {
            Vec3 at = obj->worldPosition();
            // Started before resetTutorial on purpose: if the step has a glide of its own, its
            // goal replaces this one.
            glide({at.x, at.y + r.raise}, 1, arrowPointOf(obj));
        }
    if (Tutorial_panel) {
        Tutorial_panel->setActive(true);
        showScenePart(Tutorial_panel, "Tut", true);
    }
    // Shows the saved step without advancing it, and hides the panel again if the story screen is
    // still up.
    resetTutorial(true, false);
}

void TutorialHandling::CheckTutorialForOtherLevels() {
    KeyValueStore* s = store();
    if (!s) return;
    const int level = maxOpenLevelOf(readLevelDetail(*s));
    for (const auto& row : FarmTutorialSteps::announcements()) {
        // The first row that is reached and unmarked takes this start. With level 5 open and
        // unmarked rows for 3 and 5, the row for 3 is shown now and the other waits for a later
        // start.
        if (level < row.level || s->getInt(row.markKey) != 0) continue;
        // The mark goes first: an announcement is never shown twice, even if the farm closes now.
        if (row.markedHere && !withinOperation(engine(), [&] { s->setInt(row.markKey, 1); })) {
            logWarn("TutorialHandling: the announcement's mark " + row.markKey + " could not be saved; not shown");
            // Leaves altogether, so no later row is tried and the level screen's loading doesn't
            // start either.
            return;
        }
        // This row's mark is not written here, so the row comes up again at each start until the
        // mark is set elsewhere.
        if (!row.markedHere) {
            Node* c = engine().find(row.cameraAt);
            if (auto* customer = c ? c->get<farmCustomerhandling>() : nullptr) customer->showCustomerTut();
            else logWarn(std::string("TutorialHandling: no farm customer at ") + row.cameraAt);
        }
        controlCamera(row.cameraAt, row.text);
        return;
    }
    if (LevelsHandling::openOnArrival) {
        // Back from a won level by its next button: straight on to the level screen over the market.
        if (Node* play = engine().find(kPlay); play && cameraMovement::current)
            engine().camera.position = cameraMovement::current->clamped(play->worldPosition().xy());
        // The camera was placed directly, without a glide, and is now held while the loading panel
        // is up.
        cameraMovement::isStopCameraFun = cameraMovement::isClickableOnly = true;
        showLoading();
    } else if (Farm_UIHandling::isfromStore) {
        showLoading();
    }
}

// The level screen's loading panel with a tip, until the farm's loading bar is full.
void TutorialHandling::showLoading() {
    Node* loading = engine().find(kLoadingPanel);
    if (!loading) return;
    loading->setActive(true);
    showLoadingTip(engine(), loading);
    Node* bar = loading->find("bar/barFill");
    if (bar) bar->setFill(0);
    // The panel closes in the bar's completion callback, so it stays up for as long as the
    // sequence runs.
    startSequence("barFill_anim", runLoadingBar(bar, [loading] { loading->setActive(false); }));
}

void TutorialHandling::controlCamera(const std::string& objectPath, const std::string& text) {
    // The announcement takes the farm start: the level screen waits for the next one.
    LevelsHandling::openOnArrival = false;
    cameraMovement::isStopCameraFun = cameraMovement::isClickableOnly = true;
    if (Node* obj = engine().find(objectPath)) {
        Vec3 at = obj->worldPosition();
        // For a path containing "Factory" the camera stops 3 units above the object, so y 2 gives
        // 5; the arrow still points at the object's own top.
        float raise = objectPath.find("Factory") != std::string::npos ? kFactoryRaise : 0;
        glide({at.x, at.y + raise}, 1, arrowPointOf(obj));
    } else {
        // The announcement still appears, but without a glide there is no arrival to place its
        // arrow.
        logWarn("TutorialHandling: the announcement points at a missing " + objectPath);
    }
    if (!Tutorial_panel) return;
    // Lets resetArrow act on arrival although no tutorial is running. tut_Btn clears it once the
    // announcement is tapped.
    announcing_ = true;
    Tutorial_panel->setActive(true);
    showScenePart(Tutorial_panel, "Tut", true);
    // An earlier step may have left the tap area off, and tut_Btn would then ignore the tap that
    // closes the announcement.
    if (Node* bg = scenePart(Tutorial_panel, "Tut/bg"); bg && bg->button) bg->button->interactable = true;
    if (tapToContinue) {
        tapToContinue->setActive(true);
        playNodeAnimation(engine(), tapToContinue, "tapAgain");
    }
    setText(text);
    // Starts in the large form whatever is open; when the camera arrives, resetArrow chooses the
    // form again.
    compact_ = false;
    showScenePart(Tutorial_panel, "Tut/type1", true);
    showScenePart(Tutorial_panel, "Tut/type2", false);
    showScenePart(Tutorial_panel, "Tut/type1/callout", true);
    showSpeaker(0);
    setFace(false);
    // Needs compact_ and the form set above, since it copies the visible bubble's place and size.
    placeTapArea();
    if (upperPanel) upperPanel->setActive(true);
}

} // namespace qm
