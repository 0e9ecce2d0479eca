/*
 * Moves the farm's camera and sorts pointer events into taps, drags and pinches. onPointer records
 * the fingers and, on release, sends a tap to tapAt, which answers water itself and hands other
 * objects to FarmTapRouter. Glides requested through the static glideTo run in update, while drags
 * and pinches are applied in lateUpdate from what onPointer stored. The permitted positions depend
 * on the zoom, so the bounds are computed again whenever the view size changes.
 */
#include "farm/cameraMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTapRouter.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"

namespace qm {

bool cameraMovement::isStopCameraFun = false;
bool cameraMovement::isClickableOnly = false;
bool cameraMovement::isMoveCameraManually = false;
Vec2 cameraMovement::target_position;
float cameraMovement::tutorialCamSpeed = 1;
cameraMovement* cameraMovement::current = nullptr;

void cameraMovement::glideTo(Vec2 target, float camSpeed) {
    // Only records the goal; update moves the camera. A second call before arrival replaces the
    // first goal.
    target_position = target;
    tutorialCamSpeed = camSpeed;
    isMoveCameraManually = true;
}

void cameraMovement::describe(Fields& f) {
    f.number("mapX", mapX);
    f.number("mapY", mapY);
    f.number("speed", speed);
    f.number("orthoZoomSpeed", orthoZoomSpeed);
    f.number("perspectiveZoomSpeed", perspectiveZoomSpeed);
    f.number("zoomSmoothSpeed", zoomSmoothSpeed);
    f.number("minOrtho", minOrtho);
    f.number("maxOrtho", maxOrtho);
    f.flag("isZoomCamera", isZoomCamera);
    // The tap prompts and the splash come with the farm's later parts; the camera works without them.
    f.node("BaseTapPrompt", BaseTapPrompt, false);
    f.node("TimePrompt", TimePrompt, false);
    f.node("FactoryTapPrompt", FactoryTapPrompt, false);
    f.node("water_anim", water_anim, false);
}

void cameraMovement::ops(Ops& o) {
    o.add("instantBtn", [this](Node* button) { FarmTapRouter::checkFunOnClickedObject(*this, button); });
}

void cameraMovement::awake() {
    current = this;
    // These are static and outlive a scene, so they are reset here. A glide requested before this
    // point is dropped.
    isStopCameraFun = isMoveCameraManually = isClickableOnly = false;
    isCameraMoving = false;
    isTap = true;
    zooming_ = false;
    resetCameraBoundries();
}

void cameraMovement::start() { resetCameraBoundries(); }

void cameraMovement::onDestroy() {
    if (current == this) current = nullptr;
}

void cameraMovement::resetCameraBoundries() {
    Camera& cam = engine().camera;
    float vert = cam.orthoSize;
    float horz = vert * kRefWidth / kRefHeight;  // the game area keeps its shape in every window
    bounds = CameraBounds::of({mapX, mapY}, {horz, vert});
}

void cameraMovement::clampCamera() { engine().camera.position = bounds.clamp(engine().camera.position); }

void cameraMovement::falseBasicPrompt() {
    for (Node* p : {FactoryTapPrompt, BaseTapPrompt, TimePrompt})
        if (p) p->setActive(false);
}

void cameraMovement::dropPrompts() {
    falseBasicPrompt();
    FarmSelection::clear();
}

Vec2 cameraMovement::toRef(Vec2 px) const {
    float s = engine().screen.uiScale();
    // At a scale of 1.5, 300 pixels become 200 reference units. A scale of zero or less counts as
    // 1, which avoids dividing by zero.
    return px * (1.f / (s > 0 ? s : 1.f));
}

void cameraMovement::update(float dt) {
    // Kept for onPointer, which gets no frame time of its own.
    lastDt_ = dt;
    Vec2& pos = engine().camera.position;
    // A camera thrown off the map (a bad position) starts again from the centre.
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) pos = {0, 0};
    // The clock for tap lengths stands still while taps are off.
    if (tapsWork()) currentTime_ += dt;
    if (isMoveCameraManually) glide(dt);
    else gliding_ = false;
}

