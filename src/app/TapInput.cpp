#include "app/TapInput.h"

#include "engine/Engine.h"

namespace qm {

bool screenPointFor(Engine& eng, Node* n, Vec2& out, std::string* why) {
    if (!n->activeInHierarchy()) {
        if (why) *why = n->path() + " is not shown";
        return false;
    }
    if (!n->isUI()) {
        Vec2 p = eng.screenPositionOf(n);
        if (p.x < 0 || p.y < 0 || p.x > float(eng.screen.width) || p.y > float(eng.screen.height)) {
            Vec3 wp = n->worldPosition();
            eng.camera.position = {wp.x, wp.y};
        }
    }
    out = eng.screenPositionOf(n);
    return true;
}

bool tapReaches(Node* hit, Node* target) {
    if (!hit) return false;
    for (Node* n = hit; n; n = n->parent())
        if (n == target) return true;
    if (hit->button)
        for (Node* n = target; n; n = n->parent())
            if (n == hit) return true;
    return false;
}

bool tapNode(Engine& eng, Node* n, std::string* why) {
    Vec2 p;
    if (!screenPointFor(eng, n, p, why)) return false;
    Node* hit = eng.hitTest(p);
    if (!tapReaches(hit, n)) {
        if (why)
            *why = "the tap at (" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ") reaches " +
                   (hit ? hit->path() : std::string("nothing")) + ", not " + n->path();
        return false;
    }
    eng.pushPointer({PointerPhase::Press, 0, p});
    eng.pushPointer({PointerPhase::Release, 0, p});
    return true;
}

} // namespace qm
