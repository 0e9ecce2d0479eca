/*
 * Turns the key-value store and the node tree into JSON. dumpState gives one flat object of saved
 * values, nodeSummary describes a single node as it stands in the scene, and dumpTree walks a node
 * and its descendants. Optional parts are left out when absent, so a reader must test for a key
 * first.
 */
#include "app/StateDump.h"

#include "engine/Component.h"
#include "engine/Node.h"
#include "platform/KeyValueStore.h"

namespace qm {

using nlohmann::json;

json dumpState(KeyValueStore& store) {
    json out = json::object();
    for (auto& k : store.keys()) {
        switch (store.kindOf(k)) {
        case ValueKind::Int: out[k] = store.getInt(k); break;
        case ValueKind::Float: out[k] = store.getFloat(k); break;
        case ValueKind::Text: out[k] = store.getText(k); break;
        // A key whose kind is None gets no entry, not even a null.
        case ValueKind::None: break;
        }
    }
    return out;
}

json nodeSummary(const Node& n) {
    json j;
    j["path"] = n.path();
    j["active"] = n.activeInHierarchy();
    Vec3 p = n.worldPosition();
    j["pos"] = {p.x, p.y};
    if (n.label) j["text"] = n.label->text;
    if (n.sprite) {
        j["sprite"] = n.sprite->id.empty() ? n.sprite->shape : n.sprite->id;
        // Written only when it differs from 1, so a missing "fill" means 1.
        if (n.sprite->fill != 1.f) j["fill"] = n.sprite->fill;
    }
    if (n.button) j["button"] = n.button->op;
    if (!n.components().empty()) {
        json c = json::array();
        for (auto& comp : n.components()) c.push_back(comp->typeName());
        j["components"] = c;
    }
    return j;
}

json dumpTree(const Node& n) {
    json j;
    j["name"] = n.name;
    // The node's own flag, unlike nodeSummary: a switched-on node under a switched-off parent is
    // true here and false there.
    j["active"] = n.activeSelf();
    if (n.label) j["text"] = n.label->text;
    if (n.sprite) j["sprite"] = n.sprite->id.empty() ? n.sprite->shape : n.sprite->id;
    if (n.button) j["button"] = n.button->op;
    if (!n.components().empty()) {
        json c = json::array();
        for (auto& comp : n.components()) c.push_back(comp->typeName());
        j["components"] = c;
    }
    if (n.childCount()) {
        json ch = json::array();
        for (auto& c : n.children()) ch.push_back(dumpTree(*c));
        j["children"] = ch;
    }
    return j;
}

} // namespace qm
