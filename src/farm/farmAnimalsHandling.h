#pragma once
#include <vector>

#include "engine/Component.h"

namespace qm {

// A farm animal that idles, sits or wanders along its area's way points in a shuffled order,
// choosing again every 7 to 19 seconds.
class farmAnimalsHandling : public Component {
public:
    static constexpr int kIdle = 3, kSit = 2, kMove = 1;
    static constexpr float kExtraSpeed = 0.12f;
    static constexpr int kCowOrder = 15;  // the cow walks in front once it heads for "point2"

    float speed = 1;
    std::vector<Node*> points;
    int currentState = kIdle;
    int movingPoint = 0;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void start() override;
    void update(float dt) override;

    void resetState();

private:
    void shufflePoints();
    Vec3 restingPosition() const;
    void moveBy(Vec3 delta);
};

} // namespace qm
