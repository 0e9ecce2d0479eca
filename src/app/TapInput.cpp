/*
 * Turns "tap this node" into pointer events at a screen point, after checking that the tap would
 * land. tapNode gets the point from screenPointFor, which may pan the camera, then hit-tests it
 * and asks tapReaches whether the node found will do. botTap wraps this for automatic play, while
 * inPlayersView answers a visibility question without lasting effect.
 */
#include "app/TapInput.h"

#include "engine/HostAdsView.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/cameraMovement.h"

namespace qm {

// Writes out only on success. A camera moved here stays moved, so later screen positions follow
// the new view.
bool screenPointFor(Engine& eng, Node* n, Vec2& out, std::string* why) {
    if (!n->activeInHierarchy()) {
        if (why) *why = n->path() + " is not shown";
        return false;
    }
    if (!n->isUI() && !eng.screen.inGameArea(eng.screenPositionOf(n))) {
        Vec3 wp = n->worldPosition();
        if (cameraMovement* cam = cameraMovement::current) {
            // The farm camera: a player's pan, which stops at the map's edges.
            if (!cameraMovement::isFree()) {
                if (why) *why = "the farm camera is frozen (a prompt is open), so " + n->path() + " cannot be brought into view";
                return false;
            }
            eng.camera.position = cam->clamped(wp.xy());
            // Clamping can stop the camera short of the node, so its position is tested again
            // after the move.
            if (!eng.screen.inGameArea(eng.screenPositionOf(n))) {
                if (why) *why = n->path() + " cannot be reached: the camera stops at the map's edge before it comes into view";
                return false;
            }
        } else {
            eng.camera.position = {wp.x, wp.y};
        }
    }
    out = eng.screenPositionOf(n);
    return true;
}

bool inPlayersView(Engine& eng, Node* n) {
    if (!n->activeInHierarchy()) return false;
    if (n->isUI()) return true;
    // The camera is moved just to measure and then put back, so callers see no pan. Unlike
    // screenPointFor, this ignores whether the camera is frozen.
    Vec2 saved = eng.camera.position;
    Vec3 wp = n->worldPosition();
    eng.camera.position = cameraMovement::current ? cameraMovement::current->clamped(wp.xy()) : Vec2{wp.x, wp.y};
    bool seen = eng.screen.inGameArea(eng.screenPositionOf(n));
    eng.camera.position = saved;
    return seen;
}

bool tapReaches(Node* hit, Node* target) {
    if (!hit) return false;
    for (Node* n = hit; n; n = n->parent())
        if (n == target) return true;
    // A hit on an ancestor counts only if it has a button: tapping a label inside a button reaches
    // the button, but a plain panel behind the label does not count.
    if (hit->button)
        for (Node* n = target; n; n = n->parent())
            if (n == hit) return true;
    return false;
}

bool tapNode(Engine& eng, Node* n, std::string* why) {
    Vec2 p;
    if (!screenPointFor(eng, n, p, why)) return false;
    if (const HostAdsView* host = eng.service<HostAdsView>(); host && host->hostInterstitialShown()) {
        if (why) *why = "the host's interstitial covers the game: a tap on " + n->path() + " reaches it";
        return false;
    }
    bool overUI = false;
    Node* hit = eng.hitTest(p, &overUI);
    // A frozen farm camera blocks only taps that land outside the UI, so a prompt's own buttons
    // still work.
    if (!overUI && cameraMovement::current && !cameraMovement::tapsWork()) {
        if (why) *why = "the farm camera is frozen (a prompt is open): a tap on " + n->path() + " reaches nothing";
        return false;
    }
    if (!tapReaches(hit, n)) {
        if (why)
            *why = "the tap at (" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ") reaches " +
                   (hit ? hit->path() : std::string("nothing")) + ", not " + n->path();
        return false;
    }
    // Press and release share pointer 0 and one point, which makes a tap and not a drag.
    eng.pushPointer({PointerPhase::Press, 0, p});
    eng.pushPointer({PointerPhase::Release, 0, p});
    return true;
}

// taps and last change only when the tap was sent; the reason for a refusal is dropped.
bool botTap(Engine& engine, Node* node, const char* why, int& taps, std::string& last) {
    std::string reason;
    if (!node || !tapNode(engine, node, &reason)) return false;
    ++taps;
    last = std::string(why) + ": " + node->path();
    logDebug("autopilot: " + last);
    return true;
}

} // namespace qm
