#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Animator.h"
#include "engine/AssetDb.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scheduler.h"

namespace qm {

class DataReader;

// The world: scene roots and run-wide (persistent) roots, the fixed tick, game speed,
// timers, sequences, input dispatch, camera and the assets the scenes name.
class Engine {
public:
    static constexpr double kTick = 1.0 / 60.0;
    static constexpr double kFixedStep = 0.02;

    explicit Engine(std::string assetDir, uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Set-up: false (with the reason) when the asset tables cannot be read.
    bool loadAssets(std::string* error);
    const std::string& assetDir() const { return assetDir_; }
    ComponentRegistry& registry() { return registry_; }
    const AnimationLibrary& anims() const { return anims_; }
    const AssetDb& assets() const { return assets_; }
    Random& random() { return random_; }

    // Services the game reaches by type (store, host, audio...), owned elsewhere.
    template <class T> void provide(T* s) { services_[std::type_index(typeid(T))] = s; }
    template <class T> T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Scenes
    // Replaces the open scene at once. A scene with any problem in its data (a wrong type, a
    // missing prefab, clip, sprite or node...) is refused whole with every problem logged, and
    // the open scene stays.
    bool loadSceneNow(const std::string& name);
    void loadScene(const std::string& name);         // at the end of this tick
    const std::string& sceneName() const { return sceneName_; }
    // Scenes opened so far: tells a reload of the same scene from the scene staying open.
    unsigned long long sceneLoads() const { return sceneLoads_; }
    const std::string& pendingScene() const { return pendingScene_; }
    std::vector<Node*> roots() const;                // scene roots, then run-wide ones
    Node* find(std::string_view path) const;         // from the roots; null when missing
    void dontDestroyOnLoad(Node* root);

    // Building nodes at run time
    Node* createNode(const std::string& name, Node* parent = nullptr);
    Node* instantiate(const nlohmann::json& def, Node* parent = nullptr);
    Node* instantiatePrefab(const std::string& prefab, Node* parent = nullptr);
    Component* addComponent(Node* node, const std::string& typeName, const nlohmann::json& fields = {});
    template <class T> T* addComponent(Node* node) {
        return static_cast<T*>(attach(node, std::unique_ptr<Component>(new T()), registry_.nameOf(typeid(T)), nullptr));
    }
    void destroy(Node* node);  // removed at the end of the tick
    bool prefabExists(const std::string& name) const;

    // Time
    float timeScale = 1.f;  // game speed
    double gameTime() const { return now_.game; }
    double realTime() const { return now_.real; }
    float deltaTime() const { return dt_; }
    unsigned long long frameCount() const { return now_.frame; }
    void tick();
    void setTickListener(std::function<void()> fn) { tickListener_ = std::move(fn); }

    // Input
    Screen screen;
    Camera camera;
    void pushPointer(const PointerEvent& e) { input_.push_back(e); }
    // Keyboard text goes to the component holding the text focus (a text field), with the
    // pointer events of the same tick; without a focus it is dropped.
    void pushText(const TextInput& t) { text_.push_back(t); }
    void setTextFocus(Component* c) { textFocus_ = c; }
    Component* textFocus() const { return textFocus_; }
    // The node a press at this screen point reaches: a UI button or graphic, else a world collider.
    Node* hitTest(Vec2 screenPx, bool* overUI = nullptr) const;
    Vec2 screenPositionOf(const Node* node) const;
    void setFocus(bool focus);
    void backKey();
    // The game asks the program to end (the exit prompt's yes); the program's loop stops after
    // this tick, with every write already kept.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void setBackListener(std::function<void()> fn) { backListener_ = std::move(fn); }
    // Something outside the game that takes the pointer while it shows (the host's own
    // interstitial on the desktop): an event it answers true for never reaches the game.
    void setPointerGate(std::function<bool(const PointerEvent&)> fn) { pointerGate_ = std::move(fn); }
    bool gated(const PointerEvent& e) const { return pointerGate_ && pointerGate_(e); }

    // Nodes in draw order (layer, order, scene order); active ones only.
    std::vector<Node*> drawList(bool ui) const;
    static int layerRank(const std::string& layer);

    // Validation of a scene file against the code and the asset tables.
    std::vector<std::string> validateScene(const std::string& name);
    std::vector<std::string> sceneNames() const;
    // While a scene is validated: who first claimed a host notification id (this claimant if none did).
    std::string claimNotificationId(int id, const std::string& claimant);

    // Component plumbing (used by Component)
    void addTimer(Component* owner, const std::string& name, std::function<void()> fn, double delay,
                  double period, bool repeating);
    void cancelTimers(Component* owner, const std::string* name);
    bool hasTimer(const Component* owner, const std::string* name) const;
    void startSequence(Component* owner, const std::string& name, Task task);
    void stopSequences(Component* owner, const std::string* name);
    bool hasSequence(const Component* owner, const std::string& name) const;

    // Node plumbing (used by Node)
    void nodeActivityChanged(Node* node, bool nowActive);
    void nodeAttached(Node* node);
    // A child added or removed, a node shown, hidden or destroyed: the draw lists are built again.
    void treeChanged() { ++treeGen_; }

    bool building() const { return building_ > 0; }
    // Nodes whose animator plays a clip; only these are visited by the tick's animation step.
    void trackAnimated(Node* node);

private:
    using Made = std::vector<std::pair<Component*, nlohmann::json>>;  // components built, with their fields
    Node* build(const nlohmann::json& def, Node* parent, Made& made, std::vector<std::string>* problems,
                const std::string& fromPrefab = {});
    nlohmann::json expandPrefab(const nlohmann::json& def, const DataReader& read, int depth = 0) const;
    void buildRoots(const nlohmann::json& doc, bool skipRunWide, Made& made, std::vector<Node*>& built,
                    std::vector<std::string>& problems);
    void resolveFields(Made& made, std::vector<std::string>* problems);
    void wake(Made& made);
    void discard(Made& made, std::vector<std::unique_ptr<Node>>& roots);
    static std::string sceneFile(const std::string& name);
    Component* attach(Node* node, std::unique_ptr<Component> c, const std::string& typeName, const nlohmann::json* fields,
                      std::vector<std::string>* problems = nullptr);
    void teardown(Node* node);
    void collectGarbage();
    void dispatchInput();
    Node* buttonOf(Node* n) const;
    const std::vector<Node*>& drawOrder(bool ui) const;
    Node* uiHit(Vec2 px) const;
    Node* worldHit(Vec2 px) const;
    bool loadSceneFile(const std::string& name, nlohmann::json& out, std::string* error) const;
    // A prefab file, parsed once; null when it is missing or not an object (asked again next time).
    const nlohmann::json* prefabFile(const std::string& name) const;
    void click(Node* buttonNode);
    void validateNode(Node* n, std::vector<std::string>& problems);
    void startAnimators(Node* n);
    // The tick visits only the components that may still start, update or lateUpdate (tickers_,
    // in creation order): a component leaves when it is destroyed, when its node is inactive
    // (it comes back when the node is shown) or once it has started without either update.
    void listTicker(Component* c);
    void pruneTickers();
    template <class Fn> void forEachTicker(Fn&& fn);

    std::string assetDir_;
    ComponentRegistry registry_;
    AnimationLibrary anims_;
    AssetDb assets_;
    Random random_;
    std::unordered_map<std::type_index, void*> services_;

    std::vector<std::unique_ptr<Node>> sceneRoots_, persistentRoots_;
    std::string sceneName_, pendingScene_;
    unsigned long long sceneLoads_ = 0;
    std::vector<Component*> comps_;
    std::vector<Component*> tickers_;
    unsigned long long nextSeq_ = 0;
    unsigned long long tickersGen_ = 0;  // bumped when tickers_ gains an entry
    // Something happened that may make a listed component idle (destroyed, hidden, awoken,
    // found to have no updates, moved into this engine): the next prune looks at the list.
    bool pruneDue_ = false;
    // Draw lists by side (world, UI), rebuilt when the tree changed and sorted again when a
    // layer or an order changed since.
    struct DrawCache {
        unsigned long long gen = ~0ull;
        std::vector<Node*> roots, nodes, sorted, built;  // nodes: scene order; built: the next nodes
        std::vector<std::string> layers;
        std::vector<int> ranks, orders;  // ranks: of layers, kept with them
    };
    mutable DrawCache drawCache_[2];
    mutable std::vector<Node*> drawRoots_;
    mutable std::vector<Node*> findRoots_;  // find's list of the roots, filled by each lookup
    unsigned long long treeGen_ = 0;
    SchedulerClock now_;
    Scheduler scheduler_{now_};
    std::vector<Node*> doomed_;
    std::vector<Node*> animated_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<PointerEvent> input_;
    std::vector<TextInput> text_;
    std::map<int, std::string> notificationIds_;  // of the scene being validated
    Component* textFocus_ = nullptr;
    mutable std::map<std::string, nlohmann::json> prefabCache_;
    std::map<std::string, nlohmann::json> expandedPrefabs_;  // bare instances' expansions, by prefab
    Node* pressedButton_ = nullptr;
    Node* pressedWorld_ = nullptr;
    bool pressOverUI_ = false;
    std::function<void()> tickListener_, backListener_;
    std::function<bool(const PointerEvent&)> pointerGate_;

    float dt_ = 0;
    int building_ = 0;
    bool validating_ = false;
    bool inTick_ = false;
    bool quitRequested_ = false;
};

} // namespace qm
