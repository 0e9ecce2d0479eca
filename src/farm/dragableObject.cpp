#include "farm/dragableObject.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "farm/FarmTapRouter.h"
#include "farm/FarmToolTarget.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "shell/SceneNodes.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
struct Box {
    Vec2 centre, half;
};

// A node's box in its own space (world units for the map, reference units for the UI), as the
// engine's hit test sees it: the collider when it has one, else its picture.
bool boxOf(const Node* n, Box& out) {
    Vec3 wp = n->worldPosition(), ws = n->worldScale();
    Vec2 size, offset;
    if (n->collider && n->collider->enabled) {
        size = n->collider->circle ? Vec2{2 * n->collider->radius, 2 * n->collider->radius} : n->collider->size;
        offset = n->collider->offset;
    } else if (n->sprite && n->sprite->enabled) {
        size = n->sprite->size;
    } else {
        return false;
    }
    out.centre = {wp.x + offset.x * ws.x, wp.y + offset.y * ws.y};
    out.half = {std::fabs(size.x * ws.x) / 2.f, std::fabs(size.y * ws.y) / 2.f};
    return true;
}

FarmToolTarget* toolTargetOf(Node* n) {
    if (!n) return nullptr;
    for (auto& c : n->components())
        if (auto* t = dynamic_cast<FarmToolTarget*>(c.get())) return t;
    return nullptr;
}

// The target's nodes a tool can be dropped on: itself and what lies below it, shown and tappable.
void dropSpots(Node* n, std::vector<Node*>& out) {
    if (!n->activeInHierarchy()) return;
    if (n->collider && n->collider->enabled) out.push_back(n);
    for (auto& c : n->children()) dropSpots(c.get(), out);
}
} // namespace

void dragableObject::describe(Fields& f) {
    f.flag("isDraggable", isDraggable);
    f.flag("isCutter", isCutter);
    f.flag("isCollector", isCollector);
    f.flag("isUpgradeFactory", isUpgradeFactory);
    f.flag("isRepairFactory", isRepairFactory);
    f.text("requiredParentKey", requiredParentKey);
    f.numbers("dropSize", dropSize);
    f.requireClip("scale2");
}

void dragableObject::awake() {
    home_ = node()->transform.pos;
    if (!dropSize.empty() && dropSize.size() != 2) {
        logWarn("dragableObject " + node()->path() + ": dropSize needs a width and a height; the whole picture counts");
        dropSize.clear();
    }
}

// Shown again (its prompt reopened), the tool is back in its place.
void dragableObject::onEnable() { node()->transform.pos = home_; }

// A prompt hidden under a held tool lets the tool go, and the camera with it.
void dragableObject::onDisable() {
    if (!pressed_) return;
    release();
}

bool dragableObject::pressedOnMe(const PointerEvent& e, bool overUI) const {
    if (!overUI || !node()->activeInHierarchy()) return false;
    for (const Node* p = node(); p; p = p->parent())
        if (p->ignoresClicks) return false;
    for (Node* hit = engine().hitTest(e.screen); hit; hit = hit->parent())
        if (hit == node()) return true;
    return false;
}

void dragableObject::onPointer(const PointerEvent& e, bool overUI) {
    if (e.pointer == 1) {
        if (e.phase == PointerPhase::Press) secondFinger_ = true;
        if (e.phase == PointerPhase::Release) secondFinger_ = false;
        return;
    }
    if (e.pointer != 0) return;
    switch (e.phase) {
    case PointerPhase::Press:
        if (pressedOnMe(e, overUI)) {
            press();
            if (pressed_) follow(e.screen);
        }
        break;
    case PointerPhase::Move:
        if (pressed_) follow(e.screen);
        break;
    case PointerPhase::Release:
        if (pressed_) release();
        break;
    }
}

void dragableObject::press() {
    if (!isDraggable) {
        // The upgrade tool is a button: its factory opens the upgrade prompt, which holds the camera.
        if (isUpgradeFactory) FarmTapRouter::callOn(requestParent, "openUpgradePanel", node(), "the factory");
        return;
    }
    pressed_ = true;
    cameraMovement::isStopCameraFun = true;
}

void dragableObject::follow(Vec2 screenPx) {
    if (!isDraggable || !cameraMovement::isStopCameraFun || secondFinger_) return;
    Engine& eng = engine();
    Vec2 finger = eng.camera.screenToWorld(screenPx, eng.screen);
    Vec2 at = worldToUi(eng, {finger.x, finger.y + kLift, 0});
    node()->setWorldPosition({at.x, at.y, node()->worldPosition().z});
}

void dragableObject::release() {
    pressed_ = false;
    node()->transform.pos = home_;
    cameraMovement::isStopCameraFun = false;
    playNodeAnimation(engine(), node(), "dragItem");
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (isCutter && s && getFlag(*s, keys::isTutorialActive) && node()->parent()) node()->parent()->setActive(false);
}

void dragableObject::drop() {
    pressed_ = false;
    node()->transform.pos = home_;
}

void dragableObject::update(float) {
    if (pressed_) checkOverlaps();
}

bool dragableObject::overlaps(const Node* target) const {
    Box tool, spot;
    if (!target || !boxOf(node(), tool) || !boxOf(target, spot)) return false;
    if (dropSize.size() == 2) {
        Vec3 ws = node()->worldScale();
        tool.half = {std::fabs(dropSize[0] * ws.x) / 2.f, std::fabs(dropSize[1] * ws.y) / 2.f};
    }
    // The tool is drawn in the UI overlay; the target lies on the map.
    const Engine& eng = engine();
    float perUnit = worldToUi(eng, {1, 0, 0}).x - worldToUi(eng, {0, 0, 0}).x;
    if (perUnit <= 0) return false;
    Vec2 centre = uiToWorld(eng, tool.centre);
    Vec2 half = tool.half * (1.f / perUnit);
    return std::fabs(centre.x - spot.centre.x) <= half.x + spot.half.x &&
           std::fabs(centre.y - spot.centre.y) <= half.y + spot.half.y;
}

void dragableObject::checkOverlaps() {
    FarmToolTarget* target = toolTargetOf(requestParent);
    if (!target) {
        if (requestParent) warnOnce("dragableObject " + node()->path() + ": " + requestParent->path() + " takes no tools");
        return;
    }
    bool oneShot = isCollector || isRepairFactory;
    std::vector<Node*> spots;
    dropSpots(requestParent, spots);
    for (Node* spot : spots) {
        if (!pressed_ || (oneShot && !isCanWork)) return;
        if (!overlaps(spot)) continue;
        if (target->toolOver(*this, spot) && oneShot) isCanWork = false;
    }
}

} // namespace qm
