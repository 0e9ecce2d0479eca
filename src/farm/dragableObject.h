#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qm {

// A tool in a farm tap prompt (seed, cutter, basket, repair kit, upgrade). Pressed, it freezes
// the camera; dragged, it is held `kLift` world units above the finger; over a plot of its field
// or over its factory it asks that target (its `FarmToolTarget`) to act, every frame it stays
// there; released, it goes back to its place in the prompt.
class dragableObject : public Component {
public:
    // The tool is held this far above the finger, in world units, so the finger does not hide it.
    static constexpr float kLift = 0.7f;

    Node* requestParent = nullptr;  // the field or factory whose prompt handed the tool out
    Node* selectedBase = nullptr;   // the plot the prompt was opened on
    std::string requiredParentKey;
    bool isDraggable = true;
    bool isCutter = false;
    bool isCollector = false;
    bool isUpgradeFactory = false;
    bool isRepairFactory = false;
    bool isCanWork = true;  // a basket or repair kit acts once per opening of its prompt
    // The part of the tool that must lie over a target, in reference units around its centre
    // (the picture is larger, to be easy to press); empty: the whole picture.
    std::vector<float> dropSize;

    bool pressed() const { return pressed_; }
    // Whether the tool's bounds (its collider, else its picture) overlap the world node's.
    bool overlaps(const Node* target) const;
    // Lets go of the tool without touching the camera: a target that opened a prompt of its own
    // (the full farm store) keeps the camera as that prompt set it.
    void drop();

    void describe(Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update(float dt) override;
    bool wantsPointer() const override { return true; }
    void onPointer(const PointerEvent& e, bool overUI) override;

private:
    bool pressedOnMe(const PointerEvent& e, bool overUI) const;
    void press();
    void follow(Vec2 screenPx);
    void release();
    void checkOverlaps();

    Vec3 home_;
    bool pressed_ = false;
    bool secondFinger_ = false;
};

} // namespace qm
