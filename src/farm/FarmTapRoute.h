#pragma once
#include <string>
#include <vector>

namespace qm {

class Node;

// The handler a world tap on the farm reaches, by the tapped object's name and its parents.
enum class FarmTap {
    None,
    Play,          // the level screen
    Truck,         // the truck's loading prompt
    FarmStore,     // the farm store: repair or its prompt
    MainBuilding,  // the main building's repair
    MarketStore,   // counter 17, the market store drawn on the farm
    Ship,          // the ship prompt
    Customer,      // a farm customer ("customerFarm" + number): its request
    InstantBtn,    // finish the selected crop base or factory for gems
    CropBase,      // a plot of a field
    Factory,       // a factory
    AddTile,       // buy a further plot of a field
    Statue,        // a statue of the decorations
    Decoration,    // a decoration
    DecorationPart // a part of a decoration: the decoration it belongs to
};

const char* farmTapName(FarmTap t);

// The farm tutorial lets through only the object of its list at the current tap target; a
// target past the list's end lets nothing through.
bool farmTapAllowed(bool tutorialActive, const std::vector<Node*>& order, int clickedObjectNo, const Node* obj);

// The first rule that matches, in the game's order; buildings, plots, factories and decorations
// need `allowed`, the instant button and a field's "AddTile" do not.
FarmTap farmTapRoute(const Node* obj, bool allowed);

} // namespace qm
