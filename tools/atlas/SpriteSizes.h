#pragma once
#include <map>
#include <string>

#include <nlohmann/json.hpp>

// The largest size, in pixels on the 720 x 1280 reference screen, that the scenes draw each
// sprite at: its box times the scales above it, world nodes through their scene's camera.
// A sprite that components or code put on nodes at run time (named in component data, shown
// by a prefab no scene places, or not named anywhere) has no known size here: its sprite table
// entry says it with `"drawn"`, the largest size code draws it at (reference pixels; world
// sprites at their scene's own zoom). The renderer warns when a sprite is drawn larger than
// its image allows, so a hint that is too small shows.
class SpriteSizes {
public:
    static constexpr int kMaxPx = 256;  // the art set's own size

    SpriteSizes(const std::string& assetDir, const nlohmann::json& spriteTable);
    // The size to store a sprite's image at: twice its largest drawn size for sharpness, at most
    // kMaxPx; kMaxPx when neither the scenes nor a hint say.
    int imagePx(const std::string& id) const;
    // Largest drawn size of a sprite in the scenes; 0 when they do not say.
    float largest(const std::string& id) const;
    // Named at run time: drawn at sizes the scenes cannot tell.
    bool dynamic(const std::string& id) const;
    // The entry's `"drawn"` hint; 0 without one.
    float hint(const std::string& id) const;

private:
    void walk(const nlohmann::json& node, float k);
    void scanNames(const nlohmann::json& v);
    const nlohmann::json* prefab(const std::string& name);

    std::string assetDir_;
    const nlohmann::json& table_;  // only while the constructor runs
    std::map<std::string, nlohmann::json> prefabs_;
    std::map<std::string, bool> placedPrefabs_;
    std::map<std::string, float> largest_;
    std::map<std::string, bool> dynamic_;
    std::map<std::string, float> hints_;
};
