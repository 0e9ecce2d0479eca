#pragma once
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class Node;

struct AnimKey {
    float t = 0;
    std::optional<float> scale, sx, sy, x, y, alpha, rot;
};

struct AnimClip {
    std::string name;
    float duration = 0;
    bool loop = false;
    bool unscaled = false;  // runs on real time (prompts animate while the game is paused)
    std::vector<AnimKey> keys;
    // Which values any key sets (bits in AnimKey order: scale, sx, sy, x, y, alpha, rot).
    unsigned animated = 0;
};

// Clips from assets/anims.json. A clip's values are relative to the node's own transform:
// scale multiplies, x/y add, alpha multiplies, rot adds.
class AnimationLibrary {
public:
    bool loadFile(const std::string& path, std::string* error);
    bool loadText(const std::string& text, std::string* error);
    const AnimClip* find(const std::string& name) const;
    std::vector<std::string> names() const;
    // Which load the clips come from, unique in the process: a clip pointer found under another
    // load may be gone.
    unsigned long load() const { return load_; }

private:
    std::unordered_map<std::string, AnimClip> clips_;
    unsigned long load_ = 0;
};

// Plays a state on a node (the animator's state map names the clip, else the state is the
// clip's name). False, with a log line, when no such clip exists.
bool playAnimation(Node* node, const std::string& state, const AnimationLibrary& lib);
// Advances a node's animator and writes its transform.
void applyAnimator(Node& node, const AnimationLibrary& lib, float gameDt, float realDt);
bool animationPlaying(const Node* node);

} // namespace qm
