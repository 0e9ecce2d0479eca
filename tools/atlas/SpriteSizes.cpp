/*
 * Derives sprite sizes by walking the scene trees with an accumulated scale, keeping the maximum
 * per sprite id. The constructor does all the reading: table hints first, then the scenes, which
 * also record the prefabs they place, and last the prefabs left over, whose strings are only
 * matched against sprite ids. That order matters because the last pass relies on the complete
 * placed set. The queries afterwards only look up the collected maps.
 */
#include "SpriteSizes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {
constexpr float kRefHeight = 1280.f;

// Takes the larger axis of a per-axis scale, and absolute values because a negative scale mirrors
// without shrinking. Anything unusable counts as 1.
float scaleOf(const nlohmann::json& node) {
    auto it = node.find("scale");
    if (it == node.end()) return 1.f;
    if (it->is_number()) return std::fabs(it->get<float>());
    if (it->is_array() && it->size() >= 2 && (*it)[0].is_number() && (*it)[1].is_number())
        return std::max(std::fabs((*it)[0].get<float>()), std::fabs((*it)[1].get<float>()));
    return 1.f;
}

nlohmann::json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    // Parsing without exceptions yields a discarded value on bad JSON, and a file that cannot be
    // opened yields null; neither is an object, so callers skip both.
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}
} // namespace

SpriteSizes::SpriteSizes(const std::string& assetDir, const nlohmann::json& spriteTable)
    : assetDir_(assetDir), table_(spriteTable) {
    namespace fs = std::filesystem;
    for (const auto& [id, def] : spriteTable.items())
        if (auto h = def.find("drawn"); def.is_object() && h != def.end() && h->is_number() && h->get<float>() > 0)
            hints_[id] = h->get<float>();
    std::vector<fs::path> scenes;
    for (const auto& e : fs::directory_iterator(assetDir + "/scenes"))
        if (e.path().extension() == ".json") scenes.push_back(e.path());
    std::sort(scenes.begin(), scenes.end());
    for (const fs::path& file : scenes) {
        nlohmann::json doc = readJson(file);
        if (!doc.is_object() || !doc["roots"].is_array()) continue;
        float ortho = doc.contains("camera") ? doc["camera"].value("orthoSize", 640.f) : 640.f;
        // Pixels per world unit: an orthoSize of 640 gives 1280 / 1280 = 1, and 320 gives 2. The
        // lower bound avoids dividing by zero.
        float world = kRefHeight / (2.f * std::max(ortho, 1e-3f));
        for (const auto& root : doc["roots"]) walk(root, root.value("name", std::string()) == "UI Root" ? 1.f : world);
    }
    // Prefabs that only code places: their sprites' sizes are not known here.
    for (const auto& e : fs::directory_iterator(assetDir + "/prefabs"))
        if (e.path().extension() == ".json" && !placedPrefabs_.contains(e.path().stem().string()))
            scanNames(readJson(e.path()));
}

const nlohmann::json* SpriteSizes::prefab(const std::string& name) {
    auto it = prefabs_.find(name);
    // Failed reads are cached too. Map entries stay put on insertion, so the returned pointer
    // survives nested prefab loads during walk.
    if (it == prefabs_.end()) it = prefabs_.emplace(name, readJson(assetDir_ + "/prefabs/" + name + ".json")).first;
    return it->second.is_object() ? &it->second : nullptr;
}

void SpriteSizes::scanNames(const nlohmann::json& v) {
    if (v.is_string()) {
        if (table_.contains(v.get<std::string>())) dynamic_[v.get<std::string>()] = true;
    } else if (v.is_structured()) {
        for (const auto& e : v) scanNames(e);
    }
}

void SpriteSizes::walk(const nlohmann::json& node, float k) {
    if (!node.is_object()) return;
    k *= scaleOf(node);
    if (auto p = node.find("prefab"); p != node.end() && p->is_string()) {
        placedPrefabs_[p->get<std::string>()] = true;
        if (const nlohmann::json* def = prefab(p->get<std::string>())) {
            nlohmann::json inner = *def;
            // k already holds the instance's scale: with 2 on the instance and 3 in the prefab,
            // the result is 2, not 6.
            if (node.contains("scale")) inner.erase("scale");  // the instance's scale replaces the prefab's
            walk(inner, k);
        }
    }
    if (auto s = node.find("sprite"); s != node.end() && s->is_object()) {
        std::string id = s->value("id", std::string());
        auto size = s->find("size");
        if (!id.empty() && size != s->end() && size->is_array() && size->size() >= 2 && (*size)[0].is_number() &&
            (*size)[1].is_number()) {
            float px = std::max(std::fabs((*size)[0].get<float>()), std::fabs((*size)[1].get<float>())) * k;
            largest_[id] = std::max(largest_[id], px);
        }
    }
    if (auto c = node.find("components"); c != node.end()) scanNames(*c);
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (const auto& child : *c) walk(child, k);
}

float SpriteSizes::largest(const std::string& id) const {
    auto it = largest_.find(id);
    return it == largest_.end() ? 0.f : it->second;
}

bool SpriteSizes::dynamic(const std::string& id) const { return dynamic_.contains(id); }

float SpriteSizes::hint(const std::string& id) const {
    auto it = hints_.find(id);
    return it == hints_.end() ? 0.f : it->second;
}

int SpriteSizes::imagePx(const std::string& id) const {
    // A hint of 50 with a scene size of 80 gives 160 pixels. Without a hint, a dynamic sprite
    // ignores its scene size and gets kMaxPx, since code may draw it larger.
    float drawn = hint(id) > 0 ? std::max(hint(id), largest(id)) : dynamic(id) ? 0.f : largest(id);
    return drawn > 0 ? std::min(kMaxPx, int(std::ceil(drawn * 2.f))) : kMaxPx;
}
