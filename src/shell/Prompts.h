#pragma once
#include <functional>

namespace qm {

class Component;
class Node;

// Every prompt opens and closes the same way: its child "prompt" plays "Prompt_come" with the
// prompt-in sound, or "Prompt_go" with the prompt-out sound, and a closed prompt is hidden once
// the closing has had `hideAfter` seconds (real time, as the clips run while the game is paused).
// The delayed hide runs as a sequence of `owner`, named after the prompt, so reopening a prompt
// cancels a pending hide. The owner lives in the prompt's scene, so a scene change ends it too.
constexpr double kPromptHideDelay = 0.6;

void openPrompt(Component& owner, Node* panel);
void closePrompt(Component& owner, Node* panel, double hideAfter = kPromptHideDelay,
                 std::function<void()> afterHide = {});

} // namespace qm