void cameraMovement::glide(float dt) {
    Camera& cam = engine().camera;
    // Hides the arrow once, on the glide's first frame.
    if (!gliding_) {
        gliding_ = true;
        outbound(engine()).farmTutorial().hideArrow();
    }
    Vec2 to = target_position - cam.position;
    float step = dt * 5.f * tutorialCamSpeed, dist = to.length();
    // At speed 1 the camera covers 5 units a second, so 0.1 in a frame of 0.02 s. The last step
    // lands exactly on the goal, which also avoids dividing by a distance of zero.
    cam.position = dist <= step ? target_position : cam.position + to * (step / dist);
    // A goal outside the map is pulled to its edge, so the glide can finish there.
    target_position = bounds.clamp(target_position);
    if ((target_position - cam.position).length() < 1e-4f) {
        cam.position = target_position;
        // The flags go down before the tutorial is told, because resetArrow may start the next
        // glide; clearing them afterwards would cancel it.
        isMoveCameraManually = gliding_ = false;
        outbound(engine()).farmTutorial().resetArrow();
    }
}

void cameraMovement::onPointer(const PointerEvent& e, bool overUI) {
    // Without zoom the farm takes one finger only: a second is not even noticed.
    if (e.pointer < 0 || e.pointer > 1 || (e.pointer == 1 && !isZoomCamera)) return;
    Finger& f = fingers_[e.pointer];
    Vec2 ref = toRef(e.screen);
    f.pos = ref;
    if (e.phase == PointerPhase::Press) {
        f.down = true;
        f.prev = ref;
        // Stays set until no finger is down, so lifting the first finger after a second one joined
        // is not taken for a tap.
        if (e.pointer == 1) secondFinger_ = true;
    }
    if (e.pointer == 0) {
        if (tapsWork()) track(e, lastDt_);
        pan(e, overUI);
        if (e.phase == PointerPhase::Release) {
            // Tested before `down` and secondFinger_ are cleared below. A tap has to be short,
            // must not have dragged the map, and must have begun off the UI.
            if (tapsWork() && isTap && !panned_ && !secondFinger_ && !pressOverUI_) tapAt(e.screen);
            isTap = true;
        }
    }
    if (e.phase == PointerPhase::Release) f.down = false;
    if (fingersDown() == 0) secondFinger_ = false;
}

void cameraMovement::track(const PointerEvent& e, float dt) {
    Vec2 ref = toRef(e.screen);
    switch (e.phase) {
    case PointerPhase::Press:
        startPos_ = ref;
        startTime_ = currentTime_;
        moved_ = false;
        break;
    case PointerPhase::Move:
    case PointerPhase::Release:
        // A release after moves keeps the last move's place and time; without a move, the release
        // itself supplies the end.
        if (e.phase == PointerPhase::Move || !moved_) {
            endPos_ = ref;
            endTime_ = currentTime_;
            // Distance times duration times frame time: 100 units in 0.2 s with frames of 0.02 s
            // give 0.4.
            speedTouch_ = (endPos_ - startPos_) * float((endTime_ - startTime_) * dt);
        }
        if (e.phase == PointerPhase::Move) moved_ = true;
        else touchCalculations();
        break;
    }
}

void cameraMovement::touchCalculations() {
    isTap = endTime_ - startTime_ <= kTapSeconds && std::fabs(speedTouch_.y) < speedY_Lim &&
            std::fabs(speedTouch_.x) < speedX_Lim;
}

