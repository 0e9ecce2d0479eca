/*
 * Sends a node's child icons flying to a target, one after another. Enabling the node starts the
 * send() sequence, which releases icons into flying_ with short waits between them. update() moves
 * whatever is in that list and takes out each icon that arrives, so early icons are already flying
 * while later ones still wait.
 */
#include "farm/newCoinAnim.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "shell/SceneNodes.h"

namespace qm {

namespace {
constexpr const char* kSend = "send";
constexpr int kAboveEverything = 15001;  // the picked basket's count reads over the whole floor
} // namespace

void newCoinAnim::describe(Fields& f) {
    f.node("target", target, false);
    f.node("scalingIcon", scalingIcon, false);
    f.number("speed", speed);
}

void newCoinAnim::awake() {
    // These two are placed in UI units by a caller that thinks in world units of the camera.
    if (target && (node()->name == "coin_animation" || node()->name == "AfterPickingBasket")) {
        // With an orthoSize of 5, a target at (2, 1) moves to (10, 5). Only a target that is
        // already set is scaled.
        float k = engine().camera.orthoSize;
        target->transform.pos = {target->transform.pos.x * k, target->transform.pos.y * k, 0};
    }
}

void newCoinAnim::onEnable() {
    if (!target) target = engine().find("targetPos");
    if (!target) logWarn("newCoinAnim " + node()->path() + ": no target to fly to");
    // Icons left over from an earlier showing must not go on flying.
    flying_.clear();
    startSequence(kSend, send());
}

Task newCoinAnim::send() {
    const std::string& kind = node()->name;
    std::vector<Node*> icons;
    for (auto& c : node()->children()) icons.push_back(c.get());
    // Icons start from where they stand. The third is released after 0.4 + 3 × 0.1 = 0.7 seconds,
    // and a hidden icon still uses up its 0.1.
    if (kind == "cropAnimation") {
        co_await wait(0.4);
        for (Node* icon : icons) {
            co_await wait(0.1);
            if (icon->activeSelf()) flying_.push_back(icon);
        }
    } else if (kind == "AfterPickingBasket") {
        // Hidden icons are skipped without a wait; the others start from the parent's origin.
        for (Node* icon : icons) {
            if (!icon->activeSelf()) continue;
            if (Node* first = icon->child(0); first && first->label) first->order = kAboveEverything;
            co_await wait(0.1);
            icon->transform.pos = {0, 0, 0};
            flying_.push_back(icon);
        }
    } else {
        for (Node* icon : icons) {
            co_await wait(0.1);
            // arrived() hid the icons, so they are switched on again for each showing.
            icon->setActive(true);
            icon->transform.pos = {0, 0, 0};
            flying_.push_back(icon);
        }
    }
}

void newCoinAnim::update(float dt) {
    if (!target) return;
    Vec3 to = target->worldPosition();
    float step = dt * 4 * speed;
    for (size_t i = 0; i < flying_.size();) {
        Node* icon = flying_[i];
        Vec3 at = icon->worldPosition();
        Vec3 d = {to.x - at.x, to.y - at.y, 0};
        float dist = std::sqrt(d.x * d.x + d.y * d.y);
        // Also catches a distance of zero, which the division below could not take. The icon keeps
        // its own z.
        if (dist <= step) {
            icon->setWorldPosition({to.x, to.y, at.z});
            // The next icon slides into index i, so i is not advanced.
            flying_.erase(flying_.begin() + long(i));
            arrived(icon);
            continue;
        }
        icon->setWorldPosition({at.x + d.x / dist * step, at.y + d.y / dist * step, at.z});
        ++i;
    }
}

void newCoinAnim::arrived(Node* icon) {
    icon->setActive(false);
    for (Node* n : {target, scalingIcon})
        if (n && n->animator && !n->animator->defaultState.empty())
            playNodeAnimation(engine(), n, n->animator->defaultState);
}

} // namespace qm
