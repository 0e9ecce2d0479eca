#include "app/FarmAutopilot.h"

#include <algorithm>

#include "app/TapInput.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/FarmTutorialSteps.h"
#include "farm/TutorialHandling.h"
#include "farm/cameraMovement.h"
#include "farm/dragableObject.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelProgress.h"
#include "progression/LevelsHandling.h"
#include "shell/TextField.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

namespace qm {

namespace {

constexpr const char* kBubble = "UI Root/Tutorial_panel/Tut/bg";
constexpr int kDragMoves = 12;  // pointer moves between a drag's press and release
constexpr int kPanStep = 120;   // screen pixels: the grid searched for open ground and the pan's length

// The first shown child of root named name, at any depth.
Node* findShown(Node* root, const std::string& name) {
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (root->name == name) return root;
    for (auto& c : root->children())
        if (Node* n = findShown(c.get(), name)) return n;
    return nullptr;
}

} // namespace

void FarmAutopilot::step() {
    if (!pending_.empty()) {
        engine_.pushPointer(pending_.front());
        pending_.erase(pending_.begin());
        return;
    }
    if (!TutorialHandling::TH || !pace_.due(engine_.realTime())) return;
    pace_.looked(engine_.realTime(), act());
}

Node* FarmAutopilot::shown(const char* path) const {
    Node* n = engine_.find(path);
    if (!n || !n->activeInHierarchy()) return nullptr;
    // A closing prompt's buttons count as gone.
    for (Node* p = n; p; p = p->parent())
        if (p->ignoresClicks) return nullptr;
    return n;
}

bool FarmAutopilot::tap(Node* n, const char* why) {
    if (botTap(engine_, n, why, taps_, last_)) return true;
    // A plot's or factory's prompt left open may cover the next object: the map is dragged a
    // little, which puts the prompts away, as a player would.
    KeyValueStore* store = engine_.service<KeyValueStore>();
    const bool tutorial = !store || getFlag(*store, keys::isTutorialActive);
    if (!n || n->isUI() || tutorial || !cameraMovement::isFree()) return false;
    for (const char* prompt : {"UI Root/BaseTapPrompt", "UI Root/FactoryTapPrompt", "UI Root/TimePrompt"})
        if (shown(prompt)) return panAway();
    return false;
}

// A drag on open ground, far enough to count as a pan and not a tap.
bool FarmAutopilot::panAway() {
    const Screen& screen = engine_.screen;
    for (int y = kPanStep; y + kPanStep < screen.height; y += kPanStep)
        for (int x = kPanStep; x < screen.width; x += kPanStep) {
            Vec2 from{float(x), float(y)}, to{float(x), float(y + kPanStep)};
            bool overUI = true;
            if (!screen.inGameArea(from) || !screen.inGameArea(to) || engine_.hitTest(from, &overUI) || overUI) continue;
            if (engine_.hitTest(to, &overUI) || overUI) continue;
            engine_.pushPointer({PointerPhase::Press, 0, from});
            for (int i = 1; i <= kDragMoves; ++i)
                pending_.push_back({PointerPhase::Move, 0, from + (to - from) * (float(i) / kDragMoves)});
            pending_.push_back({PointerPhase::Release, 0, to});
            last_ = "pan the map: a prompt was in the way";
            logDebug("autopilot: " + last_);
            return true;
        }
    return false;
}

bool FarmAutopilot::tapPath(const char* path, const char* why) { return tap(shown(path), why); }

// Press on the tool, move in steps, release over the target; a farm tool rides above the finger,
// so the finger stops below a world target.
bool FarmAutopilot::drag(Node* from, Node* to, const char* why) {
    if (!from || !to) return false;
    Vec2 a;
    std::string reason;
    if (!screenPointFor(engine_, from, a, &reason)) return false;
    Vec2 b = engine_.screenPositionOf(to);
    if (from->get<dragableObject>() && !to->isUI()) {
        Vec3 w = to->worldPosition();
        b = engine_.camera.worldToScreen({w.x, w.y - dragableObject::kLift}, engine_.screen);
    }
    engine_.pushPointer({PointerPhase::Press, 0, a});
    for (int i = 1; i <= kDragMoves; ++i) {
        float t = float(i) / kDragMoves;
        pending_.push_back({PointerPhase::Move, 0, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}});
    }
    pending_.push_back({PointerPhase::Release, 0, b});
    ++taps_;
    last_ = std::string(why) + ": " + from->path() + " -> " + to->path();
    logDebug("autopilot: " + last_);
    return true;
}

bool FarmAutopilot::act() {
    if (tapPath("UI Root/storyPanel/card/startGame", "story")) return true;
    if (handleName()) return true;
    if (handlePrompts()) return true;
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (store && !getFlag(*store, keys::isTutorialActive)) return goesOn_ && playFarm();
    return followTutorial();
}

// The name sign: tap the field for the keyboard, type, then OK.
bool FarmAutopilot::handleName() {
    if (!shown("UI Root/name_panel")) {
        typed_ = false;
        return false;
    }
    Node* input = shown("UI Root/name_panel/prompt/nameInput");
    auto* field = input ? input->get<TextField>() : nullptr;
    if (field && !typed_) {
        if (!field->focused()) return tap(input, "name field");
        engine_.pushText({kFarmName, 0});
        typed_ = true;
        last_ = "typed the farm's name";
        return true;
    }
    return tapPath("UI Root/name_panel/prompt/enterName_ok", "name");
}

