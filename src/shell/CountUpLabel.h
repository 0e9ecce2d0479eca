#pragma once
#include <functional>
#include <string>

namespace qm {

class Component;
class Node;

// The next number a counting label shows on its way from `shown` to `total`: it moves by 1000
// while more than 1000 away, else by 100 while more than 100 away, else by 10 while more than 10
// away, else by 1.
int countUpStep(int shown, int total);

// A currency or store label that counts towards a stored value, one step every `stepWait`
// seconds of game time, re-reading the value before each step so a change during the count is
// followed.
struct CountUpLabel {
    enum class AddEffect {
        Once,                       // before the first step of an increase
        BeforeEachStepWhileHidden,  // before every step of an increase, while the effect is hidden
        BeforeEachStep,             // before every step of an increase
    };

    Node* label = nullptr;
    std::function<int()> total;
    // Shown with its animator's default state and `addSound` when the number grows, then the
    // count waits `addWait`. Optional.
    Node* addAnim = nullptr;
    std::string addSound;
    double addWait = 0.3;
    AddEffect addEffect = AddEffect::Once;
    // Shown with its animation when the number falls. Optional.
    Node* decreaseAnim = nullptr;
    double stepWait = 0.05;
};

// Runs the count as a sequence of `owner` called `name`. Starting one while another of the same
// name runs starts a second; the first to end stops them all and the label shows the stored
// value. An owner that cannot run sequences (inactive) sets the label straight to the value.
void startCountUp(Component& owner, const std::string& name, CountUpLabel count);

} // namespace qm
