/*
 * Flattens the scene into a list of pictures with pixel sizes and screen positions, and builds the
 * strings that identify each picture's texture. layoutFrame takes the world nodes and then the UI
 * nodes, and addNode turns each into at most a sprite item followed by a label item, asking
 * resolveSprite what kind of picture the sprite is. List order is paint order. The keys are built
 * from the finished items, so a new field that changes a picture's pixels must also go into its
 * key, or two different pictures would share one texture.
 */
#include "render/SceneLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/HostAdsLayout.h"

namespace qm {

namespace {

int px(float v) { return int(std::lround(v)); }

// In two dimensions the angles along the parent chain simply add up: 30 degrees under a parent at
// 15 gives 45.
float worldRotation(const Node* n) {
    float r = 0;
    for (; n; n = n->parent()) r += n->transform.rot;
    return r;
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Sprite table entries are either {"emoji": "🥕"} (drawn from the art atlas or the emoji font) or a shape with its own defaults
// ({"shape": "round", "color": "#..", "color2": "#..", "corner": 24}); the node's colour tints them.
bool resolveSprite(const Engine& eng, const Node& n, const SpritePart& s, DrawItem& item, float& corner) {
    item.shape.shape = s.shape;
    item.shape.color = s.color;
    item.shape.color2 = s.color2;
    corner = s.corner;
    // A shape set on the node wins over the sprite table, which is read only when the shape is
    // empty and there is an id.
    if (!s.shape.empty() || s.id.empty()) {
        if (item.shape.shape.empty()) item.shape.shape = "rect";  // a bare sprite is a tinted rectangle
        item.kind = DrawKind::Shape;
        return true;
    }
    const nlohmann::json* def = eng.assets().sprite(s.id);
    if (!def || !def->is_object()) {
        warnOnce("sprite " + s.id + " is not in the sprite table (" + n.path() + "); drawn as a placeholder");
        item.kind = DrawKind::Shape;
        item.shape.shape = "rect";
        item.shape.color = {1, 0, 1, 0.6f};
        return true;
    }
    // Falls back when the entry is missing, is not a string or does not parse, so a bad colour in
    // the table never stops the sprite from being drawn.
    auto colour = [&](const char* key, Color fallback) {
        auto it = def->find(key);
        auto c = it != def->end() && it->is_string() ? parseColor(it->get<std::string>()) : std::nullopt;
        return c ? *c : fallback;
    };
    // An entry with both an emoji and a shape is drawn as the emoji.
    if (def->contains("emoji") && (*def)["emoji"].is_string()) {
        // An entry may tint its picture (a locked item) or draw it smaller inside its box.
        item.kind = DrawKind::Glyph;
        item.emoji = (*def)["emoji"].get<std::string>();
        item.tint = times(colour("tint", Color{}), s.color);
        if (auto f = def->find("scale"); f != def->end() && f->is_number()) item.fit = std::clamp(f->get<float>(), 0.05f, 1.f);
        return true;
    }
    item.kind = DrawKind::Shape;
    item.shape.shape = def->value("shape", std::string("rect"));
    item.shape.color = times(colour("color", Color{}), s.color);
    // The node's own second colour wins when it has any alpha; the table's is taken as it is,
    // without the node's tint.
    if (s.color2.a <= 0) item.shape.color2 = colour("color2", Color{0, 0, 0, 0});
    if (def->contains("corner") && (*def)["corner"].is_number()) corner = (*def)["corner"].get<float>();
    return true;
}

// k is the number of pixels per world or UI unit: a size of 2 at scale 1.5 with k 40 comes to 120
// px.
void addNode(const Engine& eng, const Node* n, bool ui, float k, std::vector<DrawItem>& out) {
    Vec3 wp = n->worldPosition();
    Vec3 ws = n->worldScale();
    Vec2 c = ui ? eng.screen.uiToScreen({wp.x, wp.y}) : eng.camera.worldToScreen({wp.x, wp.y}, eng.screen);
    // Sizes use the scale without its sign; a negative scale is passed on as a flip instead.
    float sx = std::fabs(ws.x), sy = std::fabs(ws.y);
    DrawItem base;
    base.node = n;
    base.cx = c.x;
    base.cy = c.y;
    // Positive item angles turn clockwise on the screen, where y grows downward, so the sign is
    // reversed.
    base.angle = -worldRotation(n);
    base.flipX = ws.x < 0;
    base.flipY = ws.y < 0;
    base.alpha = n->worldAlpha();
    base.ui = ui;
    if (base.alpha <= 0.f) return;

    if (n->sprite && n->sprite->enabled) {
        const SpritePart& s = *n->sprite;
        DrawItem item = base;
        // The renderer tracks pictures from frame to frame by node and part, so a node's sprite
        // (0) and label (1) need different numbers.
        item.part = 0;
        item.w = px(std::fabs(s.size.x) * sx * k);
        item.h = px(std::fabs(s.size.y) * sy * k);
        float corner = 0;
        // A sprite that rounds to zero pixels is dropped here, which also keeps the polygon step
        // below from dividing by a zero size.
        if (item.w > 0 && item.h > 0 && resolveSprite(eng, *n, s, item, corner)) {
            item.shape.w = item.w;
            item.shape.h = item.h;
            item.shape.corner = corner * std::min(sx, sy) * k;
            // Points go from units around the centre with y up to pixels from the top left with y
            // down: in a 10x10 sprite drawn at 40x40, (5, 5) becomes (40, 0).
            if (item.shape.shape == "polygon")
                for (Vec2 p : s.points)
                    item.shape.points.push_back({(p.x / s.size.x + 0.5f) * float(item.w), (0.5f - p.y / s.size.y) * float(item.h)});
            item.fill = s.fillMethod;
            item.amount = std::clamp(s.fill, 0.f, 1.f);
            // A material fill drives a left-to-right bar, as the loading bars' shader does.
            if (auto it = n->material.find("_Fill"); it != n->material.end() && item.fill == FillMethod::None) {
                item.fill = FillMethod::Horizontal;
                item.amount = std::clamp(it->second, 0.f, 1.f);
            }
            // An empty bar has nothing to draw, but the amount counts only when there is a fill
            // method.
            if (item.fill == FillMethod::None || item.amount > 0.f) out.push_back(std::move(item));
        }
    }
    if (n->label && n->label->enabled && !n->label->text.empty()) {
        const LabelPart& l = *n->label;
        DrawItem item = base;
        item.part = 1;
        item.kind = DrawKind::Text;
        TextSpec& t = item.text;
        t.text = l.text;
        t.px = px(l.size * sy * k);
        t.color = l.color;
        t.outline = l.outline;
        // A visible outline keeps at least one pixel, so it does not vanish in a small window.
        t.outlinePx = l.outline.a > 0 && l.outlineWidth > 0 ? std::max(1, px(l.outlineWidth * sy * k)) : 0;
        t.effect = l.effect;
        // The shadow falls one unit right and one unit down, as the UI toolkit's default does.
        if (l.effect.a > 0) {
            t.effectDx = std::max(1, px(sx * k));
            t.effectDy = std::max(1, px(sy * k));
        }
        t.align = l.align;
        t.bold = l.bold;
        t.wrapPx = l.width > 0 ? std::max(1, px(l.width * sx * k)) : 0;
        if (t.wrapPx > 0) {
            // Its size in the 720x1280 game area: the camera scales with the UI, so both take
            // away the window's share alike.
            float ref = k / std::max(eng.screen.uiScale(), 1e-6f);
            // For UI text k is the UI scale, so ref is 1: size 24 at scale 0.5 has px 12 but refPx
            // 24. The renderer uses refWrap to narrow a label that came out wider than its share.
            t.refPx = std::max(1, px(l.size * sy * ref));
            t.refWrap = std::max(1, px(l.width * sx * ref));
        }
        if (t.px >= 2) out.push_back(std::move(item));
    }
}

// Hand-rolled: keys are built for every picture every frame, and printf shows in profiles.
void appendHex(std::string& s, const Color& c) {
    static const char* digits = "0123456789abcdef";
    for (float v : {c.r, c.g, c.b, c.a}) {
        // Rounded to eight bits, so 0.5 is written as 80 and colours closer than one step share a
        // key.
        int b = int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
        s += digits[b >> 4];
        s += digits[b & 15];
    }
}

} // namespace

// Writes x, y, width and height of the UI area, to which the renderer clips its pictures. The size
// is rounded before the offset: a width of 360 on a 1000 px screen starts at 320.
void uiViewport(const Engine& eng, int out[4]) {
    float s = eng.screen.uiScale();
    int w = px(kRefWidth * s), h = px(kRefHeight * s);
    // Placed as a full-area sprite centred on the screen is, so the two share their edges.
    out[0] = px(float(eng.screen.width) / 2.f - float(w) / 2.f);
    out[1] = px(float(eng.screen.height) / 2.f - float(h) / 2.f);
    out[2] = w;
    out[3] = h;
}

std::vector<DrawItem> layoutFrame(const Engine& eng) {
    std::vector<DrawItem> out;
    float world = eng.camera.pixelsPerUnit(eng.screen), ui = eng.screen.uiScale();
    for (bool isUi : {false, true})
        for (Node* n : eng.drawList(isUi)) addNode(eng, n, isUi, isUi ? ui : world, out);
    // Added last, so these lie over both the world and the UI.
    addHostAds(eng, out);
    return out;
}

// Describes a picture without its pixel size. The leading letter keeps the kinds apart.
static std::string sizeFree(const DrawItem& it) {
    std::string k;
    switch (it.kind) {
    case DrawKind::Shape:
        k = "S" + it.shape.shape + "|";
        appendHex(k, it.shape.color);
        // The second colour counts for gradients alone; another shape that comes to use it must be
        // added here.
        if (it.shape.shape == "gradient") appendHex(k, it.shape.color2);
        // The corner is stored in thousandths of the shorter side, so it survives an even resize:
        // 24 px on 120x200 and 48 px on 240x400 both give 200.
        if (it.shape.shape == "round") k += "|r" + std::to_string(px(it.shape.corner * 1000.f / float(std::max(1, std::min(it.w, it.h)))));
        if (it.shape.shape == "polygon")
            for (Vec2 p : it.shape.points)
                k += "|" + std::to_string(px(p.x * 1000.f / float(it.w))) + "," + std::to_string(px(p.y * 1000.f / float(it.h)));
        break;
    case DrawKind::Glyph:
    case DrawKind::Art:
        k = (it.kind == DrawKind::Art ? "A" + it.art : "G" + it.emoji) + "|";
        appendHex(k, it.tint);
        if (it.fit < 1.f) k += "|f" + std::to_string(px(it.fit * 1000.f));
        break;
    case DrawKind::Text:
        k = "T" + std::to_string(int(it.text.align)) + (it.text.bold ? "b|" : "|");
        appendHex(k, it.text.color);
        appendHex(k, it.text.outline);
        appendHex(k, it.text.effect);
        k += "|" + it.text.text;
        break;
    }
    return k;
}

// The renderer compares this to tell a picture that is only changing size, which it may draw
// scaled for a while, from one that became a different picture.
std::string familyKey(const DrawItem& it) { return sizeFree(it); }

std::string textureKey(const DrawItem& it) {
    std::string k = sizeFree(it);
    if (it.kind == DrawKind::Text) {
        k += "|" + std::to_string(it.text.px) + "," + std::to_string(it.text.outlinePx) + "," + std::to_string(it.text.effectDx) +
             "," + std::to_string(it.text.effectDy) + "," + std::to_string(it.text.wrapPx) + "," + std::to_string(it.text.refPx) +
             "," + std::to_string(it.text.refWrap);
    } else {
        k += "|" + std::to_string(it.w) + "x" + std::to_string(it.h);
        // Eighths of a pixel tell apart corners that the thousandths above may merge on a large
        // box: 10 gives 80 and 10.25 gives 82.
        if (it.kind == DrawKind::Shape && it.shape.shape == "round") k += "c" + std::to_string(px(it.shape.corner * 8.f));
    }
    return k;
}

} // namespace qm
