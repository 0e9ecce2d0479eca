#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Sequence.h"

namespace qm {

class Engine;
class Node;
class Fields;
struct PointerEvent;
struct TextInput;

using Op = std::function<void(Node* sender)>;

// Operations a component offers to buttons and to invoke() by name.
class Ops {
public:
    void add(const std::string& name, Op op) { ops_[name] = std::move(op); }
    const Op* find(const std::string& name) const {
        auto it = ops_.find(name);
        return it == ops_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, Op>& all() const { return ops_; }

private:
    std::map<std::string, Op> ops_;
};

// A behaviour attached to a node. Lifecycle as the engine contract says: awake when created,
// onEnable/onDisable with the node's activity, start before the first update, update and
// lateUpdate each tick while active, onDestroy last. Timers and sequences belong to the
// component: destroying it (or changing scene) cancels them.
class Component {
public:
    virtual ~Component();

    virtual void describe(Fields&) {}  // scene fields and the paths the code looks up
    virtual void ops(Ops&) {}          // named operations for buttons and invoke
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base versions only note that this component has none, so the tick stops visiting it
    // once it has started (an override never calls them).
    virtual void update(float /*dt*/) { noUpdate_ = true; }
    virtual void lateUpdate(float /*dt*/) { noLateUpdate_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationFocus(bool /*focus*/) {}
    virtual void onBackKey() {}
    // World taps on this node's collider (pressed and released on it).
    virtual void onTap() {}
    // Every raw pointer event of the scene, for components that listen to touches (camera, drag).
    virtual bool wantsPointer() const { return false; }
    virtual void onPointer(const PointerEvent&, bool /*overUI*/) {}
    // Keyboard text, for the component that holds the engine's text focus.
    virtual void onTextInput(const TextInput&) {}

    Node* node() const { return node_; }
    Engine& engine() const { return *engine_; }
    const std::string& typeName() const { return typeName_; }
    bool enabled = true;
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Named operation, as buttons call it; false when this component has no such op.
    bool callOp(const std::string& name, Node* sender = nullptr);
    const Ops& operations();

    // Game-time timers (stopped by game speed 0). Without a function the named op is called.
    void invoke(const std::string& name, float delay, std::function<void()> fn = {});
    void invokeRepeating(const std::string& name, float first, float period, std::function<void()> fn = {});
    void cancelInvoke(const std::string& name);
    void cancelInvoke();  // all of this component's
    bool isInvoking(const std::string& name) const;
    bool isInvoking() const;

    // Coroutine sequences, started and stopped by name; several may run at once.
    void startSequence(const std::string& name, Task task);
    void stopSequence(const std::string& name);
    void stopAllSequences();
    bool isSequenceRunning(const std::string& name) const;

    // Lookups from the scene roots (absolute) or from this node ("./child").
    Node* find(std::string_view path) const;
    template <class T> T* get() const;

private:
    friend class Engine;
    friend class Node;
    friend class Scheduler;
    Node* node_ = nullptr;
    Engine* engine_ = nullptr;
    std::string typeName_;
    bool started_ = false;
    bool awoken_ = false;
    bool destroyed_ = false;
    bool ownEnabled_ = false;  // last onEnable/onDisable delivered
    bool opsBuilt_ = false;
    // The tick's list: creation order (the order the tick visits in), and whether it is listed.
    unsigned long long seq_ = 0;
    bool ticking_ = false;
    bool noUpdate_ = false, noLateUpdate_ = false;
    Ops ops_;
};

} // namespace qm

#include "engine/Node.h"

namespace qm {
template <class T> T* Component::get() const { return node_ ? node_->get<T>() : nullptr; }
// Inline: the tick asks it of every listed component twice a tick.
inline bool Component::isActiveAndEnabled() const {
    return enabled && node_ && node_->activeInHierarchy() && !destroyed_;
}
} // namespace qm
