#pragma once
#include <vector>

#include "engine/Component.h"

namespace qm {

// The truck's picture on its way to the market (on "GamePlay/TruckHandling"): its two drawings
// ("Truck", which takes the taps, and "Truck2") move together along `movingPoints`: the farm,
// the spot out of sight where it waits out the trip, the road back in and the market. Drawing
// 0 or 1 shows by the leg it is on, mirrored or not; their wheels turn while it drives.
class TruckMoveHandling : public Component {
public:
    std::vector<Node*> drawings;      // drawing 0 and drawing 1, always at the same place
    std::vector<Node*> wheels;        // the drawings' wheels, each with its turning clip
    std::vector<Node*> movingPoints;  // the path, the farm first
    float truckSpeed = 1;
    // World units a second at truckSpeed 1.
    static constexpr float kPace = 1.5f;

    bool isTruckMoving = false;
    int currentpoint = 0;  // the path point it drives toward

    void describe(Fields& f) override;
    void awake() override;
    void update(float dt) override;

    void startTruck();  // the wheels turn
    void stopTruck();   // not driving, standing as at the farm, the wheels still
    void truckReached() { stopTruck(); }
    void SetTruckoutside();  // waiting at the spot out of sight
    // Drives on from where it is, toward the market.
    void drive();
    void placeAt(Vec3 world);
    Vec3 position() const;

    // The path point the truck waits at during a trip, out of sight.
    static constexpr int kOutOfSightPoint = 1;

private:
    void show(int drawing, bool mirrored);
    void reachedPoint();
};

} // namespace qm
