/*
 * Puts a bubble over a world point and keeps it inside the reference area. It measures the bubble
 * from its direct children's sprites, turns the world point into UI units, clamps the bubble's
 * origin, then shifts the tail back towards the point.
 */
#include "farm/FarmPromptPlacement.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/SceneNodes.h"

namespace qm {

namespace {
struct Extent {
    float left = 0, right = 0, bottom = 0, top = 0;
};

// The bubble's pictures around its own origin.
Extent extentOf(const Node* prompt) {
    Extent e;
    // Without this flag the box would start from the zero extent and always take in the origin,
    // even when no picture reaches it.
    bool any = false;
    for (auto& c : prompt->children()) {
        if (!c->sprite) continue;
        Vec3 p = c->transform.pos;
        float hx = c->sprite->size.x * c->transform.scale.x / 2.f, hy = c->sprite->size.y * c->transform.scale.y / 2.f;
        if (!any) e = {p.x - hx, p.x + hx, p.y - hy, p.y + hy};
        e = {std::min(e.left, p.x - hx), std::max(e.right, p.x + hx), std::min(e.bottom, p.y - hy), std::max(e.top, p.y + hy)};
        any = true;
    }
    return e;
}
} // namespace

void FarmPromptPlacement::placeOver(Engine& engine, Node* prompt, Vec3 world) {
    if (!prompt) {
        logWarn("farm prompt placement: no prompt to place");
        return;
    }
    Extent e = extentOf(prompt);
    Vec2 anchor = worldToUi(engine, {world.x, world.y + kAbove, 0});
    Vec2 at = {anchor.x, anchor.y - e.bottom};
    const float halfW = kRefWidth / 2.f - kMargin, halfH = kRefHeight / 2.f - kMargin;
    // `std::clamp` needs its low bound no greater than its high one. A bubble wider than the area
    // would swap them, so the inner max pins its left edge at the margin instead.
    at.x = std::clamp(at.x, -halfW - e.left, std::max(-halfW - e.left, halfW - e.right));
    at.y = std::clamp(at.y, -halfH - e.bottom, std::max(-halfH - e.bottom, halfH - e.top));
    // The extent was measured without the prompt's own scale, so it only holds at scale 1.
    prompt->transform.scale = {1, 1, 1};
    prompt->setWorldPosition({at.x, at.y, prompt->worldPosition().z});
    // A bubble held back from the edge still points at its object: its tail slides along it.
    if (Node* tail = prompt->findChild("tail"); tail && tail->sprite) {
        // A bubble 200 wide gives 100 - 40, so the tail moves at most 60 either way.
        float reach = std::max(0.f, (e.right - e.left) / 2.f - kTailInset);
        tail->transform.pos.x = std::clamp(anchor.x - at.x, -reach, reach);
    }
}

} // namespace qm
