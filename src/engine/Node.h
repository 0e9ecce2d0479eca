#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace qm {

class Component;
class Engine;

enum class FillMethod { None, Horizontal, Vertical, Radial };

// What a node draws as a picture: an emoji glyph (id from the sprite table) or a vector shape.
struct SpritePart {
    std::string id;            // sprite table id ("carrot", "panel", ...); may be empty for a bare shape
    std::string shape;         // "", "rect", "round", "circle", "polygon", "gradient"
    Color color;               // tint (emoji) or fill (shapes)
    Color color2{0, 0, 0, 0};  // gradient end colour
    Vec2 size{100, 100};
    float corner = 12;         // round-rectangle corner radius
    float fill = 1;            // fill amount 0..1
    FillMethod fillMethod = FillMethod::None;
    std::vector<Vec2> points;  // polygon, in local units
    bool raycast = true;       // a UI sprite blocks taps to what lies below it
    bool enabled = true;
};

enum class Align { Center, Left, Right };

struct LabelPart {
    std::string text;
    Color color{0, 0, 0, 1};
    Color outline{0, 0, 0, 0};  // alpha 0: no outline
    float outlineWidth = 0;
    Color effect{0, 0, 0, 0};   // drop shadow; alpha 0: none
    float size = 32;
    Align align = Align::Center;
    bool bold = false;
    float width = 0;            // wrap width in local units; 0: no wrap
    bool enabled = true;
};

struct ColliderPart {
    bool circle = false;
    Vec2 size{100, 100};
    float radius = 50;
    Vec2 offset;
    bool enabled = true;
};

// A tappable node: calls `op` on the first component of the node at `target` that has it.
// An empty target means the button's own node.
struct ButtonPart {
    std::string target;
    std::string op;
    bool interactable = true;
};

struct AnimClip;

struct AnimatorPart {
    std::map<std::string, std::string> states;  // state name -> clip name
    std::string defaultState;
    std::string clip;
    // The clip last found for `clip`, kept while the name and the library's load stay the same
    // (game code sets `clip` directly), so a playing node is not looked up by name each tick.
    const AnimClip* found = nullptr;
    unsigned long foundLoad = 0;
    // The clip's values at `sampledAt` (bit i of sampledBits: value i is there), so a clip that
    // has stopped is not sampled again each tick it is written.
    const AnimClip* sampledOf = nullptr;
    float sampledAt = 0;
    unsigned sampledBits = 0;
    float sampled[7] = {};
    float time = 0;
    bool playing = false;
    bool haveBase = false;
    Vec3 basePos, baseScale{1, 1, 1};
    float baseRot = 0, baseAlpha = 1;
};

struct Transform {
    Vec3 pos;
    Vec3 scale{1, 1, 1};
    float rot = 0;  // degrees about z
};

class Node {
public:
    explicit Node(std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    Transform transform;
    std::optional<SpritePart> sprite;
    std::optional<LabelPart> label;
    std::optional<ColliderPart> collider;
    std::optional<ButtonPart> button;
    std::optional<AnimatorPart> animator;
    std::string tag;
    std::map<std::string, float> material;  // material values by name ("_Fill")
    std::string layer = "Default";
    int order = 0;
    float alpha = 1;  // group alpha, multiplies down the tree
    // Buttons at or below this node ignore clicks (a prompt while it closes).
    bool ignoresClicks = false;

    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    size_t childCount() const { return children_.size(); }
    int siblingIndex() const;
    Node* addChild(std::unique_ptr<Node> child);
    std::unique_ptr<Node> detach(Node* child);

    // Path lookup below this node: "a/b/c"; "**" matches any number of levels, none included.
    // Inactive nodes are found too; a missing path answers null.
    Node* find(std::string_view path) const;
    Node* findChild(std::string_view name) const;
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    Vec3 worldPosition() const;
    Vec3 worldScale() const;
    void setWorldPosition(Vec3 p);
    float worldAlpha() const;

    // Components
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* addComponent(std::unique_ptr<Component> c);
    Component* component(std::string_view typeName) const;
    template <class T> T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> T* getInChildren() const;

    // Label/sprite conveniences used all over game code; no-ops when the part is missing.
    void setText(const std::string& text);
    std::string text() const { return label ? label->text : std::string(); }
    void setFill(float f);

    Engine* engine() const { return engine_; }
    bool isUI() const;  // under a root named "UI Root"

private:
    friend class Engine;
    void refreshActive(bool parentActive);

    Node* parent_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
};

template <class T> T* Node::getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto& c : children_)
        if (auto* t = c->getInChildren<T>()) return t;
    return nullptr;
}

std::vector<std::string_view> splitPath(std::string_view path);
// The one path lookup: `path` matched from a level of sibling nodes (the scene roots for
// Engine::find). "**" stands for any number of levels, none included.
Node* findAmong(const std::vector<Node*>& level, std::string_view path);
// The UI overlay roots: named "UI Root" (or tagged "UI", for run-wide overlays).
bool isUIRoot(const Node& root);

} // namespace qm
