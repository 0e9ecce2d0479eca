#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "state/GameOutbound.h"

namespace qm {

class KeyValueStore;

// The farm tutorial's dialogue: shows each step of FarmTutorialSteps (its text, speaker, face,
// bubble form, arrow and black bands), glides the camera to the step's object and narrows farm
// taps to it. The farm features report what the player did through outbound(engine()).farmTutorial(),
// which this component is while the farm is open. After the tutorial the same panel carries the
// one-off announcements of newly opened goods.
class TutorialHandling : public Component, public FarmTutorialOutbound {
public:
    static TutorialHandling* TH;

    Node* Tutorial_panel = nullptr;
    Node* enterName_Prompt = nullptr;
    Node* upperPanel = nullptr;   // the farm's top bar
    Node* blackScreen = nullptr;  // holds blackScreen_upper and blackScreen_lower
    Node* storyPanel = nullptr;
    Node* tut_text = nullptr;   // the large bubble's text
    Node* tut_text2 = nullptr;  // the compact bubble's, a copy
    Node* tapToContinue = nullptr;
    Node* flowerParticleMarket = nullptr;
    std::string idleFace = "faceIdle", smileFace = "faceSmile";

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;

    // What the farm features call.
    void resetTutorial(bool colliderActive, bool advance) override;
    bool stepDone(int step, bool colliderActive) override;
    void hideArrow() override;
    void resetArrow() override;
    void showCallout(const std::string& text) override;

    void tut_Btn();
    void checkTutType();
    void setBlackScreenTrue();
    void setBlackScreenFalse();
    void tutPromptFalse();

    // The farm starts: the story, the resume rules and the current step, or after the tutorial
    // one announcement and the return from a market level.
    void checkForTut();
    void CheckTutorialForOtherLevels();
    void controlCamera(const std::string& objectPath, const std::string& text);

    bool compact() const { return compact_; }
    // Where the arrow's tip goes for a scene object: the top middle of what takes its taps.
    static Vec3 arrowPointOf(const Node* object);
    void recheckForm();

private:
    KeyValueStore* store() const;
    bool running() const;
    int step() const;
    Node* part(const char* path) const;
    void applyEntry(int step);
    void showBubble();  // a step without its own entry: the bubble at once
    void glide(Vec2 to, float speed, Vec3 pointAt);
    void setTapArea(bool enabled, int step);
    void showSpeaker(int step);
    void setFace(bool smiling);
    void setText(const std::string& text);
    void placeArrow(Vec2 at);
    void placeTapArea();
    bool anyPromptOpen() const;
    bool wantsCompact() const;
    Vec2 compactArrowPlace() const;
    float arrowLift() const;

    void showLoading();

    bool compact_ = false;
    bool announcing_ = false;
    float bubbleLow_ = -450;  // the large bubble's place at the bottom of the screen
    bool bubbleUp_ = false;   // ... moved to the top over an object low on the screen
    Vec3 pointAt_{};          // the world point the arrow's tip shows once the camera arrives
};

} // namespace qm
