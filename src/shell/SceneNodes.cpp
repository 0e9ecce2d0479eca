/*
 * Finds parts of a scene by path and shows, animates or reorders them, and converts points between
 * the world and the UI overlay. The helpers that take a node pointer accept null, so a lookup's
 * result can be passed on unchecked. scenePart warns about a missing part, while scenePartShown
 * just answers false.
 */
#include "shell/SceneNodes.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

Node* scenePart(Node* parent, std::string_view path) {
    if (!parent) return nullptr;
    Node* n = parent->find(path);
    if (!n) warnOnce(parent->path() + " has no " + std::string(path));
    return n;
}

void showScenePart(Node* parent, std::string_view path, bool shown) {
    if (Node* n = scenePart(parent, path)) n->setActive(shown);
}

bool scenePartShown(Node* parent, std::string_view path) {
    Node* n = parent ? parent->find(path) : nullptr;
    return n && n->activeSelf();
}

// An animator may map the state to a clip of another name; a state it does not list is taken as
// the clip's name. The clip found here serves only the check, as playAnimation is given the state.
void playNodeAnimation(Engine& engine, Node* node, const std::string& state) {
    if (!node) return;
    std::string clip = state;
    if (node->animator) {
        auto it = node->animator->states.find(state);
        if (it != node->animator->states.end()) clip = it->second;
    }
    if (!engine.anims().find(clip)) {
        warnOnce("no animation for " + state + " on " + node->path());
        return;
    }
    playAnimation(node, state, engine.anims());
}

// k is overlay units per world unit: at k = 100, a point 2 to the right of the camera lands at x =
// 200. An orthoSize of 0 or less counts as 1, which keeps the division valid.
Vec2 worldToUi(const Engine& engine, Vec3 world) {
    const float k = (kRefHeight / 2.f) / (engine.camera.orthoSize > 0 ? engine.camera.orthoSize : 1.f);
    return {(world.x - engine.camera.position.x) * k, (world.y - engine.camera.position.y) * k};
}

// Needs the same k as worldToUi, or the two would no longer undo each other.
Vec2 uiToWorld(const Engine& engine, Vec2 ui) {
    const float k = (kRefHeight / 2.f) / (engine.camera.orthoSize > 0 ? engine.camera.orthoSize : 1.f);
    return {engine.camera.position.x + ui.x / k, engine.camera.position.y + ui.y / k};
}

// Adds delta through the whole subtree, so a second call with -delta restores the orders.
void shiftOrders(Node* node, int delta) {
    if (!node) return;
    node->order += delta;
    for (auto& c : node->children()) shiftOrders(c.get(), delta);
}

// Each check guards the next access, so an unknown id or an entry of another shape gives an empty
// string.
std::string emojiOf(const Engine& engine, const std::string& spriteId) {
    const auto* def = engine.assets().sprite(spriteId);
    if (!def || !def->is_object() || !def->contains("emoji") || !(*def)["emoji"].is_string()) return {};
    return (*def)["emoji"].get<std::string>();
}

} // namespace qm
