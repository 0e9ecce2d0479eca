#include "farm/FarmTapRouter.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/DecorationHandling.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTapRoute.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelsHandling.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kLevelScreenOwner = "UI Root";
constexpr const char* kDecorations = "GamePlay";  // carries the decorations' handler
constexpr const char* kTruck = "GamePlay/TruckHandling";
constexpr const char* kShip = "ShipHandling";
} // namespace

bool FarmTapRouter::callOn(Node* target, const std::string& op, Node* arg, const char* what) {
    if (target)
        for (size_t i = 0; i < target->components().size(); ++i)
            if (target->components()[i]->callOp(op, arg)) return true;
    logInfo(std::string("farm tap: ") + what + " has no " + op + " yet" +
            (target ? " on " + target->path() : std::string(" (no object)")));
    return false;
}

bool FarmTapRouter::tapAllowed(Engine& engine, const Node* obj) {
    KeyValueStore* store = engine.service<KeyValueStore>();
    bool tutorial = store && getFlag(*store, keys::isTutorialActive);
    if (!tutorial) return true;
    const auto* order = Farm_UIHandling::FUM ? &Farm_UIHandling::FUM->Tutorial_ObjectOrder : nullptr;
    // A farm scene without the tutorial's list of targets has no tutorial to lead the player
    // through it, so the farm stays open rather than locked for every new player.
    if (!order || order->empty()) {
        logDebug("farm tap: the farm scene gives no Tutorial_ObjectOrder; the tutorial does not narrow taps");
        return true;
    }
    return farmTapAllowed(true, *order, store->getInt(keys::clickedObjectNo, 0), obj);
}

void FarmTapRouter::checkFunOnClickedObject(cameraMovement& cam, Node* obj) {
    if (!obj) return;
    Engine& eng = cam.engine();
    FarmTap route = farmTapRoute(obj, tapAllowed(eng, obj));
    logDebug(std::string("farm tap: ") + obj->path() + " -> " + farmTapName(route));
    Node* hub = Farm_UIHandling::FUM ? Farm_UIHandling::FUM->node() : nullptr;
    Node* parent = obj->parent();
    switch (route) {
    case FarmTap::None: break;
    case FarmTap::Play: case FarmTap::Truck: case FarmTap::FarmStore: case FarmTap::MainBuilding:
    case FarmTap::MarketStore: case FarmTap::Ship: {
        bool wasStopped = cameraMovement::isStopCameraFun;
        cameraMovement::isStopCameraFun = true;
        cam.falseBasicPrompt();
        bool opened = false;
        if (route == FarmTap::Play) {
            cameraMovement::isClickableOnly = false;
            Node* owner = eng.find(kLevelScreenOwner);
            if (auto* levels = owner ? owner->get<LevelsHandling>() : nullptr) {
                levels->openLevelScreen();
                opened = true;
            } else {
                logWarn(std::string("farm tap: no level screen on \"") + kLevelScreenOwner + "\"");
            }
        } else if (route == FarmTap::Truck) {
            cameraMovement::isClickableOnly = false;
            opened = callOn(eng.find(kTruck), "TruckBtn_farm", obj, "the truck");
        } else if (route == FarmTap::FarmStore) {
            opened = callOn(hub, "storeBtn_farm", obj, "the farm hub");
        } else if (route == FarmTap::MainBuilding) {
            opened = callOn(hub, "mainBuildingFarm", obj, "the farm hub");
        } else if (route == FarmTap::MarketStore) {
            opened = callOn(hub, "storeBtn_market", obj, "the farm hub");
        } else {
            opened = callOn(eng.find(kShip), "ShipClick_btn", obj, "the ship");
        }
        // Nothing opened that would free the camera again when it closes: it stays as it was.
        if (!opened) cameraMovement::isStopCameraFun = wasStopped;
        SoundController::play("promptInSound");
        break;
    }
    case FarmTap::Customer:
        // The customer freezes the camera itself, and only while it waits at the farm.
        cam.falseBasicPrompt();
        callOn(obj, "clickedOnCustomer", obj, "the farm customer");
        break;
    case FarmTap::InstantBtn:
        // The time prompt shows one selection: a growing plot of a field, else a factory.
        if (FarmSelection::selectedBaseParent)
            callOn(FarmSelection::selectedBaseParent, "instantGrow", obj, "the crop field");
        else if (FarmSelection::selectedFactory)
            callOn(FarmSelection::selectedFactory, "instantMake", obj, "the factory");
        else
            logInfo("farm tap: instantBtn with no crop base or factory selected");
        SoundController::play("instantBuySound");
        break;
    case FarmTap::CropBase:
        cam.falseBasicPrompt();
        callOn(parent, "ClickedOnChild_checkIT", obj, "the crop field");
        SoundController::play("cropTap");
        break;
    case FarmTap::Factory:
        cam.falseBasicPrompt();
        callOn(obj, "Clicked_checkIT", obj, "the factory");
        break;
    case FarmTap::AddTile:
        if (cam.BaseTapPrompt) cam.BaseTapPrompt->setActive(false);
        callOn(parent, "AddNewBase", obj, "the crop field");
        break;
    case FarmTap::Statue: case FarmTap::Decoration: case FarmTap::DecorationPart: {
        cam.falseBasicPrompt();
        Node* holder = eng.find(kDecorations);
        // A tapped part is switched off by its prompt, once the prompt opens for it.
        if (auto* decorations = holder ? holder->get<DecorationHandling>() : nullptr) decorations->clickedItem = obj;
        if (route == FarmTap::Statue) callOn(holder, "Open_DecoBuyPrompt_statue", obj, "the decorations");
        else callOn(holder, "Open_DecoBuyPrompt", route == FarmTap::Decoration ? obj : parent, "the decorations");
        break;
    }
    }
    // Objects with an animation of their own play it when tapped (the truck plays its own).
    if (obj->name != "Truck" && obj->animator && !obj->animator->defaultState.empty() && !obj->destroyed())
        playNodeAnimation(eng, obj, obj->animator->defaultState);
}

} // namespace qm
