#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qm {

// The farm tutorial's script: one row a step, what showing it does, and the rules that bring a
// restarted game back to a step the player can still do. Pure data and rules; TutorialHandling
// plays them.
struct FarmTutorialStep {
    // How the bubble waits while the camera glides to the step's object.
    enum class Hide { Sequence, AtOnce, Keep };

    const char* text;
    const char* cameraAt = nullptr;  // scene path the camera glides to
    float raise = 0;                 // ... raised by this many units
    bool atPoint = false;            // ... or to `point`
    Vec2 point{};
    float speed = 1;
    int target = -1;  // the tap target it sets; -1 leaves it
    bool blackScreen = false;
    bool noHint = false;  // the blinking "tap to continue" stays hidden
    Hide hide = Hide::Sequence;

    bool glides() const { return cameraAt || atPoint; }
};

class FarmTutorialSteps {
public:
    static constexpr int kCount = 49;
    // Steps the player moves on by tapping the bubble, and how.
    enum class BubbleTap { Waits, Next, NextNoTap };

    static const FarmTutorialStep& at(int step);  // 0..kCount-1
    static BubbleTap bubbleTap(int step);
    // The girl speaks on the market side; the boy everywhere else.
    static bool girlSpeaks(int step);
    static bool smiles(int step);
    // Steps whose glide leaves drags on (the long looks across the river and the name sign).
    static bool keepsDrags(int step);

    // The first step that shows the object at scene path `path` (or one of its parts): the
    // step that waits for it to be tapped. -1 when no step shows it.
    static int firstStepAt(const std::string& path);
    // What the player does with a starter crop, in the order its steps ask for it, counted from
    // the step that shows the crop.
    enum class CropMove { Bought, PlotTapped, Planted, Finished, RipeTapped, Harvested };
    // The step that waits for `move` on the field at `fieldPath`; -1 for a field the tutorial
    // does not grow.
    static int cropStep(const std::string& fieldPath, CropMove move);

    struct Resume {
        int step;
        int target;  // -1: as saved
        const char* cameraAt = nullptr;
        float raise = 0;
    };
    // Where a saved step picks up after a restart: steps that wait for something the quit lost
    // go back to the step that sets it up again.
    static Resume resume(int saved, bool dairyBought);

    // The announcements after the tutorial: in table order, the first whose level is open and
    // whose mark is still 0 runs.
    struct Announcement {
        int level;
        std::string markKey;  // 0 = not shown yet
        int counter;          // the market counter it buys (0: none)
        const char* cameraAt;
        const char* text;
        bool markedHere;  // the farm customer's mark is set by the customer itself
    };
    static const std::vector<Announcement>& announcements();
};

} // namespace qm
