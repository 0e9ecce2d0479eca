/*
 * Passes a component's timers, sequences and path lookups on to its engine, with the component
 * itself as the owner and a name to tell them apart. These calls use engine_ directly, so it must
 * be set first. Named operations are kept in the component's own table.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace qm {

Component::~Component() = default;

// Fills the table on first use. The flag is set before ops() runs, so a nested call gets the
// partly filled table instead of recursing.
const Ops& Component::operations() {
    if (!opsBuilt_) {
        opsBuilt_ = true;
        ops(ops_);
    }
    return ops_;
}

bool Component::callOp(const std::string& name, Node* sender) {
    const Op* op = operations().find(name);
    if (!op) return false;
    (*op)(sender);
    return true;
}

void Component::invoke(const std::string& name, float delay, std::function<void()> fn) {
    engine_->addTimer(this, name, std::move(fn), delay, 0, false);
}

void Component::invokeRepeating(const std::string& name, float first, float period, std::function<void()> fn) {
    engine_->addTimer(this, name, std::move(fn), first, period, true);
}

// A null name, as in the overload below, matches whatever the name is.
void Component::cancelInvoke(const std::string& name) { engine_->cancelTimers(this, &name); }
void Component::cancelInvoke() { engine_->cancelTimers(this, nullptr); }
bool Component::isInvoking(const std::string& name) const { return engine_->hasTimer(this, &name); }
bool Component::isInvoking() const { return engine_->hasTimer(this, nullptr); }

void Component::startSequence(const std::string& name, Task task) { engine_->startSequence(this, name, std::move(task)); }
void Component::stopSequence(const std::string& name) { engine_->stopSequences(this, &name); }
void Component::stopAllSequences() { engine_->stopSequences(this, nullptr); }
bool Component::isSequenceRunning(const std::string& name) const { return engine_->hasSequence(this, name); }

Node* Component::find(std::string_view path) const {
    // "./Icon" looks for "Icon" from this component's node and gives null without a node; other
    // paths go to the engine.
    if (path.substr(0, 2) == "./") return node_ ? node_->find(path.substr(2)) : nullptr;
    return engine_->find(path);
}

} // namespace qm