bool FarmAutopilot::handlePrompts() {
    if (!shown("UI Root/FarmStore_panel")) loaded_.clear();
    KeyValueStore* store = engine_.service<KeyValueStore>();
    const bool tutorial = store && getFlag(*store, keys::isTutorialActive);
    if (tapPath("UI Root/BuyDecorate_panel/prompt/buyBtn", "buy decoration")) return true;
    if (tapPath("UI Root/BuyCrop_Factory_panel/prompt/buyBtn", "buy")) return true;
    if (tutorial) {
        // The tutorial's speed-ups are free; later ones cost gems, so a sensible player waits.
        if (tapPath("UI Root/TimePrompt/instantBtn", "instant")) return true;
        Node* target = object_.empty() ? nullptr : engine_.find(object_);
        if (Node* tool = shown("UI Root/BaseTapPrompt/item1"); tool && target) return drag(tool, target, "plot tool");
        if (Node* tool = shown("UI Root/FactoryTapPrompt/collector"); tool && target) return drag(tool, target, "collect");
    }
    if (shown("UI Root/FarmStore_panel")) return loadTruck();
    if (tutorial && tapPath("UI Root/Truck_panel/prompt/InstantReach/instantBtn", "truck instant")) return true;
    return chooseLevel();
}

// The level screen and the target prompt: the first level not won, when the market store holds
// what it asks for; otherwise (after the tutorial, going on) back to the farm to grow it.
bool FarmAutopilot::chooseLevel() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    const bool tutorial = store && getFlag(*store, keys::isTutorialActive);
    const std::vector<int> lack = marketShort(false);
    const bool stocked = tutorial || !goesOn_ || std::none_of(lack.begin(), lack.end(), [](int n) { return n > 0; });
    if (Node* pages = shown("UI Root/LevelScreen_panel/prompt/pages")) {
        if (!stocked) return tapPath("UI Root/LevelScreen_panel/prompt/crossBtn", "not yet");
        if (tap(findShown(pages, std::to_string(nextLevel())), "level")) return true;
    }
    if (!stocked && tapPath("UI Root/target_panel/prompt/crossBtn", "not yet")) return true;
    return tapPath("UI Root/target_panel/prompt/goBtn", "go");
}

// The farm store's items go on the truck one tap each until it is full or the store empty,
// then it leaves.
bool FarmAutopilot::loadTruck() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    const int step = store ? store->getInt(keys::TutorialActiveStep, 0) : 0;
    if (store && getFlag(*store, keys::isTutorialActive) && step == 38) return tapPath(kBubble, "bubble");
    Node* grid = shown("UI Root/FarmStore_panel/prompt/storeItem/UIGrid");
    Node* load = shown("UI Root/FarmStore_panel/prompt/TruckCurrentCapacity");
    if (grid && load && store) {
        // The load reads "units/capacity"; each store item shows its units left.
        const std::string text = load->text();
        const auto slash = text.find('/');
        const auto units = parseInt32(text.substr(0, slash)), capacity = parseInt32(slash == std::string::npos ? "" : text.substr(slash + 1));
        const bool room = !units || !capacity || *units < *capacity;
        // What the market lacks for the next level goes first; then the goods in stock round,
        // one unit each in turn, so the load is mixed as far as it allows.
        const std::vector<int> lack = marketShort();
        loaded_.resize(size_t(kItemCount), 0);
        auto loadItem = [&](size_t i) {
            Node* item = findShown(grid, "item" + std::to_string(i + 1));
            Node* count = item ? item->findChild("count") : nullptr;
            auto left = count && count->activeInHierarchy() ? parseInt32(count->text()) : std::nullopt;
            if (!left || *left <= 0 || !tap(item, "load")) return false;
            ++loaded_[i];
            return true;
        };
        for (size_t i = 0; room && i < size_t(kItemCount); ++i)
            if (lack[i] > loaded_[i] && loadItem(i)) return true;
        for (size_t k = 0; room && k < size_t(kItemCount); ++k) {
            size_t i = (loadNext_ + k) % size_t(kItemCount);
            if (loadItem(i)) {
                loadNext_ = i + 1;
                return true;
            }
        }
    }
    return tapPath("UI Root/FarmStore_panel/prompt/startBtn", "truck off");
}

// The bubble when it waits for a tap; otherwise what the step asks to be tapped: the object the
// camera glided to, the truck button or the market's door.
bool FarmAutopilot::followTutorial() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    if (!store || !getFlag(*store, keys::isTutorialActive)) return false;
    const int step = int(store->getInt(keys::TutorialActiveStep, 0));
    if (step < 0 || step >= FarmTutorialSteps::kCount) return false;
    const FarmTutorialStep& s = FarmTutorialSteps::at(step);
    if (s.cameraAt) object_ = s.cameraAt;
    if (FarmTutorialSteps::bubbleTap(step) != FarmTutorialSteps::BubbleTap::Waits) {
        return tapPath(kBubble, "bubble");
    }
    if (step == 42) return tapPath("UI Root/HUD/truckData", "truck");
    if (object_.empty()) return false;
    return tapPath(object_.c_str(), "tutorial object");
}

} // namespace qm
