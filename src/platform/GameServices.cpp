/*
 * Reads the achievement configuration from JSON and combines a definition with reported steps into
 * a state. Loading is all or nothing: the first bad entry discards the list and leaves its reason
 * in `why`, which achievementDefinitionsIn() logs.
 */
#include "platform/GameServices.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace qm {

// `why` is written without a null check, so the caller must pass a string.
std::vector<AchievementDefinition> loadAchievementDefinitions(const std::string& path, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        *why = path + " cannot be read";
        return {};
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is tested first
    // below.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("achievements") || !doc["achievements"].is_array()) {
        *why = path + " is not a list of achievements ({\"achievements\": [...]})";
        return {};
    }
    std::vector<AchievementDefinition> out;
    std::set<std::string> ids;
    const auto& list = doc["achievements"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        const std::string where = path + ": achievement " + std::to_string(i);
        // False for a missing key, a value that is not text, or an empty text. It also refuses an
        // entry that is not an object, so the steps check below can index e.
        auto text = [&](const char* key, std::string& v) {
            if (!e.is_object() || !e.contains(key) || !e[key].is_string()) return false;
            v = e[key].get<std::string>();
            return !v.empty();
        };
        AchievementDefinition d;
        if (!text("id", d.id) || !text("name", d.name) || !text("description", d.description)) {
            *why = where + " needs an id, a name and a description";
            return {};
        }
        // The range is checked in 64 bits before narrowing to int32_t; 0 is refused, and so is
        // 2.0, which JSON reads as a float.
        if (!e.contains("steps") || !e["steps"].is_number_integer() || e["steps"].get<int64_t>() < 1 ||
            e["steps"].get<int64_t>() > INT32_MAX) {
            *why = where + " (" + d.id + "): steps is not a positive whole number";
            return {};
        }
        d.totalSteps = int32_t(e["steps"].get<int64_t>());
        if (!ids.insert(d.id).second) {
            *why = where + ": the id " + d.id + " is there twice";
            return {};
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<AchievementDefinition> achievementDefinitionsIn(const std::string& assetDir) {
    std::string why;
    auto defs = loadAchievementDefinitions(assetDir + "/achievements.json", &why);
    if (defs.empty()) logError("game services: " + why + "; no achievements are known");
    return defs;
}

AchievementState achievementStateOf(const AchievementDefinition& def, int64_t steps) {
    AchievementState s;
    s.id = def.id;
    s.name = def.name;
    s.description = def.description;
    s.totalSteps = def.totalSteps;
    // With a total of 50, 70 steps give 50 and completed, and -3 give 0.
    s.currentSteps = int32_t(std::clamp<int64_t>(steps, 0, def.totalSteps));
    s.completed = s.currentSteps >= s.totalSteps;
    return s;
}

} // namespace qm
