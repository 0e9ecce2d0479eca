#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

// Icons that fly to a target: its children are the icons. Shown, it sends them one by one (how
// depends on its name: "cropAnimation", "AfterPickingBasket", or any other); each moves straight
// to the target at 4 × `speed` units a second and hides on arrival, where the target and the
// `scalingIcon` play their animation.
class newCoinAnim : public Component {
public:
    Node* target = nullptr;  // "targetPos" when the scene gives none
    Node* scalingIcon = nullptr;
    float speed = 1;

    void describe(Fields& f) override;
    void awake() override;
    void onEnable() override;
    void update(float dt) override;

    const std::vector<Node*>& flying() const { return flying_; }

private:
    Task send();
    void arrived(Node* icon);
    std::vector<Node*> flying_;
};

} // namespace qm
