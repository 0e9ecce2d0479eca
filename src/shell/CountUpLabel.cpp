/*
 * Moves a number label step by step to a value that is read anew through a callback. startCountUp
 * checks the label and the owner, then starts the coroutine count as a sequence of that owner.
 * count takes its first number from the label's own text and asks countUpStep for each next one.
 * Gain effects are awaited inside the count, so the number stands still meanwhile.
 */
#include "shell/CountUpLabel.h"

#include <cstdlib>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/StateHelpers.h"
#include "shell/SoundController.h"

namespace qm {

// A step is never larger than the gap, so the count cannot overshoot: from 0 to 1234 it shows
// 1000, 1100, 1200, 1210, 1220, 1230, then goes on by ones.
int countUpStep(int shown, int total) {
    // Widened first, as two ints of opposite sign can lie further apart than an int holds.
    long long gap = std::llabs(static_cast<long long>(total) - shown);
    int step = gap > 1000 ? 1000 : gap > 100 ? 100 : gap > 10 ? 10 : gap > 0 ? 1 : 0;
    return total > shown ? shown + step : shown - step;
}

namespace {

void playOwnAnimation(Engine& engine, Node* node) {
    node->setActive(true);
    if (node->animator && !node->animator->defaultState.empty())
        playAnimation(node, node->animator->defaultState, engine.anims());
}

bool effectBeforeStep(const CountUpLabel& c) {
    if (!c.addAnim) return false;
    switch (c.addEffect) {
    case CountUpLabel::AddEffect::Once: return false;
    case CountUpLabel::AddEffect::BeforeEachStepWhileHidden: return !c.addAnim->activeSelf();
    case CountUpLabel::AddEffect::BeforeEachStep: return true;
    }
    return false;
}

// The reference stays valid because c lives in the frame of count, which is suspended until this
// ends.
Task gainEffect(Engine& engine, const CountUpLabel& c) {
    playOwnAnimation(engine, c.addAnim);
    if (!c.addSound.empty()) SoundController::play(c.addSound);
    co_await wait(c.addWait);
}

// Name and settings are taken by value: the coroutine outlives the call that started it.
Task count(Component* owner, std::string name, CountUpLabel c) {
    Engine& engine = owner->engine();
    int total = c.total();
    // Text that is no number leaves shown equal to total, so no effect plays and the loop ends at
    // once.
    int shown = total;
    if (auto v = parseInt32(c.label->text())) shown = *v;
    else logWarn("count label " + c.label->path() + " shows \"" + c.label->text() + "\", not a number; set to " +
                 std::to_string(total));

    if (shown > total && c.decreaseAnim) playOwnAnimation(engine, c.decreaseAnim);
    if (shown < total && c.addAnim && c.addEffect == CountUpLabel::AddEffect::Once) co_await gainEffect(engine, c);

    while (true) {
        total = c.total();
        if (shown == total) break;
        if (shown < total && effectBeforeStep(c)) {
            co_await gainEffect(engine, c);
            // The value may have changed during the effect's wait, even to below the shown number,
            // so the step must not use the earlier reading.
            total = c.total();
            if (shown == total) break;
        }
        shown = countUpStep(shown, total);
        c.label->setText(std::to_string(shown));
        co_await wait(c.stepWait);
    }
    // Written before stopSequence, which stops this very sequence too.
    c.label->setText(std::to_string(c.total()));
    owner->stopSequence(name);
}

} // namespace

void startCountUp(Component& owner, const std::string& name, CountUpLabel c) {
    if (!c.label || !c.total) {
        logWarn(owner.typeName() + ": count " + name + " has no label or no value to count to");
        return;
    }
    if (!owner.isActiveAndEnabled()) {
        logWarn(owner.typeName() + " is inactive; " + c.label->path() + " is set without counting");
        c.label->setText(std::to_string(c.total()));
        return;
    }
    owner.startSequence(name, count(&owner, name, std::move(c)));
}

} // namespace qm
