/*
 * Keeps the scene tree, where a parent owns its children and components and a cached flag tells
 * whether a node and its ancestors are active. Attaching a child or switching a node recomputes
 * that flag down the subtree and tells the engine, if there is one. World position, scale and
 * alpha are not cached but worked out from the parent chain on each call. Path lookups match
 * segment by segment, skipping destroyed nodes on the way down.
 */
#include "engine/Node.h"

#include <cmath>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace qm {

// Empty segments are dropped, so "/a//b/" gives a and b. The results are views into `path`, whose
// text must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

bool isUIRoot(const Node& root) { return root.name == "UI Root" || root.tag == "UI"; }

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
    // Components go first, so their destructors still find the child nodes alive.
    components_.clear();
    children_.clear();
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return int(i);
    return 0;
}

Node* Node::addChild(std::unique_ptr<Node> child) {
    Node* c = child.get();
    c->parent_ = this;
    children_.push_back(std::move(child));
    // The activity flag is settled before nodeAttached, so the engine sees the child's state under
    // its new parent.
    c->refreshActive(activeInHierarchy_);
    if (engine_) engine_->nodeAttached(c);
    return c;
}

// Looks among direct children and passes ownership to the caller, or returns null if `child` is
// not one of them. The node keeps its engine pointer and its last activity flag.
std::unique_ptr<Node> Node::detach(Node* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            auto out = std::move(*it);
            children_.erase(it);
            if (engine_) engine_->treeChanged();
            out->parent_ = nullptr;
            return out;
        }
    }
    return nullptr;
}

Node* Node::findChild(std::string_view n) const {
    for (auto& c : children_)
        if (!c->destroyed_ && c->name == n) return c.get();
    return nullptr;
}

namespace {
Node* raw(const std::unique_ptr<Node>& n) { return n.get(); }
Node* raw(Node* n) { return n; }

Node* below(const Node& n, const std::vector<std::string_view>& segs, size_t i);

// segs[i..] matched from a level of sibling nodes (a node's children, or the scene roots).
template <class Level> Node* among(const Level& level, const std::vector<std::string_view>& segs, size_t i) {
    if (segs[i] == "**") {
        // Zero levels first, then every descendant in scene order.
        if (i + 1 == segs.size()) return nullptr;
        if (Node* n = among(level, segs, i + 1)) return n;
        for (auto& e : level) {
            Node* c = raw(e);
            if (c->destroyed()) continue;
            if (Node* n = among(c->children(), segs, i)) return n;
        }
        return nullptr;
    }
    // Siblings may share a name, so a dead end below one match moves on to the next instead of
    // ending the search.
    for (auto& e : level) {
        Node* c = raw(e);
        if (c->destroyed() || c->name != segs[i]) continue;
        if (Node* n = below(*c, segs, i + 1)) return n;
    }
    return nullptr;
}

Node* below(const Node& n, const std::vector<std::string_view>& segs, size_t i) {
    if (i == segs.size()) return const_cast<Node*>(&n);
    if (i + 1 == segs.size() && segs[i] == "**") return const_cast<Node*>(&n);  // "a/**" is a itself
    return among(n.children(), segs, i);
}
} // namespace

Node* Node::find(std::string_view path) const {
    auto segs = splitPath(path);
    if (segs.empty()) return nullptr;
    return below(*this, segs, 0);
}

Node* findAmong(const std::vector<Node*>& level, std::string_view path) {
    auto segs = splitPath(path);
    if (segs.empty()) return nullptr;
    return among(level, segs, 0);
}

std::string Node::path() const {
    if (!parent_) return name;
    return parent_->path() + "/" + name;
}

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (engine_) engine_->treeChanged();
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// The engine hears of a node before its descendants, and just when the combined flag flips: a
// child switched off itself stays inactive and unreported when its parent is switched on.
void Node::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed && engine_ && !destroyed_) engine_->nodeActivityChanged(this, now);
    for (auto& c : children_) c->refreshActive(now);
}

static Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0.f) return v;
    float r = degrees * 3.14159265f / 180.f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The offset is scaled by the ancestors, then turned by the sum of their rotations. With a root
// parent at (100,0), scale 2 and rotation 90, a child at (10,0) becomes (20,0), then (0,20), and
// ends at (100,20).
Vec3 Node::worldPosition() const {
    if (!parent_) return transform.pos;
    Vec3 ps = parent_->worldScale();
    Vec3 local{transform.pos.x * ps.x, transform.pos.y * ps.y, transform.pos.z * ps.z};
    float rot = 0;
    for (const Node* p = parent_; p; p = p->parent_) rot += p->transform.rot;
    return parent_->worldPosition() + rotateZ(local, rot);
}

Vec3 Node::worldScale() const {
    Vec3 s = transform.scale;
    for (const Node* p = parent_; p; p = p->parent_)
        s = {s.x * p->transform.scale.x, s.y * p->transform.scale.y, s.z * p->transform.scale.z};
    return s;
}

// Undoes worldPosition's steps in reverse order: rotate back first, then divide by scale. An axis
// with zero parent scale is divided by 1, which avoids infinities, though no local value could
// reach the target on that axis.
void Node::setWorldPosition(Vec3 p) {
    if (!parent_) {
        transform.pos = p;
        return;
    }
    Vec3 d = p - parent_->worldPosition();
    float rot = 0;
    for (const Node* q = parent_; q; q = q->parent_) rot += q->transform.rot;
    d = rotateZ(d, -rot);
    Vec3 ps = parent_->worldScale();
    auto safe = [](float v) { return v == 0.f ? 1.f : v; };
    transform.pos = {d.x / safe(ps.x), d.y / safe(ps.y), d.z / safe(ps.z)};
}

float Node::worldAlpha() const {
    float a = alpha;
    for (const Node* p = parent_; p; p = p->parent_) a *= p->alpha;
    return a;
}

Component* Node::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    raw->engine_ = engine_;
    components_.push_back(std::move(c));
    return raw;
}

Component* Node::component(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

void Node::setText(const std::string& text) {
    if (label) label->text = text;
}

void Node::setFill(float f) {
    if (sprite) sprite->fill = f;
}

bool Node::isUI() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return isUIRoot(*n);
}

} // namespace qm
