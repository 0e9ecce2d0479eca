/*
 * Reads whole files and fills the sprite and sound tables from two JSON objects. load() keeps the
 * definitions and derives the set of sound names from their keys; the lookups answer from those
 * members.
 */
#include "engine/AssetDb.h"

#include <fstream>
#include <sstream>

namespace qm {

bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

static bool loadJson(const std::string& path, nlohmann::json& out, std::string* error) {
    std::string text;
    if (!readTextFile(path, text)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        if (error) *error = path + " is not a JSON object";
        return false;
    }
    return true;
}

bool AssetDb::load(const std::string& assetDir, std::string* error) {
    if (!loadJson(assetDir + "/sprites.json", sprites_, error)) return false;
    if (!loadJson(assetDir + "/sounds.json", soundDefs_, error)) return false;
    // Emptied first, so names from an earlier load do not linger.
    sounds_.clear();
    for (auto& [name, def] : soundDefs_.items()) sounds_.insert(name);
    return true;
}

// The pointer leads into the table itself, so it must not be kept across another load().
const nlohmann::json* AssetDb::sprite(const std::string& id) const {
    auto it = sprites_.find(id);
    return it == sprites_.end() ? nullptr : &*it;
}

} // namespace qm
