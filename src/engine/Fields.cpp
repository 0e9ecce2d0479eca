/*
 * Reads a component's fields out of JSON, with one call per field whose effect depends on the
 * mode. Load copies plain values and checks the type of every value it reads, Resolve turns node
 * paths into pointers, and Validate checks ids, paths and asset names against the engine. Load has
 * to come before the other two: they skip node values of the wrong type without a word because
 * Load has reported them, and Validate reads members that Load has filled. A bad value never stops
 * the reading; it goes through problem() and the member keeps what it had.
 */
#include "engine/Fields.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace qm {

using nlohmann::json;

Fields::Fields(Mode mode, const json& values, Component& owner, Engine& engine, std::vector<std::string>* problems)
    : mode_(mode), values_(values), owner_(owner), engine_(engine), problems_(problems) {}

// "node/path: Type", how a problem names the component it was read for.
static std::string placeOf(const Component& c) {
    // A component not yet attached to a node gets "?" for its path. The same string serves as the
    // claimant of a notification id, so both uses must keep one format.
    return (c.node() ? c.node()->path() : std::string("?")) + ": " + c.typeName();
}

// Without a list to collect into, the problem is logged as a warning instead of being lost.
void Fields::problem(const std::string& what) {
    std::string where = placeOf(owner_);
    if (problems_) problems_->push_back(where + ": " + what);
    else logWarn(where + ": " + what);
}

// Null means the field was left out, which callers treat as "keep the member's default". Data that
// is not an object, such as the null JSON of a component added without fields, counts as having
// every field left out.
const json* Fields::value(const char* name) const {
    if (!values_.is_object()) return nullptr;
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &*it;
}

// "./a/b" is searched as "a/b" from the owner's node, while "a/b" is searched from the engine's
// roots. A relative path gives null when the owner has no node.
Node* Fields::lookup(const std::string& path) const {
    if (path.rfind("./", 0) == 0) return owner_.node() ? owner_.node()->find(path.substr(2)) : nullptr;
    return engine_.find(path);
}

Node* Fields::lookupByName(const char* name) const {
    return owner_.node() ? owner_.node()->find(std::string("**/") + name) : nullptr;
}

// Writes out only on success. Reading into an int drops the fraction, so 2.7 becomes 2.
template <class T> static bool readNumber(const json* v, T& out) {
    if (!v || !v->is_number()) return false;
    out = v->get<T>();
    return true;
}

void Fields::number(const char* name, float& v) {
    if (mode_ != Mode::Load) return;
    const json* j = value(name);
    if (j && !readNumber(j, v)) problem(std::string("field ") + name + " is not a number: " + j->dump());
}
void Fields::number(const char* name, double& v) {
    if (mode_ != Mode::Load) return;
    const json* j = value(name);
    if (j && !readNumber(j, v)) problem(std::string("field ") + name + " is not a number: " + j->dump());
}
void Fields::number(const char* name, int& v) {
    if (mode_ != Mode::Load) return;
    const json* j = value(name);
    if (j && !readNumber(j, v)) problem(std::string("field ") + name + " is not a number: " + j->dump());
}
// The range check looks at the member after loading, so a field left out is reported too if its
// default is not above 0.
void Fields::notificationId(const char* name, int& v) {
    if (mode_ == Mode::Load) {
        number(name, v);
        if (v <= 0) problem(std::string("field ") + name + " is not a notification id (a positive number): " + std::to_string(v));
        return;
    }
    if (mode_ != Mode::Validate) return;
    std::string where = placeOf(owner_);
    // The first claimant of an id gets its own place back; a different place means another
    // component already holds the id.
    std::string first = engine_.claimNotificationId(v, where);
    if (first != where) problem(std::string("notification id ") + std::to_string(v) + " (" + name + ") is also scheduled by " + first);
}

void Fields::flag(const char* name, bool& v) {
    if (mode_ != Mode::Load) return;
    const json* j = value(name);
    if (!j) return;
    if (j->is_boolean()) v = j->get<bool>();
    else if (j->is_number()) v = j->get<int>() != 0;
    else problem(std::string("field ") + name + " is not a flag: " + j->dump());
}
void Fields::text(const char* name, std::string& v) {
    if (mode_ != Mode::Load) return;
    const json* j = value(name);
    if (!j) return;
    if (j->is_string()) v = j->get<std::string>();
    else problem(std::string("field ") + name + " is not a text: " + j->dump());
}

// Expects a non-null j. All or nothing: the elements gather in tmp, so [1, "x"] fails and leaves
// out as it was, while an empty array succeeds and empties it.
template <class T> static bool readArray(const json* j, std::vector<T>& out) {
    if (!j->is_array()) return false;
    std::vector<T> tmp;
    for (auto& e : *j) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (!e.is_string()) return false;
        } else if (!e.is_number()) {
            return false;
        }
        tmp.push_back(e.get<T>());
    }
    out = std::move(tmp);
    return true;
}

