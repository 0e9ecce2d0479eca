#pragma once
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace qm {

class Engine;
class Node;

// Small scene lookups every subsystem's components share. A missing part is logged once per
// place and answered with null (or nothing done), so a scene that lacks a decoration never stops
// the game.
Node* scenePart(Node* parent, std::string_view path);
void showScenePart(Node* parent, std::string_view path, bool shown);
bool scenePartShown(Node* parent, std::string_view path);

// Plays an animator state, logged once per node and state when no clip answers it.
void playNodeAnimation(Engine& engine, Node* node, const std::string& state);

// A world point in the UI overlay's reference units, as the camera shows it.
Vec2 worldToUi(const Engine& engine, Vec3 world);
// And back: the world point the camera shows at a point of the UI overlay.
Vec2 uiToWorld(const Engine& engine, Vec2 ui);

// Sets `order` on a node and every node below it, keeping their order relative to the node.
void shiftOrders(Node* node, int delta);

// The emoji of a sprite id ("carrot" -> "🥕"); empty when the sprite table has none.
std::string emojiOf(const Engine& engine, const std::string& spriteId);

} // namespace qm
