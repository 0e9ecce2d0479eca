/*
 * Drives one farm animal through a loop of timed states. start() drops null way points, shuffles
 * the rest and puts the animal on the first, then resetState() draws a state, plays its clip and
 * books its own next run. update() walks only in the move state, one way point after another, and
 * it shifts the animal through moveBy() so that the clip's base position travels with the node.
 */
#include "farm/farmAnimalsHandling.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "shell/SceneNodes.h"

namespace qm {

void farmAnimalsHandling::describe(Fields& f) {
    f.number("speed", speed);
    f.nodes("points", points);
}

void farmAnimalsHandling::ops(Ops& o) {
    o.add("resetState", [this](Node*) { resetState(); });
}

// Each entry swaps with one drawn from the whole list, as the game has always shuffled them.
void farmAnimalsHandling::shufflePoints() {
    int n = int(points.size());
    // range() leaves out its upper bound, so the index stays below n.
    for (int i = 0; i < n; ++i) std::swap(points[size_t(i)], points[size_t(engine().random().range(0, n))]);
}

void farmAnimalsHandling::start() {
    points.erase(std::remove(points.begin(), points.end(), nullptr), points.end());
    if (points.empty()) logWarn("farmAnimalsHandling " + node()->path() + ": no way points; it stays where it is");
    shufflePoints();
    if (!points.empty()) moveBy(points.front()->worldPosition() - restingPosition());
    resetState();
}

// Where the animal stands, without the bob its clip adds.
Vec3 farmAnimalsHandling::restingPosition() const {
    Node* n = node();
    if (n->animator && n->animator->haveBase && n->parent()) {
        // A clip that has lifted the animal 0.2 over its base gives an offset of 0.2, taken off
        // again here.
        Vec3 offset = n->transform.pos - n->animator->basePos;
        return n->worldPosition() - offset;
    }
    return n->worldPosition();
}

void farmAnimalsHandling::moveBy(Vec3 d) {
    Node* n = node();
    d.z = 0;
    n->setWorldPosition(n->worldPosition() + d);
    // A clip that moves the animal moves it about where it now stands.
    if (n->animator && n->animator->haveBase) n->animator->basePos = n->animator->basePos + d;
}

void farmAnimalsHandling::resetState() {
    currentState = engine().random().range(1, 4);
    if (currentState == kIdle) playNodeAnimation(engine(), node(), "idle");
    else if (currentState == kSit) playNodeAnimation(engine(), node(), "sit");
    else {
        shufflePoints();
        movingPoint = 0;
        playNodeAnimation(engine(), node(), "move");
    }
    invoke("resetState", float(engine().random().range(7, 20)));
}

void farmAnimalsHandling::update(float dt) {
    // The last point is never walked to: with 4 points it heads for the first three and then
    // stands until the next resetState().
    if (currentState != kMove || points.empty() || movingPoint >= int(points.size()) - 1) return;
    Node* target = points[size_t(movingPoint)];
    Vec3 to = target->worldPosition() - restingPosition();
    to.z = 0;
    float dist = to.length(), step = dt * (speed + kExtraSpeed);
    // A step that would pass the point lands on it instead, so the animal does not swing back and
    // forth.
    if (dist <= step) {
        moveBy(to);
        ++movingPoint;
        Node* next = points[size_t(std::min(movingPoint, int(points.size()) - 1))];
        if (node()->name == "cow" && next->name == "point2") node()->order = kCowOrder;
        return;
    }
    moveBy(to * (step / dist));
    // Faces the way it walks (the pictures look left).
    float sx = std::fabs(node()->transform.scale.x);
    if (std::fabs(to.x) > 1e-4f) node()->transform.scale.x = to.x > 0 ? -sx : sx;
}

} // namespace qm