void Fields::numbers(const char* name, std::vector<float>& v) {
    if (mode_ != Mode::Load) return;
    if (const json* j = value(name); j && !readArray(j, v)) problem(std::string("field ") + name + " is not a list of numbers");
}
void Fields::ints(const char* name, std::vector<int>& v) {
    if (mode_ != Mode::Load) return;
    if (const json* j = value(name); j && !readArray(j, v)) problem(std::string("field ") + name + " is not a list of numbers");
}
void Fields::texts(const char* name, std::vector<std::string>& v) {
    if (mode_ != Mode::Load) return;
    if (const json* j = value(name); j && !readArray(j, v)) problem(std::string("field ") + name + " is not a list of texts");
}

// A written path that finds nothing is always a problem; a field left out is one only when
// required.
void Fields::node(const char* name, Node*& v, bool required) {
    const json* j = value(name);
    // The value's type is data, checked as it loads; whether the node exists, once the scene does.
    if (mode_ == Mode::Load) {
        if (j && !j->is_string() && !j->is_null()) problem(std::string("node field ") + name + " is not a node path: " + j->dump());
        return;
    }
    Node* found = nullptr;
    std::string said;
    if (j && j->is_string()) {
        said = j->get<std::string>();
        found = lookup(said);
    } else if (j && j->is_null()) {
        // An explicit null means "no node" on purpose: it skips the lookup by name and is accepted
        // even for a required field.
        v = nullptr;
        return;
    } else if (j) {
        return;
    } else {
        said = "./**/" + std::string(name) + " (left out, so looked up by its name below the node)";
        found = lookupByName(name);
    }
    // Validate only checks and leaves the pointer alone; Resolve stores the result even when it is
    // null.
    if (mode_ == Mode::Resolve) v = found;
    if (!found && (required || j)) problem(std::string("node field ") + name + " names a missing node: " + said);
}

void Fields::nodes(const char* name, std::vector<Node*>& v) {
    const json* j = value(name);
    if (!j) return;
    bool paths = j->is_array() && std::all_of(j->begin(), j->end(), [](const json& e) { return e.is_string(); });
    if (mode_ == Mode::Load) {
        if (!paths) problem(std::string("field ") + name + " is not a list of node paths: " + j->dump().substr(0, 40));
        return;
    }
    if (!paths) return;
    std::vector<Node*> out;
    for (auto& e : *j) {
        Node* n = lookup(e.get<std::string>());
        if (!n) problem(std::string("node list ") + name + " names a missing node: " + e.dump());
        // A missing node stays in the list as null, so positions match the data: ["a", "gone"]
        // gives two entries, the second null.
        out.push_back(n);
    }
    if (mode_ == Mode::Resolve) v = std::move(out);
}

// text() acts only in Load. Validate prefers the name in the data and falls back to the member, so
// a default set in code is checked as well; an empty name means no sprite.
void Fields::sprite(const char* name, std::string& id) {
    text(name, id);
    if (mode_ == Mode::Validate) {
        std::string s = id;
        if (const json* j = value(name); j && j->is_string()) s = j->get<std::string>();
        if (!s.empty()) requireSprite(s);
    }
}
void Fields::sprites(const char* name, std::vector<std::string>& ids) {
    texts(name, ids);
    if (mode_ == Mode::Validate) {
        std::vector<std::string> s = ids;
        // A list that readArray refuses leaves s holding the member's own names, and those are
        // checked instead.
        if (const json* j = value(name)) readArray(j, s);
        for (auto& e : s) requireSprite(e);
    }
}
void Fields::sound(const char* name, std::string& id) {
    text(name, id);
    if (mode_ == Mode::Validate) {
        std::string s = id;
        if (const json* j = value(name); j && j->is_string()) s = j->get<std::string>();
        if (!s.empty()) requireSound(s);
    }
}
void Fields::sounds(const char* name, std::vector<std::string>& ids) {
    texts(name, ids);
    if (mode_ == Mode::Validate) {
        std::vector<std::string> s = ids;
        if (const json* j = value(name)) readArray(j, s);
        for (auto& e : s) requireSound(e);
    }
}

// For paths that code looks up itself, with no field behind them; "./" is relative to the owner's
// node here too.
void Fields::requirePath(const std::string& path) {
    if (mode_ != Mode::Validate) return;
    if (!lookup(path)) problem("code looks up a missing node: " + path);
}
void Fields::requireSprite(const std::string& id) {
    if (mode_ == Mode::Validate && !engine_.assets().hasSprite(id)) problem("missing sprite: " + id);
}
void Fields::requireSound(const std::string& id) {
    if (mode_ == Mode::Validate && !engine_.assets().hasSound(id)) problem("missing sound: " + id);
}
// Like its neighbours, does nothing outside Validate, so it can be called in every mode.
void Fields::requireClip(const std::string& clip) {
    if (mode_ == Mode::Validate && !engine_.anims().find(clip)) problem("missing animation clip: " + clip);
}
void Fields::requirePrefab(const std::string& prefab) {
    if (mode_ == Mode::Validate && !engine_.prefabExists(prefab)) problem("missing prefab: " + prefab);
}

} // namespace qm
