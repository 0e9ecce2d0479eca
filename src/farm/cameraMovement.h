#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "farm/CameraBounds.h"

namespace qm {

// The farm camera: drag to pan, pinch to zoom, kept inside the map; glides by itself when the
// farm tutorial points at something; a tap goes to the farm object under the finger.
// It drives the engine's world camera.
class cameraMovement : public Component {
public:
    // Class-wide switches other parts of the farm set.
    static bool isStopCameraFun;       // a prompt is open: no pan, zoom or tap
    static bool isClickableOnly;       // while stopped, taps still work (the tutorial)
    static bool isMoveCameraManually;  // gliding to target_position
    static Vec2 target_position;
    static float tutorialCamSpeed;
    // The farm camera of the open scene (null outside the farm).
    static cameraMovement* current;

    // The farm map's size, centred on the origin (a scene may give its own).
    static constexpr float kMapX = 67.24f, kMapY = 34.21f;
    // A release counts as a tap within this time and below these finger speeds.
    static constexpr float kTapSeconds = 0.3f, speedX_Lim = 13.f, speedY_Lim = 12.f;
    // A drag or pinch beyond these closes the tap prompts.
    static constexpr float kDragKeepsPrompts = 0.5f, kPinchKeepsPrompts = 2.f;

    float mapX = kMapX, mapY = kMapY;
    float speed = 12;  // pan follow speed
    float orthoZoomSpeed = 0.5f, perspectiveZoomSpeed = 0.5f, zoomSmoothSpeed = 2;
    float minOrtho = 1, maxOrtho = 20;
    bool isZoomCamera = true;
    Node* BaseTapPrompt = nullptr;
    Node* TimePrompt = nullptr;
    Node* FactoryTapPrompt = nullptr;
    Node* water_anim = nullptr;

    CameraBounds bounds;
    bool isTap = true;
    bool isCameraMoving = false;

    // The tutorial's call: glide to a world point at the given speed (1 by default).
    static void glideTo(Vec2 target, float speed = 1);
    // Pans are taken; a tap would reach the world.
    static bool isFree() { return !isStopCameraFun; }
    static bool tapsWork() { return !isStopCameraFun || isClickableOnly; }

    void resetCameraBoundries();
    Vec2 clamped(Vec2 p) const { return bounds.clamp(p); }
    // Hides the three tap prompts (the crop base, time and factory prompts).
    void falseBasicPrompt();
    // A pan or pinch moves the map under the prompts: they hide and nothing stays selected.
    void dropPrompts();
    bool zooming() const { return zooming_; }

    void describe(Fields& f) override;
    // "instantBtn": the time prompt's button, a UI bubble, reaches the farm's tap router here.
    void ops(Ops& o) override;
    void awake() override;
    void start() override;
    void onDestroy() override;
    void update(float dt) override;
    void lateUpdate(float dt) override;
    bool wantsPointer() const override { return true; }
    void onPointer(const PointerEvent& e, bool overUI) override;

private:
    struct Finger {
        bool down = false;
        Vec2 pos, prev;  // reference units; prev is where it was last frame
    };
    int fingersDown() const { return int(fingers_[0].down) + int(fingers_[1].down); }
    Vec2 toRef(Vec2 screenPx) const;
    void track(const PointerEvent& e, float dt);
    void touchCalculations();
    void pan(const PointerEvent& e, bool overUI);
    void tapAt(Vec2 screenPx);
    void glide(float dt);
    void pinch(float dt);
    void follow(float dt);
    void clampCamera();

    Finger fingers_[2];
    double currentTime_ = 0, startTime_ = 0, endTime_ = 0;
    Vec2 startPos_, endPos_, speedTouch_;
    bool moved_ = false, secondFinger_ = false, pressOverUI_ = false;
    bool panning_ = false, zooming_ = false, gliding_ = false;
    // The map moved under the finger further than a tap's wobble: its release is the end of a
    // pan, not a tap on whatever the finger has carried along.
    bool panned_ = false;
    Vec2 pressScreen_, camAtPress_, panTarget_;
    float lastDt_ = 0;
};

} // namespace qm
