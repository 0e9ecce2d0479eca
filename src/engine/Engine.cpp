/*
 * Runs a scene of nodes and components: builds them from JSON, steps them once per tick, routes
 * input to them and removes them again. Building goes in phases, with one Made list carrying the
 * new components through them: build creates nodes and loads fields, resolveFields looks up paths
 * once the tree stands, and wake calls awake and then onEnable. Destruction has two steps: destroy
 * runs the callbacks and marks, collectGarbage frees later, so code inside a tick can still hold
 * raw pointers to what was just destroyed. A scene change asked for during a tick waits until it
 * ends.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/DataReader.h"
#include "engine/Fields.h"
#include "engine/SceneData.h"
#include "engine/Log.h"

namespace qm {

using nlohmann::json;

namespace {
const std::vector<std::string>& layerOrder() {
    // Listed from back to front; the index is the rank that drawOrder sorts by.
    static const std::vector<std::string> order = {"Background", "Ground", "Default", "Objects",
                                                   "Characters", "Foreground", "Effects", "UI"};
    return order;
}
// The scene's camera; loading and validating read it alike, so both report the same problems.
Camera readCamera(const json& doc, std::vector<std::string>& problems) {
    DataReader read(&problems, "camera");
    Camera cam;
    if (const json* c = read.object(doc, "camera")) {
        cam.position = read.vec2(*c, "pos", {});
        cam.orthoSize = read.number(*c, "orthoSize", cam.orthoSize);
    }
    // Set after the read, so the view starts at the scene's own size rather than at the default.
    cam.viewOrthoSize = cam.orthoSize;
    return cam;
}
} // namespace

// An unknown or empty name ranks 2, the place of "Default" in layerOrder, so reordering that list
// means changing this number too.
int Engine::layerRank(const std::string& layer) {
    auto& order = layerOrder();
    auto it = std::find(order.begin(), order.end(), layer);
    return it == order.end() ? 2 : int(it - order.begin());
}

Engine::Engine(std::string assetDir, uint64_t seed) : assetDir_(std::move(assetDir)), random_(seed) {}

Engine::~Engine() {
    // The callbacks run first, while the scheduler and every list still exist for them to use. The
    // lists of raw component pointers are emptied before the roots, which own those components,
    // are freed.
    for (auto& r : sceneRoots_) teardown(r.get());
    for (auto& r : persistentRoots_) teardown(r.get());
    scheduler_.clear();
    comps_.clear();
    tickers_.clear();
    sceneRoots_.clear();
    persistentRoots_.clear();
    graveyard_.clear();
}

bool Engine::loadAssets(std::string* error) {
    if (!assets_.load(assetDir_, error)) return false;
    return anims_.loadFile(assetDir_ + "/anims.json", error);
}

// Destroyed roots stay in their lists until collectGarbage, so they are filtered out here. Scene
// roots come ahead of the run-wide ones.
static void listRoots(const std::vector<std::unique_ptr<Node>>& scene, const std::vector<std::unique_ptr<Node>>& runWide,
                      std::vector<Node*>& out) {
    out.clear();
    out.reserve(scene.size() + runWide.size());
    for (auto& r : scene)
        if (!r->destroyed()) out.push_back(r.get());
    for (auto& r : runWide)
        if (!r->destroyed()) out.push_back(r.get());
}

std::vector<Node*> Engine::roots() const {
    std::vector<Node*> out;
    listRoots(sceneRoots_, persistentRoots_, out);
    return out;
}

// Path lookups run many times a tick: the roots are listed into a kept vector, not a new one.
Node* Engine::find(std::string_view path) const {
    listRoots(sceneRoots_, persistentRoots_, findRoots_);
    return findAmong(findRoots_, path);
}

// Moves ownership of a root from the scene's list to the run-wide one, which loadSceneNow does not
// clear. A root that is not in sceneRoots_, such as one moved before, is left as it is.
void Engine::dontDestroyOnLoad(Node* root) {
    if (!root || root->parent()) {
        logWarn("only a root node can outlive its scene");
        return;
    }
    for (auto it = sceneRoots_.begin(); it != sceneRoots_.end(); ++it) {
        if (it->get() == root) {
            root->persistent_ = true;
            persistentRoots_.push_back(std::move(*it));
            // Erasing invalidates the iterator, so the loop must end here.
            sceneRoots_.erase(it);
            return;
        }
    }
}

void Engine::nodeAttached(Node* node) {
    treeChanged();
    pruneDue_ = true;  // its components may now be idle ones of this engine
    node->engine_ = this;
    for (auto& c : node->components_) c->engine_ = this;
    for (auto& ch : node->children_) nodeAttached(ch.get());
}

Node* Engine::createNode(const std::string& name, Node* parent) {
    auto n = std::make_unique<Node>(name);
    if (parent) return parent->addChild(std::move(n));
    Node* raw = n.get();
    nodeAttached(raw);
    sceneRoots_.push_back(std::move(n));
    return raw;
}

// Loads the fields, then lists the component in comps_ and tickers_. Outside a build it is also
// resolved, awoken and enabled before this returns. During a build those steps are left to
// resolveFields and wake, because a path may name a node that does not exist yet.
Component* Engine::attach(Node* node, std::unique_ptr<Component> c, const std::string& typeName, const json* fields,
                          std::vector<std::string>* problems) {
    c->typeName_ = typeName;
    Component* raw = node->addComponent(std::move(c));
    raw->engine_ = this;
    static const json empty = json::object();
    const json& values = fields ? *fields : empty;
    Fields load(Fields::Mode::Load, values, *raw, *this, problems);
    raw->describe(load);
    raw->seq_ = nextSeq_++;
    comps_.push_back(raw);
    tickers_.push_back(raw);  // the newest comes last: the list stays in creation order
    raw->ticking_ = true;
    if (!building_) {
        Fields resolve(Fields::Mode::Resolve, values, *raw, *this, nullptr);
        raw->describe(resolve);
        raw->awoken_ = true;
        pruneDue_ = true;
        raw->awake();
        // awake may have destroyed the component or hidden its node, so both are checked again
        // before onEnable.
        if (!raw->destroyed_ && raw->isActiveAndEnabled()) {
            raw->ownEnabled_ = true;
            raw->onEnable();
        }
    }
    return raw;
}

Component* Engine::addComponent(Node* node, const std::string& typeName, const json& fields) {
    auto c = registry_.create(typeName);
    if (!c) {
        logWarn("unknown component type: " + typeName);
        return nullptr;
    }
    return attach(node, std::move(c), typeName, &fields);
}

// Parsed files are kept by name, and the pointer returned leads into that cache. A missing or
// malformed file is not remembered, so the next call tries the disk again.
const json* Engine::prefabFile(const std::string& name) const {
    auto it = prefabCache_.find(name);
    if (it != prefabCache_.end()) return &it->second;
    std::string text;
    if (!readTextFile(assetDir_ + "/prefabs/" + name + ".json", text)) return nullptr;
    // The false turns parse exceptions off; bad text gives a discarded value instead, which the
    // next line checks.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return nullptr;
    return &prefabCache_.emplace(name, std::move(doc)).first->second;
}

bool Engine::prefabExists(const std::string& name) const { return prefabFile(name) != nullptr; }

// Turns an instance into a plain definition: the prefab file is expanded first if it is an
// instance itself, then the instance's own keys are merged in, then the patches under "set". A
// definition without "prefab" comes back unchanged.
json Engine::expandPrefab(const json& def, const DataReader& read, int depth) const {
    if (!def.is_object() || !def.contains("prefab")) return def;
    std::string name = read.requiredText(def, "prefab");
    // The depth limit ends a prefab that contains itself at its root: depth 8 still reads a file,
    // depth 9 reports a problem. An empty name was already reported by requiredText.
    const json* file = depth > 8 || name.empty() ? nullptr : prefabFile(name);
    if (!file) {
        if (!name.empty()) read.problem("prefab", depth > 8 ? "nests prefabs too deep: " + name : "names a missing prefab: " + name);
        // Without its prefab the node is still built from its own keys. "prefab" goes so that the
        // result no longer counts as an instance.
        json copy = def;
        copy.erase("prefab");
        copy.erase("set");
        return copy;
    }
    json base = expandPrefab(*file, read, depth + 1);
    json over = def;
    over.erase("prefab");
    static const json none = json::object();
    const json* setPtr = read.object(def, "set");
    const json& sets = setPtr ? *setPtr : none;
    over.erase("set");
    mergeInto(base, over);
    // "set": {"child/path": {...}} merges into a child of the prefab by path.
    for (auto& [path, patch] : sets.items()) {
        // Walks down one name at a time: for "body/head" it takes the first child called "body",
        // then the first one called "head" below it. The instance's own keys are already merged,
        // so the path is matched against the merged children, and each patch sees what earlier
        // ones changed.
        json* cur = &base;
        bool ok = true;
        for (auto seg : splitPath(path)) {
            json* next = nullptr;
            if (cur->contains("children") && (*cur)["children"].is_array())
                for (auto& ch : (*cur)["children"])
                    if (textOr(ch, "name") == seg) {
                        next = &ch;
                        break;
                    }
            if (!next) {
                ok = false;
                break;
            }
            cur = next;
        }
        // The type is checked before the path result, so a patch that is wrong in both ways gives
        // one problem, not two.
        if (!patch.is_object()) read.in("set").problem(path, "is not an object");
        else if (ok) mergeInto(*cur, patch);
        else read.in("set").problem(path, "names no child of prefab " + name);
    }
    return base;
}

// Builds one definition with its components and children, depth first, and records each new
// component in made with its JSON. Callers must raise building_ around it, or attach would wake
// components in a half-built tree, and must then resolve and wake made or discard it. The node
// returned is owned by its parent or by sceneRoots_; null means the definition was not an object.
Node* Engine::build(const json& rawDef, Node* parent, Made& made, std::vector<std::string>* problems,
                    const std::string& fromPrefab) {
    auto place = [&](const json& d, const std::string& prefab) {
        // Names the spot before the node exists, for instance "Panel/Ok (prefab Button)" for a
        // child "Ok" of "Panel".
        std::string at = (parent ? parent->path() + "/" : std::string()) + textOr(d, "name", prefab.empty() ? "node" : prefab);
        return prefab.empty() ? at : at + " (prefab " + prefab + ")";
    };
    // Only a prefab instance is expanded into a copy; plain definitions are read in place.
    json expanded;
    const json* plain = nullptr;  // a bare instance's expansion, kept from an earlier one
    std::string prefab = fromPrefab;
    if (rawDef.is_object() && rawDef.contains("prefab")) {
        prefab = textOr(rawDef, "prefab");
        // A bare instance ({"prefab": name}, as instantiatePrefab makes) expands the same every
        // time once it expanded without a problem, so that expansion is kept and read in place.
        const bool bare = rawDef.size() == 1 && rawDef["prefab"].is_string();
        auto kept = bare ? expandedPrefabs_.find(prefab) : expandedPrefabs_.end();
        if (kept != expandedPrefabs_.end()) plain = &kept->second;
        else if (bare) {
            // Problems are gathered apart from the caller's list first, to tell whether this
            // expansion had any. One with problems is used this once but not kept, so it is
            // expanded and reported again the next time.
            std::vector<std::string> found;
            expanded = expandPrefab(rawDef, DataReader(&found, place(rawDef, prefab)));
            for (auto& p : found) warnOr(problems, p);
            if (found.empty()) plain = &expandedPrefabs_.emplace(prefab, std::move(expanded)).first->second;
        } else {
            expanded = expandPrefab(rawDef, DataReader(problems, place(rawDef, prefab)));
        }
    }
    // Three sources: a kept expansion, the raw definition when it is no instance, or the expansion
    // made just now. def may refer into expandedPrefabs_ while the children below add entries to
    // it, so that map must not move its elements.
    const json& def = plain ? *plain : expanded.is_null() ? rawDef : expanded;
    if (!def.is_object()) {
        warnOr(problems, (parent ? parent->path() : std::string("roots")) + ": a node definition is not an object: " +
                             def.dump().substr(0, 40));
        return nullptr;
    }
    std::string name = DataReader(problems, place(def, prefab)).text(def, "name", "node");
    auto owned = std::make_unique<Node>(name);
    Node* node = owned.get();
    // The node joins the tree before its parts are read, so that node->path() in the problem lines
    // below is the full path.
    if (parent) parent->addChild(std::move(owned));
    else {
        nodeAttached(node);
        sceneRoots_.push_back(std::move(owned));
    }
    DataReader read(problems, prefab.empty() ? node->path() : node->path() + " (prefab " + prefab + ")");
    readNodeParts(*node, def, assets_, read);
    if (node->animator) {
        for (auto& [state, clip] : node->animator->states)
            if (!anims_.find(clip)) read.problem("animator.states." + state, "names a missing animation clip: " + clip);
        auto& a = *node->animator;
        // The default may name either a state or a clip directly; it is a problem only when it is
        // neither.
        if (!a.defaultState.empty() && !a.states.count(a.defaultState) && !anims_.find(a.defaultState))
            read.problem("animator.default", "names a missing animation clip: " + a.defaultState);
    }
    if (const json* comps = read.array(def, "components")) {
        DataReader list = read.in("components");
        // A bad entry is reported and skipped while the rest are still attached. List order
        // becomes creation order, and children are built after this loop, so a parent's components
        // are awoken and ticked ahead of its children's.
        for (size_t k = 0; k < comps->size(); ++k) {
            const json& c = (*comps)[k];
            DataReader one = list.at(k);
            if (!c.is_object()) {
                one.problem("", "is not an object: " + c.dump().substr(0, 40));
                continue;
            }
            std::string type = one.requiredText(c, "type");
            if (type.empty()) continue;
            auto comp = registry_.create(type);
            if (!comp) {
                // Which types exist is the code's side: the running game logs it, --validate reports it.
                DataReader(validating_ ? problems : nullptr, one.where(), "components[" + std::to_string(k) + "]")
                    .problem("type", "is an unknown component type " + type);
                continue;
            }
            Component* raw = attach(node, std::move(comp), type, &c, problems);
            made.emplace_back(raw, c);
        }
    }
    if (const json* children = read.array(def, "children"))
        for (auto& ch : *children)
            forEachExpanded(ch, DataReader(problems, node->path() + "/" + textOr(ch, "name", "node")),
                            [&](const json& one) { build(one, node, made, problems, prefab); });
    // Read on child nodes too, so a wrong type is reported there, but it takes effect on a root
    // only. The flag alone moves nothing; loadSceneNow passes marked roots to dontDestroyOnLoad.
    bool persistent = read.flag(def, "persistent", false);
    if (!parent && persistent) node->persistent_ = true;
    return node;
}

void Engine::trackAnimated(Node* n) {
    // A second entry for the same node would advance its animation twice a tick.
    if (std::find(animated_.begin(), animated_.end(), n) == animated_.end()) animated_.push_back(n);
}

void Engine::startAnimators(Node* n) {
    // A node that already has a clip playing is left alone.
    if (n->animator && !n->animator->defaultState.empty() && n->animator->clip.empty())
        playAnimation(n, n->animator->defaultState, anims_);
    for (auto& c : n->children()) startAnimators(c.get());
}

// Runs once every node of the group exists, so a field may name a node built later than its own
// component.
void Engine::resolveFields(Made& made, std::vector<std::string>* problems) {
    for (auto& [c, values] : made) {
        Fields resolve(Fields::Mode::Resolve, values, *c, *this, problems);
        c->describe(resolve);
    }
}

// Two passes: every component of the group has had its awake before this hands out the first
// onEnable, so onEnable can rely on its neighbours being set up.
void Engine::wake(Made& made) {
    for (auto& [c, values] : made) {
        // An awake earlier in the loop may have destroyed this one.
        if (c->destroyed_) continue;
        c->awoken_ = true;
        pruneDue_ = true;
        c->awake();
    }
    for (auto& [c, values] : made) {
        // ownEnabled_ can already be set here: an awake that showed a node has made
        // nodeActivityChanged deliver onEnable.
        if (!c->destroyed_ && !c->ownEnabled_ && c->isActiveAndEnabled()) {
            c->ownEnabled_ = true;
            c->onEnable();
        }
    }
}

// The raw pointers must leave comps_ and tickers_ before roots.clear() frees the components, since
// the filters read destroyed_ from them.
void Engine::discard(Made& made, std::vector<std::unique_ptr<Node>>& roots) {
    // Never awoken: nothing to tell them, only to drop them.
    for (auto& [c, values] : made) c->destroyed_ = true;
    comps_.erase(std::remove_if(comps_.begin(), comps_.end(), [](Component* c) { return c->destroyed_; }), comps_.end());
    tickers_.erase(std::remove_if(tickers_.begin(), tickers_.end(), [](Component* c) { return c->destroyed_; }),
                   tickers_.end());
    roots.clear();
}

// Builds a definition at run time, under parent or as a scene root, and has it awake on return. If
// the definition expands to several nodes, the last one built is returned.
Node* Engine::instantiate(const json& def, Node* parent) {
    Made made;
    ++building_;
    Node* n = nullptr;
    forEachExpanded(def, DataReader(nullptr, parent ? parent->path() : std::string("roots")),
                    [&](const json& one) { n = build(one, parent, made, nullptr); });
    // Must be lowered before wake: an awake may add components of its own, and attach wakes those
    // at once only outside a build.
    --building_;
    if (n) startAnimators(n);
    resolveFields(made, nullptr);
    wake(made);
    return n;
}

Node* Engine::instantiatePrefab(const std::string& prefab, Node* parent) {
    // Checked up front because build would otherwise make an empty node in place of the missing
    // prefab.
    if (!prefabExists(prefab)) {
        logWarn("missing prefab: " + prefab);
        return nullptr;
    }
    return instantiate(json{{"prefab", prefab}}, parent);
}

// Succeeds only for an object whose "roots" is a list, which buildRoots relies on when it indexes
// doc["roots"].
bool Engine::loadSceneFile(const std::string& name, json& out, std::string* error) const {
    std::string path = assetDir_ + "/scenes/" + name + ".json";
    std::string text;
    if (!readTextFile(path, text)) {
        if (error) *error = "no scene " + name + " (" + path + ")";
        return false;
    }
    out = json::parse(text, nullptr, false);
    if (out.is_discarded() || !out.is_object() || !out.contains("roots") || !out["roots"].is_array()) {
        if (error) *error = "scene " + name + " is not a scene file";
        return false;
    }
    return true;
}

std::vector<std::string> Engine::sceneNames() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With an error code given, a missing folder gives an empty list instead of throwing.
    for (auto& e : std::filesystem::directory_iterator(assetDir_ + "/scenes", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the last callbacks of a node and then of its children, and marks them destroyed without
// freeing anything. The node is marked before the first callback, so a destroy of the same node
// from inside one returns at once.
void Engine::teardown(Node* node) {
    if (node->destroyed_) return;
    node->destroyed_ = true;
    pruneDue_ = true;
    treeChanged();
    for (auto& c : node->components_) {
        if (c->destroyed_) continue;
        // onDisable goes only to a component that had its onEnable, and onDestroy only to one that
        // was awoken, so the callbacks stay paired.
        if (c->ownEnabled_) {
            c->ownEnabled_ = false;
            stopSequences(c.get(), nullptr);
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        c->destroyed_ = true;
        if (textFocus_ == c.get()) textFocus_ = nullptr;
        // Done after the callbacks as well, to catch timers and sequences that onDisable or
        // onDestroy has just started.
        cancelTimers(c.get(), nullptr);
        stopSequences(c.get(), nullptr);
    }
    for (auto& ch : node->children_) teardown(ch.get());
    // dispatchInput compares these on release, so they must not outlive their nodes.
    if (pressedButton_ && pressedButton_->destroyed_) pressedButton_ = nullptr;
    if (pressedWorld_ && pressedWorld_->destroyed_) pressedWorld_ = nullptr;
}

// The node keeps its place in the tree until collectGarbage. Only the top of the destroyed branch
// is queued, as its children are owned by it.
void Engine::destroy(Node* node) {
    if (!node || node->destroyed_) return;
    teardown(node);
    doomed_.push_back(node);
}

// Frees what destroy queued. The lists of raw pointers are filtered first, while destroyed_ can
// still be read.
void Engine::collectGarbage() {
    scheduler_.collect();
    if (doomed_.empty()) return;
    animated_.erase(std::remove_if(animated_.begin(), animated_.end(), [](Node* n) { return n->destroyed(); }),
                    animated_.end());
    comps_.erase(std::remove_if(comps_.begin(), comps_.end(), [](Component* c) { return c->destroyed_; }), comps_.end());
    tickers_.erase(std::remove_if(tickers_.begin(), tickers_.end(), [](Component* c) { return c->destroyed_; }),
                   tickers_.end());
    for (Node* n : doomed_) {
        if (n->parent_) {
            // Moved aside rather than freed on the spot: another doomed node may lie below this
            // one and must stay valid until its own turn. Clearing graveyard_ at the end frees
            // them together.
            if (auto owned = n->parent_->detach(n)) graveyard_.push_back(std::move(owned));
            continue;
        }
        for (auto* list : {&sceneRoots_, &persistentRoots_}) {
            auto it = std::find_if(list->begin(), list->end(), [n](auto& r) { return r.get() == n; });
            if (it != list->end()) {
                graveyard_.push_back(std::move(*it));
                list->erase(it);
            }
        }
    }
    doomed_.clear();
    graveyard_.clear();
}

std::string Engine::sceneFile(const std::string& name) { return "scenes/" + name + ".json"; }

// Builds the document's roots into sceneRoots_, with every component left unawoken. Loading passes
// skipRunWide so a persistent root whose name is already alive is not made twice; validation
// passes false so that those roots are checked too. built can hold nulls for definitions that were
// refused.
void Engine::buildRoots(const json& doc, bool skipRunWide, Made& made, std::vector<Node*>& built,
                        std::vector<std::string>& problems) {
    ++building_;
    const json& roots = doc["roots"];
    for (size_t k = 0; k < roots.size(); ++k) {
        const json& def = roots[k];
        DataReader read(&problems, "roots[" + std::to_string(k) + "] " + textOr(def, "name", "node"));
        // The run-wide objects are created once; a scene that carries them again keeps the first.
        if (skipRunWide && read.flag(def, "persistent", false)) {
            std::string n = textOr(def, "name");
            bool exists = std::any_of(persistentRoots_.begin(), persistentRoots_.end(),
                                      [&](auto& r) { return r->name == n && !r->destroyed(); });
            if (exists) continue;
        }
        forEachExpanded(def, read, [&](const json& one) { built.push_back(build(one, nullptr, made, &problems)); });
    }
    --building_;
}

bool Engine::loadSceneNow(const std::string& name) {
    // During a tick the load is only queued, so true here means accepted, not open; a scene that
    // cannot be read is reported later.
    if (inTick_) {
        loadScene(name);
        return true;
    }
    json doc;
    std::string error;
    if (!loadSceneFile(name, doc, &error)) {
        logError(error);
        return false;
    }
    // The new scene is built beside the open one, which is set aside meanwhile: a scene with any
    // problem in its data is dropped whole and the open scene stays as it was.
    std::vector<std::string> problems;
    // Kept in a local until the scene is accepted, so a refused one leaves the camera alone.
    Camera cam = readCamera(doc, problems);
    auto open = std::move(sceneRoots_);
    sceneRoots_.clear();
    Made made;
    std::vector<Node*> built;
    buildRoots(doc, true, made, built, problems);
    auto fresh = std::move(sceneRoots_);
    sceneRoots_ = std::move(open);
    if (!problems.empty()) {
        // The new components were not awoken, so dropping them needs no callbacks.
        discard(made, fresh);
        std::string msg = "scene " + name + " refused: " + std::to_string(problems.size()) + " problem(s)";
        for (auto& p : problems) msg += "\n  " + sceneFile(name) + ": " + p;
        logError(msg);
        return false;
    }
    // The old roots must be back in sceneRoots_ for this, as collectGarbage looks for doomed roots
    // there. The old scene gets its onDisable and onDestroy before anything in the new one is
    // awoken.
    for (auto& r : sceneRoots_) destroy(r.get());
    collectGarbage();
    sceneRoots_ = std::move(fresh);
    // Events still queued were aimed at the old scene.
    input_.clear();
    text_.clear();
    pressedButton_ = pressedWorld_ = nullptr;
    sceneName_ = name;
    ++sceneLoads_;
    camera = cam;
    // Goes over built and not sceneRoots_, because dontDestroyOnLoad takes entries out of
    // sceneRoots_.
    for (Node* n : built)
        if (n) {
            startAnimators(n);
            if (n->persistent_) dontDestroyOnLoad(n);
        }
    // A node a field names and the scene lacks is the code's to handle (logged, not refused).
    resolveFields(made, nullptr);
    wake(made);
    logInfo("scene " + name + " open");
    return true;
}

// Takes effect at the end of a tick. A second call before then replaces the first, and an empty
// name withdraws the request.
void Engine::loadScene(const std::string& name) { pendingScene_ = name; }

// Keeps the tick list and the onEnable/onDisable pairs in step with a node being shown or hidden.
// Components pruned while hidden are listed again, except those known to have neither update.
void Engine::nodeActivityChanged(Node* node, bool nowActive) {
    treeChanged();
    if (!nowActive) pruneDue_ = true;
    if (nowActive)
        for (auto& c : node->components_)
            if (!c->ticking_ && !c->destroyed_ && !(c->started_ && c->noUpdate_ && c->noLateUpdate_)) listTicker(c.get());
    // No callbacks during a build; wake delivers onEnable once the tree is complete.
    if (building_) return;
    // By index with the size read anew, since a callback may add components to this node and move
    // the vector's storage.
    for (size_t i = 0; i < node->components_.size(); ++i) {
        Component* c = node->components_[i].get();
        if (!c->awoken_ || c->destroyed_) continue;
        if (nowActive && c->enabled && !c->ownEnabled_) {
            // Set before the call, so a nested activity change inside onEnable does not deliver it
            // a second time.
            c->ownEnabled_ = true;
            c->onEnable();
        } else if (!nowActive && c->ownEnabled_) {
            c->ownEnabled_ = false;
            stopSequences(c, nullptr);
            c->onDisable();
        }
    }
}

// Timers and sequences live in the scheduler; these keep the components' one door to them.

void Engine::addTimer(Component* owner, const std::string& name, std::function<void()> fn, double delay, double period,
                      bool repeating) {
    scheduler_.addTimer(owner, name, std::move(fn), delay, period, repeating);
}
void Engine::cancelTimers(Component* owner, const std::string* name) { scheduler_.cancelTimers(owner, name); }
bool Engine::hasTimer(const Component* owner, const std::string* name) const { return scheduler_.hasTimer(owner, name); }
void Engine::startSequence(Component* owner, const std::string& name, Task task) {
    scheduler_.startSequence(owner, name, std::move(task));
}
void Engine::stopSequences(Component* owner, const std::string* name) { scheduler_.stopSequences(owner, name); }
bool Engine::hasSequence(const Component* owner, const std::string& name) const {
    return scheduler_.hasSequence(owner, name);
}

// The tick

void Engine::listTicker(Component* c) {
    // tickers_ is sorted by seq_, so a binary search finds the place that keeps creation order.
    auto at = std::lower_bound(tickers_.begin(), tickers_.end(), c->seq_,
                               [](const Component* a, unsigned long long seq) { return a->seq_ < seq; });
    tickers_.insert(at, c);
    c->ticking_ = true;
    // Tells a running forEachTicker that positions have shifted. attach does not bump it, as
    // appending at the end moves no earlier entry.
    ++tickersGen_;
}

// Drops components with nothing to do in a tick. It must stay outside forEachTicker, which is not
// told about removals made here.
void Engine::pruneTickers() {
    if (!pruneDue_) return;
    pruneDue_ = false;
    auto idle = [this](Component* c) {
        if (c->destroyed_) return true;
        // One not yet awoken stays listed: whether it has an update is unknown until it has been
        // started and visited.
        if (!c->awoken_) return false;
        if (c->started_ && c->noUpdate_ && c->noLateUpdate_) return true;
        // Only a node of this engine is sure to say when it is shown again.
        return c->node_->engine_ == this && !c->node_->activeInHierarchy();
    };
    auto keep = tickers_.begin();
    for (Component* c : tickers_) {
        // With ticking_ cleared, nodeActivityChanged can list the component again.
        if (idle(c)) c->ticking_ = false;
        else *keep++ = c;
    }
    tickers_.erase(keep, tickers_.end());
}

// Visits the listed components made before this pass began, in creation order, as a walk over
// every component would: one shown during the pass is visited if it comes later.
template <class Fn> void Engine::forEachTicker(Fn&& fn) {
    // If nextSeq_ is 12 when the pass begins, a component made during it gets 12 or more and ends
    // the loop, so it waits for a later pass.
    const unsigned long long limit = nextSeq_;
    for (size_t i = 0; i < tickers_.size(); ++i) {
        Component* c = tickers_[i];
        if (c->seq_ >= limit) break;
        const unsigned long long gen = tickersGen_;
        fn(c);
        if (gen == tickersGen_) continue;
        // Entries came in before or after c: carry on right after it.
        i = size_t(std::lower_bound(tickers_.begin(), tickers_.end(), c->seq_,
                                    [](const Component* a, unsigned long long seq) { return a->seq_ < seq; }) -
                   tickers_.begin());
        // When i is 0 the unsigned value wraps, and the loop's ++i brings it back to 0.
        if (i == tickers_.size() || tickers_[i] != c) --i;  // c itself gone: the next one is at i
    }
}

// Advances the engine by one fixed step: input, start and update, timers, sequences, lateUpdate,
// animation, then cleanup. Work done by timers and sequences is therefore visible to lateUpdate in
// the same tick.
void Engine::tick() {
    inTick_ = true;
    ++now_.frame;
    now_.real += kTick;
    // Real time moves by kTick whatever the speed; game time is scaled. A timeScale of 2 gives
    // twice kTick, and 0 or a negative value gives 0, in which case update still runs with a dt of
    // 0.
    dt_ = float(kTick * std::max(0.f, timeScale));
    now_.game += dt_;
    now_.timeScale = timeScale;

    dispatchInput();

    // A component whose update is the base one (noUpdate_) is not asked again: the base only
    // notes that there is none.
    forEachTicker([this](Component* c) {
        // noUpdate_ counts only together with started_, so that the first visit can still reach
        // start.
        if (c->destroyed_ || !c->awoken_ || (c->started_ && c->noUpdate_) || !c->isActiveAndEnabled()) return;
        if (!c->started_) {
            c->started_ = true;
            c->start();
            // start may have destroyed or hidden the component; update is then left out, but start
            // is not repeated when it is shown again.
            if (c->destroyed_ || !c->isActiveAndEnabled()) return;
        }
        c->update(dt_);
        if (c->noUpdate_ && c->noLateUpdate_) pruneDue_ = true;
    });

    scheduler_.fireTimers();

    scheduler_.runSequences();

    forEachTicker([this](Component* c) {
        // A component shown after the update pass has not started yet and waits for the next tick.
        if (c->noLateUpdate_ || c->destroyed_ || !c->started_ || !c->isActiveAndEnabled()) return;
        c->lateUpdate(dt_);
        if (c->noUpdate_ && c->noLateUpdate_) pruneDue_ = true;
    });

    for (size_t i = 0; i < animated_.size(); ++i) {
        Node* nd = animated_[i];
        // Both the scaled and the unscaled step are passed on. This comes after lateUpdate, so the
        // animator has the last word on what it sets in a tick.
        if (!nd->destroyed() && nd->activeInHierarchy()) applyAnimator(*nd, anims_, dt_, float(kTick));
    }

    if (tickListener_) tickListener_();
    pruneTickers();
    collectGarbage();
    // Must come before the load below, or loadSceneNow would only queue the scene again.
    inTick_ = false;
    if (!pendingScene_.empty()) {
        // Taken out before loading, so a loadScene called from the new scene's awake is kept for
        // the next tick.
        std::string next = std::move(pendingScene_);
        pendingScene_.clear();
        loadSceneNow(next);
    }
}

void Engine::setFocus(bool focus) {
    // Goes over comps_ because tickers_ lacks components that have no update yet still want this
    // call. The copy keeps the loop valid when a handler adds components.
    auto list = comps_;
    for (Component* c : list)
        if (!c->destroyed_ && c->awoken_ && c->isActiveAndEnabled()) c->onApplicationFocus(focus);
}

void Engine::backKey() {
    auto list = comps_;
    for (Component* c : list)
        if (!c->destroyed_ && c->awoken_ && c->isActiveAndEnabled()) c->onBackKey();
    if (backListener_) backListener_();
}

// Input

std::vector<Node*> Engine::drawList(bool ui) const { return drawOrder(ui); }

// Lists the shown nodes from back to front, UI or world, rebuilding only what changed. The flat
// list is redone when the tree generation or the roots differ, the sort when a node, layer or
// order differs. The reference points into the cache and is overwritten by the next rebuild for
// the same flag.
const std::vector<Node*>& Engine::drawOrder(bool ui) const {
    DrawCache& dc = drawCache_[ui ? 1 : 0];
    drawRoots_.clear();
    for (auto* list : {&sceneRoots_, &persistentRoots_})
        for (auto& r : *list)
            if (!r->destroyed() && r->activeInHierarchy() && isUIRoot(*r) == ui) drawRoots_.push_back(r.get());
    bool resort = false;
    if (dc.gen != treeGen_ || dc.roots != drawRoots_) {
        dc.gen = treeGen_;
        dc.roots = drawRoots_;
        dc.built.clear();
        // Filled in reverse because the stack pops from the back: children A and B are pushed as
        // B, A, so A and its branch come before B. A parent precedes its children.
        std::vector<Node*> stack(drawRoots_.rbegin(), drawRoots_.rend());
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            dc.built.push_back(n);
            auto& ch = n->children();
            for (auto it = ch.rbegin(); it != ch.rend(); ++it)
                if ((*it)->activeSelf() && !(*it)->destroyed()) stack.push_back(it->get());
        }
        // A change that left the same nodes in the same order (a node hidden and shown again)
        // needs no new sort unless a layer or an order moved, as checked below.
        if (dc.built != dc.nodes) {
            dc.nodes.swap(dc.built);
            // Entries left from the last build are compared below like any other.
            dc.layers.resize(dc.nodes.size());
            // A new entry in layers is an empty name, so a node whose layer is also empty shows no
            // difference below. Its rank must therefore start as the rank of the empty name.
            dc.ranks.resize(dc.nodes.size(), layerRank({}));
            dc.orders.resize(dc.nodes.size());
            resort = true;
        }
    }
    for (size_t i = 0; i < dc.nodes.size(); ++i) {
        const Node* n = dc.nodes[i];
        // Compared on every call, so a changed layer or order is noticed without a treeChanged.
        if (n->order != dc.orders[i] || n->layer != dc.layers[i]) {
            dc.orders[i] = n->order;
            if (n->layer != dc.layers[i]) {
                dc.layers[i] = n->layer;
                dc.ranks[i] = layerRank(n->layer);
            }
            resort = true;
        }
    }
    if (resort) {
        struct Item {
            int layer, order;
            size_t seq;
        };
        std::vector<Item> items;
        items.reserve(dc.nodes.size());
        for (size_t i = 0; i < dc.nodes.size(); ++i) items.push_back({dc.ranks[i], dc.orders[i], i});
        // Layer outweighs order: rank 2 with order 5 comes before rank 3 with order 0. Equal pairs
        // keep tree order, which is why the sort has to be stable.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            return a.order < b.order;
        });
        dc.sorted.clear();
        for (auto& i : items) dc.sorted.push_back(dc.nodes[i.seq]);
    }
    return dc.sorted;
}

// Tests p, in the node's own world or UI units, against one shape: an enabled collider, else an
// enabled sprite, else the label. The box is kept parallel to the axes, and a node with none of
// these is not hit.
static bool containsPoint(const Node* n, Vec2 p) {
    Vec3 wp = n->worldPosition();
    Vec3 ws = n->worldScale();
    Vec2 size;
    Vec2 centre{wp.x, wp.y};
    if (n->collider && n->collider->enabled) {
        centre = centre + Vec2{n->collider->offset.x * ws.x, n->collider->offset.y * ws.y};
        if (n->collider->circle) {
            // A circle stays a circle under uneven scale by using the larger axis: radius 1 at
            // scale (2, 3) reaches 3.
            float r = n->collider->radius * std::max(std::fabs(ws.x), std::fabs(ws.y));
            return (p - centre).length() <= r;
        }
        size = n->collider->size;
    } else if (n->sprite && n->sprite->enabled) {
        size = n->sprite->size;
    } else if (n->label) {
        // Without a set width the label's is estimated from its text: text.size() 10 at size 20
        // gives 120 by 26. The minimum of one size keeps a very short text wide enough to press.
        float w = n->label->width > 0 ? n->label->width : float(n->label->text.size()) * n->label->size * 0.6f;
        size = {std::max(w, n->label->size), n->label->size * 1.3f};
    } else {
        return false;
    }
    // Absolute values keep mirrored nodes pressable: width 4 at scale -2 still reaches 4 to each
    // side.
    float hx = std::fabs(size.x * ws.x) / 2.f, hy = std::fabs(size.y * ws.y) / 2.f;
    return std::fabs(p.x - centre.x) <= hx && std::fabs(p.y - centre.y) <= hy;
}

// Starts with n itself, so a press on a picture or label inside a button counts for the button.
// Null gives null.
Node* Engine::buttonOf(Node* n) const {
    for (; n; n = n->parent())
        if (n->button) return n;
    return nullptr;
}

Node* Engine::uiHit(Vec2 px) const {
    Vec2 p = screen.screenToUi(px);
    const auto& list = drawOrder(true);
    // Walked from the end, since the last drawn lies on top. A raycast sprite is a hit even with
    // no button above it, and so covers what is behind it.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Node* n = *it;
        bool target = (n->sprite && n->sprite->enabled && n->sprite->raycast) || n->button ||
                      (n->collider && n->collider->enabled);
        if (target && containsPoint(n, p)) return n;
    }
    return nullptr;
}

Node* Engine::worldHit(Vec2 px) const {
    Vec2 p = camera.screenToWorld(px, screen);
    const auto& list = drawOrder(false);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Node* n = *it;
        if (n->collider && n->collider->enabled && containsPoint(n, p)) return n;
    }
    return nullptr;
}

Node* Engine::hitTest(Vec2 px, bool* overUI) const {
    if (!screen.inGameArea(px)) {  // the letterbox bars show nothing to press
        if (overUI) *overUI = false;
        return nullptr;
    }
    // The UI is asked first, so a UI hit hides the world beneath it.
    if (Node* n = uiHit(px)) {
        if (overUI) *overUI = true;
        return n;
    }
    if (overUI) *overUI = false;
    return worldHit(px);
}

Vec2 Engine::screenPositionOf(const Node* node) const {
    Vec3 wp = node->worldPosition();
    if (node->isUI()) return screen.uiToScreen({wp.x, wp.y});
    return camera.worldToScreen({wp.x, wp.y}, screen);
}

// Runs the button's operation on its target. Nothing happens if the button is inactive or not
// interactable, or if it or an ancestor has ignoresClicks.
void Engine::click(Node* b) {
    if (!b || !b->button || !b->button->interactable || !b->activeInHierarchy()) return;
    for (const Node* n = b; n; n = n->parent())
        if (n->ignoresClicks) return;
    const ButtonPart& part = *b->button;
    if (part.op.empty()) return;
    // An empty target means the button's own node; "./" starts the path at the button, and other
    // paths start at the roots.
    Node* target = b;
    if (!part.target.empty())
        target = part.target.rfind("./", 0) == 0 ? b->find(part.target.substr(2)) : find(part.target);
    if (!target) {
        logWarn("button " + b->path() + " targets a missing node: " + part.target);
        return;
    }
    for (size_t i = 0; i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (c->destroyed_) continue;
        // The first component that has the operation takes the click, and the rest are not asked.
        if (c->callOp(part.op, b)) return;
    }
    logWarn("button " + b->path() + ": no component on " + target->path() + " has " + part.op);
}

void Engine::dispatchInput() {
    // Both queues are moved out before delivery, so input queued by a handler waits for the next
    // tick. Focus is read again for each text, as a handler may move it; text without a focused
    // component is dropped.
    auto typed = std::move(text_);
    text_.clear();
    for (auto& t : typed)
        if (textFocus_ && !textFocus_->destroyed_ && textFocus_->isActiveAndEnabled()) textFocus_->onTextInput(t);
    if (input_.empty()) return;
    auto events = std::move(input_);
    input_.clear();
    for (auto& e : events) {
        if (gated(e)) {
            // The press is forgotten too, so a release arriving later cannot complete a tap begun
            // before the gate.
            pressedButton_ = pressedWorld_ = nullptr;
            continue;
        }
        // Events other than the first finger's press carry the flag from that press, so a drag
        // begun on the UI still counts as over it when it leaves.
        bool over = pressOverUI_;
        // A second finger makes it a pinch: the first finger's release taps nothing.
        if (e.pointer != 0 && e.phase == PointerPhase::Press) pressedButton_ = pressedWorld_ = nullptr;
        if (e.pointer == 0 && e.phase == PointerPhase::Press) {
            Node* hit = hitTest(e.screen, &over);
            pressOverUI_ = over;
            pressedButton_ = over ? buttonOf(hit) : nullptr;
            pressedWorld_ = over ? nullptr : hit;
        }
        auto list = comps_;
        for (Component* c : list)
            if (!c->destroyed_ && c->awoken_ && c->isActiveAndEnabled() && c->wantsPointer()) c->onPointer(e, over);
        if (e.pointer != 0 || e.phase != PointerPhase::Release) continue;
        bool overNow = false;
        Node* hit = hitTest(e.screen, &overNow);
        // Copied and cleared before the click, whose operation may change the scene's nodes or
        // queue more input.
        Node* pb = pressedButton_;
        Node* pw = pressedWorld_;
        pressedButton_ = pressedWorld_ = nullptr;
        // A tap needs press and release on the same target. For buttons the owning button is
        // compared, so pressing its label and releasing on its picture counts, while sliding off
        // does not.
        if (pb && overNow && buttonOf(hit) == pb) click(pb);
        else if (pw && !overNow && hit == pw && !pw->destroyed()) {
            // Collected first, because an onTap may add components to the node.
            auto comps = std::vector<Component*>();
            for (auto& c : pw->components()) comps.push_back(c.get());
            for (Component* c : comps)
                if (!c->destroyed_ && c->isActiveAndEnabled()) c->onTap();
            if (pw->button) click(pw);
        }
    }
}

// Validation

void Engine::validateNode(Node* n, std::vector<std::string>& problems) {
    // Resolves the target the way click does, but reports a missing node or operation without
    // calling anything.
    if (n->button && !n->button->op.empty()) {
        const ButtonPart& part = *n->button;
        Node* target = n;
        if (!part.target.empty())
            target = part.target.rfind("./", 0) == 0 ? n->find(part.target.substr(2)) : find(part.target);
        if (!target) problems.push_back("button " + n->path() + " targets a missing node: " + part.target);
        else {
            bool found = false;
            for (auto& c : target->components())
                if (c->operations().find(part.op)) found = true;
            if (!found) problems.push_back("button " + n->path() + ": no component on " + target->path() + " has " + part.op);
        }
    }
    for (auto& ch : n->children()) validateNode(ch.get(), problems);
}

std::string Engine::claimNotificationId(int id, const std::string& claimant) {
    // emplace keeps the first entry: if A claims 7 and then B does, both calls return A, and B can
    // tell from the result that the id is taken.
    return notificationIds_.emplace(id, claimant).first->second;
}

// Builds the scene beside the open one, gathers its problems and drops it again without waking any
// component. A file that cannot be read gives just that one error.
std::vector<std::string> Engine::validateScene(const std::string& name) {
    std::vector<std::string> problems;
    json doc;
    std::string error;
    if (!loadSceneFile(name, doc, &error)) return {error};
    // Called for its problems; the camera itself is not used.
    readCamera(doc, problems);
    auto saved = std::move(sceneRoots_);
    sceneRoots_.clear();
    notificationIds_.clear();
    Made made;
    std::vector<Node*> built;
    validating_ = true;
    buildRoots(doc, false, made, built, problems);
    validating_ = false;
    // Raised again so that a describe below that adds a component or changes a node's activity
    // wakes nothing.
    ++building_;
    // sceneRoots_ must still hold the checked scene here, because absolute button targets are
    // looked up through find.
    for (auto& r : sceneRoots_) validateNode(r.get(), problems);
    for (auto& [c, values] : made) {
        Fields check(Fields::Mode::Validate, values, *c, *this, &problems);
        c->describe(check);
    }
    --building_;
    discard(made, sceneRoots_);
    sceneRoots_ = std::move(saved);
    for (auto& p : problems) p = sceneFile(name) + ": " + p;
    return problems;
}

} // namespace qm
