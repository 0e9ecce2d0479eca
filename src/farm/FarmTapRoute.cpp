/*
 * Decides which kind of handler a tapped object belongs to, without calling it. `farmTapAllowed`
 * gives the tutorial's verdict, which the caller passes to `farmTapRoute` as `allowed`. The route
 * is then read from the object's name and up to two parents, and the first matching rule wins, so
 * the order of the tests matters.
 */
#include "farm/FarmTapRoute.h"

#include <algorithm>

#include "engine/Node.h"

namespace qm {

const char* farmTapName(FarmTap t) {
    switch (t) {
    case FarmTap::None: return "none";
    case FarmTap::Play: return "play";
    case FarmTap::Truck: return "truck";
    case FarmTap::FarmStore: return "farm store";
    case FarmTap::MainBuilding: return "main building";
    case FarmTap::MarketStore: return "market store";
    case FarmTap::Ship: return "ship";
    case FarmTap::Customer: return "farm customer";
    case FarmTap::InstantBtn: return "instant button";
    case FarmTap::CropBase: return "crop base";
    case FarmTap::Factory: return "factory";
    case FarmTap::AddTile: return "add tile";
    case FarmTap::Statue: return "statue";
    case FarmTap::Decoration: return "decoration";
    case FarmTap::DecorationPart: return "decoration part";
    }
    return "?";
}

bool farmTapAllowed(bool tutorialActive, const std::vector<Node*>& order, int clickedObjectNo, const Node* obj) {
    if (!tutorialActive) return true;
    if (clickedObjectNo < 0 || size_t(clickedObjectNo) >= order.size()) return false;
    // The null test keeps a missing object from matching a null entry in the list.
    return obj && order[size_t(clickedObjectNo)] == obj;
}

FarmTap farmTapRoute(const Node* obj, bool allowed) {
    if (!obj) return FarmTap::None;
    const std::string& name = obj->name;
    const Node* parent = obj->parent();
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    if (allowed) {
        if (name == "play") return FarmTap::Play;
        if (name == "Truck") return FarmTap::Truck;
        if (name == "farmStore") return FarmTap::FarmStore;
        if (name == "mainBuilding") return FarmTap::MainBuilding;
        if (name == "counter17") return FarmTap::MarketStore;
        if (name == "ship") return FarmTap::Ship;
        // Matches only at the start of the name, so any number may follow.
        if (name.rfind("customerFarm", 0) == 0) return FarmTap::Customer;
    }
    if (name == "instantBtn") return FarmTap::InstantBtn;
    // From here on names match anywhere and case counts: "base2" is a plot, "Base2" is not. The
    // parent is required because the plot's field is its parent.
    if (has("base") && parent && allowed) return FarmTap::CropBase;
    if (has("Factory") && allowed) return FarmTap::Factory;
    if (name == "AddTile" && parent) return FarmTap::AddTile;
    const Node* grand = parent ? parent->parent() : nullptr;
    bool parentIsDeco = parent && parent->name == "DecorationParent";
    // Looks two levels up at most: a child of "DecorationParent" is a whole decoration, a
    // grandchild is a part of one, and anything deeper gets no route.
    if ((parentIsDeco || (grand && grand->name == "DecorationParent")) && allowed) {
        // Tested before the level is looked at, so a grandchild with "Statue" in its name also
        // goes to the statues.
        if (has("Statue")) return FarmTap::Statue;
        return parentIsDeco ? FarmTap::Decoration : FarmTap::DecorationPart;
    }
    return FarmTap::None;
}

} // namespace qm
