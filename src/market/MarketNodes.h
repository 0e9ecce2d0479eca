#pragma once
#include "engine/Log.h"
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace qm {

class Engine;
class Node;

// Small lookups the market's components share. A missing part is logged once per place and
// answered with null (or nothing done), so a scene that lacks a decoration never stops a level.
Node* marketPart(Node* parent, std::string_view path);
void showMarketPart(Node* parent, std::string_view path, bool shown);
bool marketPartShown(Node* parent, std::string_view path);

// Plays an animator state, logged once per node and state when no clip answers it.
void playMarketAnimation(Engine& engine, Node* node, const std::string& state);

// Shows a hint of the market tutorial ("UI Root/tutorial_panel/" + name).
void setTutorialHint(Engine& engine, const std::string& name, bool shown);

// A world point in the UI overlay's reference units, as the camera shows it.
Vec2 worldToUi(const Engine& engine, Vec3 world);

// Sets `order` on a node and every node below it, keeping their order relative to the node.
void shiftOrders(Node* node, int delta);


} // namespace qm
