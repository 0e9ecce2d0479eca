/*
 * Turns scene JSON into node data in separate steps: merging an override into a base definition,
 * expanding a repeated definition into numbered copies, and filling a node's parts from one
 * definition. The first two work purely on JSON, so readNodeParts needs no knowledge of overrides
 * or repeats. Bad values are reported through the reader and reading goes on with a fallback, so
 * one pass can report several problems.
 */
#include "engine/SceneData.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

using nlohmann::json;

// With a list the problem is collected there and not logged.
void warnOr(std::vector<std::string>* problems, const std::string& what) {
    if (problems) problems->push_back(what);
    else logWarn(what);
}

// A value of the wrong type counts as missing and gives `def`, without a report.
std::string textOr(const json& o, const char* key, const std::string& def) {
    if (!o.is_object()) return def;
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : def;
}

// Objects merge key by key, components merge with the first one of equal type or are appended, and
// children are appended. Other values replace the old ones whole, arrays included: pos [0,0]
// overridden by [5,5] is [5,5], while children [A] and [B] become [A,B]. A null override is stored
// as null and does not remove the key.
void mergeInto(json& base, const json& over) {
    if (!over.is_object() || !base.is_object()) {
        base = over;
        return;
    }
    for (auto& [key, value] : over.items()) {
        if (key == "components" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (auto& c : value) {
                bool merged = false;
                for (auto& b : base[key]) {
                    if (b.is_object() && c.is_object() && textOr(b, "type") == textOr(c, "type")) {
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

// Rewrites string values at any depth but leaves object keys alone. The result stays a string, so
// "{i}" becomes "3" and not the number 3. A replacement must not contain its own pattern, or the
// inner loop would not end.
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

// A definition without "repeat" comes back as a single unchanged entry, with any "{i}" left in
// place. A count of 0, or one out of range, gives an empty list.
std::vector<json> expandRepeat(const json& def, const DataReader& read) {
    if (!def.is_object() || !def.contains("repeat")) return {def};
    // More copies than any scene needs is a typing slip, not a plan.
    constexpr int kMostCopies = 1000;
    int n = read.integer(def, "repeat", 0);
    if (n < 0 || n > kMostCopies) {
        read.problem("repeat", "is outside 0.." + std::to_string(kMostCopies) + ": " + std::to_string(n));
        n = 0;
    }
    int from = read.integer(def, "from", 1);
    // Gives the `grid` reference something to bind to when there is no grid; its zero size then
    // switches the layout off. An empty grid object behaves the same way.
    static const json none = json::object();
    const json* gridPtr = read.object(def, "grid");
    const json& grid = gridPtr ? *gridPtr : none;
    DataReader g = read.in("grid");
    // At least one column, because the index is divided by this below.
    int cols = std::max(1, g.integer(grid, "cols", 1));
    float dx = g.number(grid, "dx", 0.f), dy = g.number(grid, "dy", 0.f);
    Vec3 base = grid.size() ? read.vec3(def, "pos", {}, false) : Vec3{};
    std::vector<json> out;
    for (int k = 0; k < n; ++k) {
        json copy = def;
        // The repeat keys are removed so that a copy is an ordinary definition and would not be
        // expanded again.
        copy.erase("repeat");
        copy.erase("from");
        copy.erase("grid");
        // With "from" 5, the first copy gets "{i}" as 5 and "{i0}" as 0. Nested children are
        // rewritten too, so a "{i}" inside a nested repeat takes this copy's number.
        substitute(copy, std::to_string(from + k), std::to_string(k));
        if (grid.size()) {
            // Cells fill row by row from the definition's own position: with cols 3, dx 100 and dy
            // 50, copy 4 is in column 1, row 1, so it is offset by (100, 50). Just x and y are
            // overwritten, which keeps a third element, z, if the definition has one.
            json pos = copy.contains("pos") && copy["pos"].is_array() ? copy["pos"] : json::array({0, 0});
            if (pos.size() < 2) pos = json::array({base.x, base.y});
            pos[0] = base.x + float(k % cols) * dx;
            pos[1] = base.y + float(k / cols) * dy;
            copy["pos"] = pos;
        }
        out.push_back(std::move(copy));
    }
    return out;
}

void readNodeParts(Node& node, const json& def, const AssetDb& assets, const DataReader& read) {
    // A missing or malformed colour leaves `out` as it was, so the part's default stands; the
    // malformed one is also reported.
    auto color = [&](const json& j, const DataReader& r, const char* key, Color& out) {
        if (!r.has(j, key)) return;
        auto c = j[key].is_string() ? parseColor(j[key].get<std::string>()) : std::nullopt;
        if (c) out = *c;
        else r.problem(key, "is not a colour: " + j[key].dump());
    };
    node.setActive(read.flag(def, "active", true));
    node.transform.pos = read.vec3(def, "pos", {}, false);
    node.transform.scale = read.vec3(def, "scale", {1, 1, 1}, true);
    node.transform.rot = read.number(def, "rot", 0.f);
    node.layer = read.text(def, "layer", "Default");
    node.order = read.integer(def, "order", 0);
    node.alpha = read.number(def, "alpha", 1.f);
    node.tag = read.text(def, "tag");
    if (const json* m = read.object(def, "material")) {
        DataReader r = read.in("material");
        for (auto& [k, v] : m->items())
            if (r.has(*m, k.c_str())) node.material[k] = r.number(*m, k.c_str(), 0.f);
    }
    if (const json* sp = read.object(def, "sprite")) {
        const json& s = *sp;
        DataReader r = read.in("sprite");
        SpritePart p;
        p.id = r.text(s, "id");
        p.shape = r.text(s, "shape");
        color(s, r, "color", p.color);
        color(s, r, "color2", p.color2);
        p.size = r.vec2(s, "size", p.size);
        p.corner = r.number(s, "corner", p.corner);
        p.fill = r.number(s, "fill", 1.f);
        std::string fm = r.text(s, "fillMethod");
        p.fillMethod = fm == "horizontal" ? FillMethod::Horizontal
                       : fm == "vertical" ? FillMethod::Vertical
                       : fm == "radial"   ? FillMethod::Radial
                                          : FillMethod::None;
        // An unknown method is reported and the sprite then keeps FillMethod::None.
        if (!fm.empty() && p.fillMethod == FillMethod::None) r.problem("fillMethod", "is not horizontal, vertical or radial: " + fm);
        if (const json* pts = r.array(s, "points")) {
            DataReader pr = r.in("points");
            for (size_t k = 0; k < pts->size(); ++k) {
                Vec3 v = pr.at(k).vec3Value((*pts)[k], {}, false);
                p.points.push_back({v.x, v.y});
            }
        }
        p.raycast = r.flag(s, "raycast", true);
        p.enabled = r.flag(s, "enabled", true);
        // The sprite part is still added when its id is missing from the table, so the size stays
        // available to the collider below.
        if (!p.id.empty() && !assets.hasSprite(p.id)) read.problem("sprite.id", "names a missing sprite: " + p.id);
        node.sprite = p;
    }
    if (const json* lp = read.object(def, "label")) {
        const json& l = *lp;
        DataReader r = read.in("label");
        LabelPart p;
        p.text = r.text(l, "text");
        color(l, r, "color", p.color);
        color(l, r, "outline", p.outline);
        // The default width depends on the outline colour, which must therefore be read first: a
        // visible outline gets 2, no outline gets 0.
        p.outlineWidth = r.number(l, "outlineWidth", p.outline.a > 0 ? 2.f : 0.f);
        color(l, r, "effect", p.effect);
        p.size = r.number(l, "size", p.size);
        std::string al = r.text(l, "align", "center");
        p.align = al == "left" ? Align::Left : al == "right" ? Align::Right : Align::Center;
        if (al != "left" && al != "right" && al != "center") r.problem("align", "is not left, right or center: " + al);
        p.bold = r.flag(l, "bold", false);
        p.width = r.number(l, "width", 0.f);
        p.enabled = r.flag(l, "enabled", true);
        node.label = p;
    }
    if (const json* cp = read.object(def, "collider")) {
        const json& c = *cp;
        DataReader r = read.in("collider");
        ColliderPart p;
        // A circle wins over a box when both are given. With neither, the collider takes the
        // sprite's size, which is why the sprite is read earlier; without a sprite the part's
        // default size remains.
        if (c.contains("circle")) {
            p.circle = true;
            p.radius = r.number(c, "circle", 50.f);
        } else if (c.contains("box")) {
            p.size = r.vec2(c, "box", p.size);
        } else if (node.sprite) {
            p.size = node.sprite->size;
        }
        p.offset = r.vec2(c, "offset", {});
        p.enabled = r.flag(c, "enabled", true);
        node.collider = p;
    }
    if (def.contains("button")) {
        const json& b = def["button"];
        DataReader r = read.in("button");
        ButtonPart p;
        // A plain string is shorthand for an operation on the button's own node, since the target
        // stays empty.
        if (b.is_string()) p.op = b.get<std::string>();
        else if (b.is_object()) {
            p.op = r.text(b, "op");
            p.target = r.text(b, "target");
            p.interactable = r.flag(b, "interactable", true);
        } else {
            // The button is still added after this report, with an empty operation.
            read.problem("button", "is neither an operation's name nor an object: " + b.dump());
        }
        node.button = p;
    }
    if (const json* ap = read.object(def, "animator")) {
        const json& a = *ap;
        DataReader r = read.in("animator");
        AnimatorPart p;
        // Records the state names and the default state; no clip is chosen or started here.
        if (const json* st = r.object(a, "states")) {
            DataReader sr = r.in("states");
            for (auto& [k, v] : st->items()) p.states[k] = sr.text(*st, k.c_str());
        }
        p.defaultState = r.text(a, "default");
        node.animator = p;
    }
}

} // namespace qm
