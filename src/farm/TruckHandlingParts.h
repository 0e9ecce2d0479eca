#pragma once
// What the truck's files share: its animation clips, the tutorial's arrival step and the small
// helpers of its two prompts.
#include <string>

namespace qm {

class Component;
class Engine;
class KeyValueStore;
class Node;

namespace truck {
inline constexpr const char* kReturnClip = "truckReturn";
inline constexpr const char* kUnloadClip = "truckUnloading";
inline constexpr const char* kItemClip = "itemPop";
inline constexpr const char* kRefusedClip = "scale2";

// Open and not closing: a closing prompt's buttons do nothing.
bool promptOpen(const Node* panel);
void setText(Node* parent, const std::string& path, const std::string& text);
void setSprite(Node* node, const std::string& id);
// part / whole clamped to 0..1; 0 for no whole.
float share(int part, int whole);
// The first delivery reached the market, by itself or instantly: the tutorial shows its
// congratulation step, once, with the bubble tap on.
void tutorialArrived(Engine& engine, KeyValueStore& s);
// The prompts open and close on the hub, as every farm prompt does, so a close started by its
// cross button and a reopening from here act on the same pending hide.
Component& promptOwner(Component& self);
} // namespace truck

} // namespace qm
