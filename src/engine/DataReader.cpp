/*
 * Reads typed values out of JSON, falling back to the caller's default when a key is absent or
 * holds another type. The getters look a key up through find, which treats a non-object as having
 * no keys, and send a mismatch through wrongType to problem, which builds the line. The readers
 * that in and at return share the first one's problem list, so that list must outlive them all.
 */
#include "engine/DataReader.h"

#include "engine/Log.h"

namespace qm {

using nlohmann::json;

DataReader::DataReader(std::vector<std::string>* problems, std::string where, std::string field)
    : problems_(problems), where_(std::move(where)), field_(std::move(field)) {}

DataReader DataReader::in(const std::string& key) const { return DataReader(problems_, where_, name(key)); }
DataReader DataReader::at(size_t index) const {
    return DataReader(problems_, where_, field_ + "[" + std::to_string(index) + "]");
}

// An empty key stands for this reader's own field, which is how vec3Value reports on the value
// itself.
std::string DataReader::name(const std::string& key) const {
    if (field_.empty()) return key;
    if (key.empty()) return field_;
    return field_ + "." + key;
}

void DataReader::problem(const std::string& key, const std::string& what) const {
    std::string field = name(key);
    std::string line = where_ + ": " + (field.empty() ? what : field + " " + what);
    if (problems_) problems_->push_back(line);
    else logWarn(line);
}

void DataReader::wrongType(const std::string& key, const json& v, const char* wanted) const {
    std::string shown = v.dump();
    // Text over 40 bytes keeps its first 37, so with the dots it is 40 long.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    problem(key, std::string("is not ") + wanted + ": " + shown);
}

const json* DataReader::find(const json& o, const char* key) const {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

float DataReader::number(const json& o, const char* key, float def) const {
    const json* v = find(o, key);
    if (!v) return def;
    if (v->is_number()) return v->get<float>();
    wrongType(key, *v, "a number");
    return def;
}

int DataReader::integer(const json& o, const char* key, int def) const {
    const json* v = find(o, key);
    if (!v) return def;
    // A fraction passes as a number and is cut toward zero: 2.7 reads as 2.
    if (v->is_number()) return v->get<int>();
    wrongType(key, *v, "a number");
    return def;
}

bool DataReader::flag(const json& o, const char* key, bool def) const {
    const json* v = find(o, key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    wrongType(key, *v, "true or false");
    return def;
}

std::string DataReader::text(const json& o, const char* key, const std::string& def) const {
    const json* v = find(o, key);
    if (!v) return def;
    if (v->is_string()) return v->get<std::string>();
    wrongType(key, *v, "a text");
    return def;
}

std::string DataReader::requiredText(const json& o, const char* key) const {
    if (!find(o, key)) {
        problem(key, "is missing");
        return {};
    }
    std::string s = text(o, key);
    // A value of another type was already reported by text, which then returned the empty default;
    // the type check avoids a second line for it.
    if (s.empty() && find(o, key)->is_string()) problem(key, "is empty");
    return s;
}

const json* DataReader::object(const json& o, const char* key) const {
    const json* v = find(o, key);
    if (!v || v->is_object()) return v;
    wrongType(key, *v, "an object");
    return nullptr;
}

const json* DataReader::array(const json& o, const char* key) const {
    const json* v = find(o, key);
    if (!v || v->is_array()) return v;
    wrongType(key, *v, "a list");
    return nullptr;
}

// Axes the list leaves out keep their default: with def {1, 1, 1}, [2, 3] gives {2, 3, 1} and an
// empty list gives def. The number 2 gives {2, 2, 2} when uniform, else {2, 1, 1}.
Vec3 DataReader::vec3Value(const json& v, Vec3 def, bool uniform) const {
    if (v.is_number()) {
        float f = v.get<float>();
        return uniform ? Vec3{f, f, f} : Vec3{f, def.y, def.z};
    }
    bool ok = v.is_array() && v.size() <= 3;
    if (ok)
        for (auto& e : v) ok = ok && e.is_number();
    if (!ok) {
        wrongType("", v, "a number or a list of up to three numbers");
        return def;
    }
    Vec3 out = def;
    if (v.size() > 0) out.x = v[0].get<float>();
    if (v.size() > 1) out.y = v[1].get<float>();
    if (v.size() > 2) out.z = v[2].get<float>();
    return out;
}

Vec3 DataReader::vec3(const json& o, const char* key, Vec3 def, bool uniform) const {
    const json* v = find(o, key);
    return v ? in(key).vec3Value(*v, def, uniform) : def;
}

Vec2 DataReader::vec2(const json& o, const char* key, Vec2 def) const {
    // A list of three numbers is accepted here too, and its third is dropped.
    Vec3 v = vec3(o, key, {def.x, def.y, 0}, false);
    return {v.x, v.y};
}

} // namespace qm
