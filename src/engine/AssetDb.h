#pragma once
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace qm {

// The sprite table (assets/sprites.json: id -> emoji or shape description) and the list of
// sound events (assets/sounds.json). Scenes and code name sprites and sounds by these ids.
class AssetDb {
public:
    bool load(const std::string& assetDir, std::string* error);
    bool hasSprite(const std::string& id) const { return sprites_.contains(id); }
    const nlohmann::json* sprite(const std::string& id) const;
    bool hasSound(const std::string& id) const { return sounds_.count(id) != 0; }
    const std::set<std::string>& sounds() const { return sounds_; }
    const nlohmann::json& spriteTable() const { return sprites_; }
    const nlohmann::json& soundTable() const { return soundDefs_; }

private:
    nlohmann::json sprites_ = nlohmann::json::object();
    nlohmann::json soundDefs_ = nlohmann::json::object();
    std::set<std::string> sounds_;
};

// Reads a whole file; false when it cannot be read.
bool readTextFile(const std::string& path, std::string& out);

} // namespace qm
