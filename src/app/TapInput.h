#pragma once
#include <string>

#include "engine/Math.h"

namespace qm {

class Engine;
class Node;

// Where a finger must touch to reach the node; a world object off screen is first brought into
// view by moving the camera to it, as a player would pan. False (with the reason) when hidden.
bool screenPointFor(Engine& engine, Node* node, Vec2& out, std::string* why);

// Whether a player could see the node: shown, and a world object where the camera (on the farm,
// kept inside the map) can be panned to show it. The camera is left where it was.
bool inPlayersView(Engine& engine, Node* node);

// Whether a press at the point reaches the node: the hit is the node or lies inside it, or the
// node is part of the button that was hit.
bool tapReaches(Node* hit, Node* target);

// A tap on the node through the player's input path: press and release queued for the next
// tick (the same tick, so an opening prompt cannot move the button between them). False, naming
// whatever would be hit instead, when the node cannot be reached.
bool tapNode(Engine& engine, Node* node, std::string* why);
// A bot's tap through the same path, counted in `taps` and written to `last` ("why: path").
bool botTap(Engine& engine, Node* node, const char* why, int& taps, std::string& last);

} // namespace qm
