#pragma once
#include <map>
#include <string>

#include <nlohmann/json.hpp>

// The largest size, in pixels on the 720 x 1280 reference screen, that the scenes draw each
// sprite at: its box times the scales above it, world nodes through their scene's camera.
// A sprite that components or code put on nodes at run time (named in component data, shown
// by a prefab no scene places, or not named anywhere) has no known size: it is left out.
class SpriteSizes {
public:
    static constexpr int kMaxPx = 256;  // the art set's own size

    SpriteSizes(const std::string& assetDir, const nlohmann::json& spriteTable);
    // The size to store a sprite's image at: twice its largest drawn size for sharpness, at most
    // kMaxPx; kMaxPx when the scenes do not say.
    int imagePx(const std::string& id) const;
    // Largest drawn size of a sprite; 0 when the scenes do not say.
    float largest(const std::string& id) const;
    // Named at run time: drawn at sizes the scenes cannot tell.
    bool dynamic(const std::string& id) const;

private:
    void walk(const nlohmann::json& node, float k);
    void scanNames(const nlohmann::json& v);
    const nlohmann::json* prefab(const std::string& name);

    std::string assetDir_;
    const nlohmann::json& table_;
    std::map<std::string, nlohmann::json> prefabs_;
    std::map<std::string, bool> placedPrefabs_;
    std::map<std::string, float> largest_;
    std::map<std::string, bool> dynamic_;
};
