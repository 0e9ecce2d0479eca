#include "engine/SceneData.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

using nlohmann::json;

void warnOr(std::vector<std::string>* problems, const std::string& what) {
    if (problems) problems->push_back(what);
    else logWarn(what);
}

void mergeInto(json& base, const json& over) {
    for (auto& [key, value] : over.items()) {
        if (key == "components" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (auto& c : value) {
                bool merged = false;
                for (auto& b : base[key]) {
                    if (b.value("type", "") == c.value("type", "")) {
                        mergeInto(b, c);
                        merged = true;
                        break;
                    }
                }
                if (!merged) base[key].push_back(c);
            }
        } else if (key == "children" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (auto& c : value) base[key].push_back(c);
        } else if (value.is_object() && base.contains(key) && base[key].is_object()) {
            mergeInto(base[key], value);
        } else {
            base[key] = value;
        }
    }
}

void substitute(json& j, const std::string& i, const std::string& i0) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        for (auto [pat, val] : {std::pair<std::string, std::string>{"{i}", i}, {"{i0}", i0}}) {
            size_t p;
            while ((p = s.find(pat)) != std::string::npos) s.replace(p, pat.size(), val);
        }
        j = s;
    } else if (j.is_array() || j.is_object()) {
        for (auto& e : j) substitute(e, i, i0);
    }
}

// "repeat": N copies of a definition, with {i} (from "from", default 1) and {i0} in its texts,
// laid out on an optional grid {"cols", "dx", "dy"}.
std::vector<json> expandRepeat(const json& def) {
    if (!def.is_object() || !def.contains("repeat")) return {def};
    int n = def.value("repeat", 0);
    int from = def.value("from", 1);
    json grid = def.value("grid", json::object());
    int cols = std::max(1, grid.value("cols", 1));
    float dx = grid.value("dx", 0.f), dy = grid.value("dy", 0.f);
    std::vector<json> out;
    for (int k = 0; k < n; ++k) {
        json copy = def;
        copy.erase("repeat");
        copy.erase("from");
        copy.erase("grid");
        substitute(copy, std::to_string(from + k), std::to_string(k));
        if (grid.size()) {
            json pos = copy.value("pos", json::array({0, 0}));
            float x = pos.size() > 0 ? pos[0].get<float>() : 0, y = pos.size() > 1 ? pos[1].get<float>() : 0;
            pos[0] = x + float(k % cols) * dx;
            if (pos.size() < 2) pos.push_back(0);
            pos[1] = y + float(k / cols) * dy;
            copy["pos"] = pos;
        }
        out.push_back(std::move(copy));
    }
    return out;
}

Vec3 readVec3(const json& j, Vec3 def, bool uniform) {
    if (j.is_number()) {
        float v = j.get<float>();
        return uniform ? Vec3{v, v, v} : Vec3{v, def.y, def.z};
    }
    if (!j.is_array()) return def;
    Vec3 out = def;
    if (j.size() > 0 && j[0].is_number()) out.x = j[0].get<float>();
    if (j.size() > 1 && j[1].is_number()) out.y = j[1].get<float>();
    if (j.size() > 2 && j[2].is_number()) out.z = j[2].get<float>();
    return out;
}

Vec2 readVec2(const json& j, Vec2 def) {
    Vec3 v = readVec3(j, {def.x, def.y, 0}, false);
    return {v.x, v.y};
}


void readNodeParts(Node& node, const json& def, const AssetDb& assets, std::vector<std::string>* problems) {
    auto color = [&](const json& j, const char* key, Color& out) {
        if (!j.contains(key)) return;
        auto c = j[key].is_string() ? parseColor(j[key].get<std::string>()) : std::nullopt;
        if (c) out = *c;
        else warnOr(problems, "bad colour " + j[key].dump() + " on " + node.path());
    };
    node.setActive(def.value("active", true));
    if (def.contains("pos")) node.transform.pos = readVec3(def["pos"], {}, false);
    if (def.contains("scale")) node.transform.scale = readVec3(def["scale"], {1, 1, 1}, true);
    node.transform.rot = def.value("rot", 0.f);
    node.layer = def.value("layer", std::string("Default"));
    node.order = def.value("order", 0);
    node.alpha = def.value("alpha", 1.f);
    node.tag = def.value("tag", std::string());
    if (def.contains("material"))
        for (auto& [k, v] : def["material"].items())
            if (v.is_number()) node.material[k] = v.get<float>();
    if (def.contains("sprite") && def["sprite"].is_object()) {
        const json& s = def["sprite"];
        SpritePart p;
        p.id = s.value("id", "");
        p.shape = s.value("shape", "");
        color(s, "color", p.color);
        color(s, "color2", p.color2);
        if (s.contains("size")) p.size = readVec2(s["size"], p.size);
        p.corner = s.value("corner", p.corner);
        p.fill = s.value("fill", 1.f);
        std::string fm = s.value("fillMethod", "");
        p.fillMethod = fm == "horizontal" ? FillMethod::Horizontal
                       : fm == "vertical" ? FillMethod::Vertical
                       : fm == "radial"   ? FillMethod::Radial
                                          : FillMethod::None;
        if (s.contains("points"))
            for (auto& pt : s["points"]) p.points.push_back(readVec2(pt, {}));
        p.raycast = s.value("raycast", true);
        p.enabled = s.value("enabled", true);
        if (!p.id.empty() && !assets.hasSprite(p.id)) warnOr(problems, "missing sprite: " + p.id + " on " + node.path());
        node.sprite = p;
    }
    if (def.contains("label") && def["label"].is_object()) {
        const json& l = def["label"];
        LabelPart p;
        p.text = l.value("text", "");
        color(l, "color", p.color);
        color(l, "outline", p.outline);
        p.outlineWidth = l.value("outlineWidth", p.outline.a > 0 ? 2.f : 0.f);
        color(l, "effect", p.effect);
        p.size = l.value("size", p.size);
        std::string al = l.value("align", "center");
        p.align = al == "left" ? Align::Left : al == "right" ? Align::Right : Align::Center;
        p.bold = l.value("bold", false);
        p.width = l.value("width", 0.f);
        p.enabled = l.value("enabled", true);
        node.label = p;
    }
    if (def.contains("collider") && def["collider"].is_object()) {
        const json& c = def["collider"];
        ColliderPart p;
        if (c.contains("circle")) {
            p.circle = true;
            p.radius = c.value("circle", 50.f);
        } else if (c.contains("box")) {
            p.size = readVec2(c["box"], p.size);
        } else if (node.sprite) {
            p.size = node.sprite->size;
        }
        if (c.contains("offset")) p.offset = readVec2(c["offset"], {});
        p.enabled = c.value("enabled", true);
        node.collider = p;
    }
    if (def.contains("button")) {
        const json& b = def["button"];
        ButtonPart p;
        if (b.is_string()) p.op = b.get<std::string>();
        else if (b.is_object()) {
            p.op = b.value("op", "");
            p.target = b.value("target", "");
            p.interactable = b.value("interactable", true);
        }
        node.button = p;
    }
    if (def.contains("animator") && def["animator"].is_object()) {
        const json& a = def["animator"];
        AnimatorPart p;
        if (a.contains("states"))
            for (auto& [k, v] : a["states"].items())
                if (v.is_string()) p.states[k] = v.get<std::string>();
        p.defaultState = a.value("default", "");
        node.animator = p;
    }
}

} // namespace qm
