#pragma once
#include <string>

namespace qm {

class Engine;
class Node;
class cameraMovement;

// A world tap on the farm reaches exactly one handler: the hub, the level screen, a crop field,
// a factory, the truck, the ship or the decorations, chosen by `farmTapRoute`. Handlers of the
// farm's parts are called by their operation names on the objects that carry them, so a part
// that is not built yet is a logged no-op rather than a missing call.
class FarmTapRouter {
public:
    static void checkFunOnClickedObject(cameraMovement& camera, Node* obj);
    // Whether the farm tutorial lets a tap on `obj` through now.
    static bool tapAllowed(Engine& engine, const Node* obj);
    // Calls `op` with `arg` on the first component of `target` that has it; false (logged) when none does.
    static bool callOn(Node* target, const std::string& op, Node* arg, const char* what);
};

} // namespace qm
