#include "app/FarmAutopilot.h"

#include "app/TapInput.h"
#include "engine/Engine.h"
#include "farm/FarmTutorialSteps.h"
#include "farm/TutorialHandling.h"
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

bool FarmAutopilot::tap(Node* n, const char* why) { return botTap(engine_, n, why, taps_, last_); }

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
    return true;
}

bool FarmAutopilot::act() {
    if (tapPath("UI Root/storyPanel/card/startGame", "story")) return true;
    if (handleName()) return true;
    if (handlePrompts()) return true;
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
    KeyValueStore* store = engine_.service<KeyValueStore>();
    const bool tutorial = store && getFlag(*store, keys::isTutorialActive);
    if (tapPath("UI Root/BuyDecorate_panel/prompt/buyBtn", "buy decoration")) return true;
    if (tapPath("UI Root/BuyCrop_Factory_panel/prompt/buyBtn", "buy")) return true;
    // The tutorial's speed-ups are free; later ones cost gems, so a sensible player waits.
    if (tutorial && tapPath("UI Root/TimePrompt/instantBtn", "instant")) return true;
    Node* target = object_.empty() ? nullptr : engine_.find(object_);
    if (Node* tool = shown("UI Root/BaseTapPrompt/item1"); tool && target) return drag(tool, target, "plot tool");
    if (Node* tool = shown("UI Root/FactoryTapPrompt/collector"); tool && target) return drag(tool, target, "collect");
    if (shown("UI Root/FarmStore_panel")) return loadTruck();
    if (tutorial && tapPath("UI Root/Truck_panel/prompt/InstantReach/instantBtn", "truck instant")) return true;
    if (Node* pages = shown("UI Root/LevelScreen_panel/prompt/pages")) {
        int next = 1;
        while (isLevelWon(LevelsHandling::levelBatch, next)) ++next;
        if (tap(findShown(pages, std::to_string(next)), "level")) return true;
    }
    return tapPath("UI Root/target_panel/prompt/goBtn", "go");
}

// The farm store's items go on the truck one tap each until it can leave.
bool FarmAutopilot::loadTruck() {
    KeyValueStore* store = engine_.service<KeyValueStore>();
    const int step = store ? store->getInt(keys::TutorialActiveStep, 0) : 0;
    if (store && getFlag(*store, keys::isTutorialActive) && step == 38) return tapPath(kBubble, "bubble");
    if (tapPath("UI Root/FarmStore_panel/prompt/startBtn", "truck off")) return true;
    Node* grid = shown("UI Root/FarmStore_panel/prompt/storeItem/UIGrid");
    if (!grid || !store) return false;
    const std::vector<int> have = ItemStock::farmStore.read(*store);
    // Round the goods in stock, one unit each in turn, so the load is mixed as far as it allows.
    for (size_t k = 0; k < have.size(); ++k) {
        size_t i = (loadNext_ + k) % have.size();
        if (have[i] > 0 && tap(findShown(grid, "item" + std::to_string(i + 1)), "load")) {
            loadNext_ = i + 1;
            return true;
        }
    }
    return false;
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
