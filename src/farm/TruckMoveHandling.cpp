/*
 * Moves the truck's drawings together along a list of points and picks which one is seen, and
 * facing which way, on each leg. drive() sets isTruckMoving, update() then steps towards
 * movingPoints[currentpoint], and reachedPoint() advances the index and turns, pauses or stops the
 * truck. Stopping leaves currentpoint as it is, so a new trip has to set it back first.
 */
#include "farm/TruckMoveHandling.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "shell/SceneNodes.h"

namespace qm {

namespace {
constexpr const char* kWheelClip = "truckWheel";
} // namespace

void TruckMoveHandling::describe(Fields& f) {
    f.nodes("drawings", drawings);
    f.nodes("wheels", wheels);
    f.nodes("movingPoints", movingPoints);
    f.number("truckSpeed", truckSpeed);
    f.requireClip(kWheelClip);
}

void TruckMoveHandling::awake() {
    truckSpeed = 1;
    currentpoint = 0;
    if (drawings.size() < 2) logWarn("TruckMoveHandling " + node()->path() + ": fewer than two drawings; the truck shows what it has");
    if (movingPoints.size() < 4) logWarn("TruckMoveHandling " + node()->path() + ": its path has fewer than four points");
    stopTruck();
}

void TruckMoveHandling::show(int drawing, bool mirrored) {
    for (size_t i = 0; i < drawings.size(); ++i) {
        Node* d = drawings[i];
        if (!d) continue;
        d->setActive(int(i) == drawing);
        // Starting from the absolute value makes this repeatable: a mirrored scale of -2 stays -2
        // when mirrored again.
        d->transform.scale.x = mirrored ? -std::fabs(d->transform.scale.x) : std::fabs(d->transform.scale.x);
    }
}

void TruckMoveHandling::stopTruck() {
    isTruckMoving = false;
    show(0, true);
    for (Node* w : wheels)
        if (w && w->animator) w->animator->playing = false;
}

void TruckMoveHandling::startTruck() {
    for (Node* w : wheels) playNodeAnimation(engine(), w, kWheelClip);
}

void TruckMoveHandling::SetTruckoutside() {
    show(0, false);
    if (size_t(kOutOfSightPoint) < movingPoints.size() && movingPoints[kOutOfSightPoint])
        placeAt(movingPoints[kOutOfSightPoint]->worldPosition());
    // The truck now stands on the point it is heading for, so the next drive() reaches it at once
    // and goes on to the following leg.
    currentpoint = kOutOfSightPoint;
}

Vec3 TruckMoveHandling::position() const {
    return !drawings.empty() && drawings[0] ? drawings[0]->worldPosition() : node()->worldPosition();
}

void TruckMoveHandling::placeAt(Vec3 world) {
    for (Node* d : drawings)
        if (d) {
            Vec3 p = world;
            // Each drawing keeps its own depth, so moving the truck does not change what it is
            // drawn in front of.
            p.z = d->worldPosition().z;
            d->setWorldPosition(p);
        }
}

void TruckMoveHandling::drive() {
    isTruckMoving = true;
    startTruck();
}

void TruckMoveHandling::update(float dt) {
    if (!isTruckMoving) return;
    if (currentpoint < 0 || size_t(currentpoint) >= movingPoints.size() || !movingPoints[size_t(currentpoint)]) {
        stopTruck();
        return;
    }
    Vec3 at = position();
    Vec3 to = movingPoints[size_t(currentpoint)]->worldPosition();
    to.z = at.z;
    Vec3 d = to - at;
    float left = std::sqrt(d.x * d.x + d.y * d.y);
    float step = dt * kPace * truckSpeed;
    // With 10 left and a step of 2 it moves a fifth of the way. With 1 left it lands exactly on
    // the point, which also keeps a distance of 0 out of the division.
    if (left > step) {
        placeAt(at + d * (step / left));
        return;
    }
    placeAt(to);
    reachedPoint();
}

void TruckMoveHandling::reachedPoint() {
    ++currentpoint;
    switch (currentpoint) {
    case 1: show(1, true); break;
    case 2: isTruckMoving = false; break;  // out of sight: it waits for the last leg
    case 3: show(0, false); break;
    case 4: show(1, false); break;
    default: break;
    }
    if (size_t(currentpoint) >= movingPoints.size()) stopTruck();
}

} // namespace qm
