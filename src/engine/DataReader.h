#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qm {

// Checked reads of scene, prefab and clip data. A value of the wrong type, or a required value
// left out, becomes a problem line naming where it was read and the field; the default stays and
// nothing throws. Problems go to the list, or to the log when there is none (the running game
// instantiating at run time).
class DataReader {
public:
    DataReader(std::vector<std::string>* problems, std::string where, std::string field = {});

    // The same place, fields below `key` ("sprite.size", "keys[2].t").
    DataReader in(const std::string& key) const;
    DataReader at(size_t index) const;

    void problem(const std::string& key, const std::string& what) const;
    bool has(const nlohmann::json& o, const char* key) const { return o.is_object() && o.contains(key); }

    float number(const nlohmann::json& o, const char* key, float def) const;
    int integer(const nlohmann::json& o, const char* key, int def) const;
    bool flag(const nlohmann::json& o, const char* key, bool def) const;
    std::string text(const nlohmann::json& o, const char* key, const std::string& def = {}) const;
    // A text that must be there: a problem when it is missing or empty.
    std::string requiredText(const nlohmann::json& o, const char* key) const;
    // Null when absent; null with a problem when present with another type.
    const nlohmann::json* object(const nlohmann::json& o, const char* key) const;
    const nlohmann::json* array(const nlohmann::json& o, const char* key) const;
    // A number (uniform: all axes, else x) or a list of up to three numbers.
    Vec3 vec3(const nlohmann::json& o, const char* key, Vec3 def, bool uniform) const;
    Vec2 vec2(const nlohmann::json& o, const char* key, Vec2 def) const;
    // The same for a value itself (an entry of a list), read as this reader's field.
    Vec3 vec3Value(const nlohmann::json& v, Vec3 def, bool uniform) const;

    const std::string& where() const { return where_; }

private:
    std::string name(const std::string& key) const;
    const nlohmann::json* find(const nlohmann::json& o, const char* key) const;
    void wrongType(const std::string& key, const nlohmann::json& v, const char* wanted) const;

    std::vector<std::string>* problems_;
    std::string where_, field_;
};

} // namespace qm
