// How a decoration looks and takes taps, bought or not. A decoration is a single object with a
// collider, a single object that shows its first child once bought, or a group whose parts
// (its children) carry the colliders and the looks.
#include "engine/Node.h"
#include "farm/DecorationHandling.h"

namespace qm {

namespace {

bool showsChild(int i) {
    return i == DecorationHandling::kSawHut || i == DecorationHandling::kParkEntrance ||
           i == DecorationHandling::kMainEntrance;
}

const std::string& pick(const std::vector<std::string>& list, int i) {
    static const std::string none;
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : none;
}

// A look is a sprite table entry, picture or shape, so it replaces a shape drawn in the scene.
void setLook(Node* n, const std::string& id) {
    if (!n || !n->sprite || id.empty()) return;
    n->sprite->id = id;
    n->sprite->shape.clear();
}

void setCollider(Node* n, bool on) {
    if (n && n->collider) n->collider->enabled = on;
}

} // namespace

void DecorationHandling::applyDecorationLook(int i, bool bought) {
    Node* deco = size_t(i) < allDecoItems.size() ? allDecoItems[size_t(i)] : nullptr;
    if (!deco) return;
    const std::string& finished = pick(decoImgsFinal, i);
    if (showsChild(i)) {
        if (!bought) return;  // the scene draws it worn
        setCollider(deco, false);
        setLook(deco, finished);
        if (!deco->children().empty()) deco->children().front()->setActive(true);
        return;
    }
    if (deco->collider) {
        setCollider(deco, !bought);
        setLook(deco, bought ? finished : pick(decoImgsRaw, i));
        return;
    }
    for (auto& child : deco->children()) {
        Node* part = child.get();
        if (!bought) {
            // The fences are drawn broken by the scene itself.
            if (i != kFenceSet && i != kFence) setLook(part, pick(decoImgsRaw, i));
            continue;
        }
        setCollider(part, false);
        // A mended fence stands straight.
        if (i == kFenceSet || i == kFence) part->transform.rot = 0;
        if (i == kFenceSet && part->name == "2") setLook(part, fench1_1);
        else if (i == kFenceSet && part->name == "3") setLook(part, grassPiller);
        else setLook(part, finished);
    }
}

void DecorationHandling::setColliders(int i, bool on) {
    Node* deco = size_t(i) < allDecoItems.size() ? allDecoItems[size_t(i)] : nullptr;
    if (!deco) return;
    if (deco->collider || showsChild(i)) {
        setCollider(deco, on);
        return;
    }
    for (auto& part : deco->children()) setCollider(part.get(), on);
}

} // namespace qm