void cameraMovement::pan(const PointerEvent& e, bool overUI) {
    if (e.phase == PointerPhase::Press) {
        pressOverUI_ = overUI;
        panned_ = false;
        // The pressing finger is already counted as down, so 1 means it is alone.
        panning_ = isFree() && !overUI && !zooming_ && fingersDown() <= 1;
        pressScreen_ = e.screen;
        camAtPress_ = engine().camera.position;
        return;
    }
    if (e.phase == PointerPhase::Release) {
        // isCameraMoving stays set, so follow can finish the way to the last target.
        panning_ = false;
        return;
    }
    if (!panning_ || !isFree() || zooming_ || fingersDown() > 1) return;
    const Camera& cam = engine().camera;
    const Screen& scr = engine().screen;
    // Measured from the press, not from the last event, so errors don't add up. A finger 2 world
    // units to the right puts the target 2 to the left, and the map follows the finger.
    panTarget_ = camAtPress_ - (cam.screenToWorld(e.screen, scr) - cam.screenToWorld(pressScreen_, scr));
    isCameraMoving = true;
    // Shorter drags still move the camera but leave prompts and selection alone and can still end
    // as a tap.
    if ((panTarget_ - camAtPress_).length() > kDragKeepsPrompts) {
        panned_ = true;
        dropPrompts();
    }
}

void cameraMovement::lateUpdate(float dt) {
    // Zooming ends when the last finger lifts, so a finger left over from a pinch doesn't begin a
    // drag.
    if (zooming_ && fingersDown() == 0) zooming_ = false;
    if (isFree() && isZoomCamera && fingersDown() == 2) pinch(dt);
    else if (isCameraMoving) follow(dt);
    // Saved after pinch, which needs last frame's positions to compare.
    for (Finger& f : fingers_) f.prev = f.pos;
}

void cameraMovement::pinch(float dt) {
    zooming_ = true;
    panning_ = isCameraMoving = false;
    float before = (fingers_[0].prev - fingers_[1].prev).length();
    float now = (fingers_[0].pos - fingers_[1].pos).length();
    // Fingers spreading from 200 to 240 units apart give -40, which shrinks the view size and so
    // zooms in.
    float diff = before - now;
    if (diff == 0) return;
    Camera& cam = engine().camera;
    float target = std::clamp(cam.orthoSize + diff * orthoZoomSpeed, minOrtho, maxOrtho);
    float step = zoomSmoothSpeed * dt;
    // Changes by at most one step a frame and never passes the target.
    cam.orthoSize = std::fabs(target - cam.orthoSize) <= step ? target
                                                              : cam.orthoSize + (target > cam.orthoSize ? step : -step);
    // The bounds have to be computed for the new size before the camera is clamped to them.
    resetCameraBoundries();
    clampCamera();
    if (std::fabs(diff) >= kPinchKeepsPrompts) dropPrompts();
}

void cameraMovement::follow(float dt) {
    if (!isFree()) {
        isCameraMoving = false;
        return;
    }
    Camera& cam = engine().camera;
    Vec2 target = bounds.clamp(panTarget_);
    // Covers a share of the remaining way: with speed 2 and a frame of 0.02 s, a fifth. The cap at
    // 1 keeps a long frame from overshooting.
    float t = std::min(1.f, dt * speed * 5.f);
    cam.position = cam.position + (target - cam.position) * t;
    if ((target - cam.position).length() < 1e-4f) {
        cam.position = target;
        // While the finger is still down the motion stays on, ready for its next move.
        if (!panning_) isCameraMoving = false;
    }
    clampCamera();
}

void cameraMovement::tapAt(Vec2 px) {
    bool overUI = false;
    Node* hit = engine().hitTest(px, &overUI);
    // The press was already checked for UI; this checks the place of release.
    if (!hit || overUI) return;
    // Water gets its splash and sound here and never reaches the router.
    if (hit->name == "water") {
        Vec2 w = engine().camera.screenToWorld(px, engine().screen);
        if (water_anim) {
            water_anim->setWorldPosition({w.x, w.y, 0});
            water_anim->setActive(true);
            playNodeAnimation(engine(), water_anim, "water_anim");
        } else {
            logInfo("farm camera: no water splash in the scene");
        }
        SoundController::play("waterTapSound");
        return;
    }
    FarmTapRouter::checkFunOnClickedObject(*this, hit);
}

} // namespace qm
