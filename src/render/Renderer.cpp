#include "render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace qm {

namespace {
constexpr uint64_t kSettleFrames = 4;      // a size unchanged this long is drawn exactly again
constexpr int kRastersPerFrame = 16;       // fresh sizes drawn per frame while nodes resize
constexpr float kEnoughDetail = 1.5f;      // drawn at most this much larger than its texture
constexpr uint64_t kTrimEvery = 120, kKeepUnused = 600;
constexpr size_t kTextureBudget = size_t(64) << 20;

// The size a picture is drawn at: a label's pixel size, a sprite's box.
std::pair<int, int> sizeOf(const DrawItem& it) {
    return it.kind == DrawKind::Text ? std::pair{it.text.px, 0} : std::pair{it.w, it.h};
}

Uint8 byte(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// An emoji or art picture drawn at its share of the box, centred in the whole box.
int fitted(int box, float fit) { return std::max(1, int(std::lround(float(box) * fit))); }
Image centred(Image img, int w, int h) {
    if (img.empty() || (img.w == w && img.h == h)) return img;
    Image out(w, h);
    blendOver(out, img, (w - img.w) / 2, (h - img.h) / 2);
    return out;
}
} // namespace

Renderer::Renderer(SDL_Renderer* target, const std::string& assetDir, const std::string& artDir)
    : target_(target), fonts_(std::make_unique<FontSet>(assetDir)), text_(std::make_unique<TextRaster>(*fonts_)),
      labels_(*fonts_, PictureCache::userFolder()), cache_(target, kTextureBudget) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(target, &info) == 0 && info.name && std::string(info.name) == "software")
        cache_.setPlainPictures(false);
    if (artDir.empty()) return;
    std::string why;
    art_ = ArtAtlas::open(artDir, &why);
    if (!art_) warnOnce(why + "; every sprite is drawn from the emoji font");
}

// Draws an emoji sprite from the atlas when it has the image. The first time a sprite table is
// seen, the sprites it lacks are named in one warning: they are drawn from the emoji font.
void Renderer::useArt(const Engine& engine, DrawItem& item) {
    const nlohmann::json& table = engine.assets().spriteTable();
    if (artTable_ != &table) {
        artTable_ = &table;
        artKeys_.clear();
        std::string lacking;
        for (const auto& [id, def] : table.items()) {
            std::string key = ArtAtlas::keyOf(def);
            if (key.empty()) continue;
            if (!art_->has(key)) {
                lacking += (lacking.empty() ? "" : ", ") + id;
                key.clear();
            }
            artKeys_[id] = key;
        }
        if (!lacking.empty()) warnOnce("the art atlas has no image for " + lacking + "; drawn from the emoji font");
    }
    auto it = artKeys_.find(item.node->sprite->id);
    if (it == artKeys_.end() || it->second.empty()) return;
    item.kind = DrawKind::Art;
    item.art = it->second;
    checkArtSize(engine, item);
}

// The atlas holds each image at twice the largest size the game draws it at on the 720x1280
// screen (world sprites at their scene's own zoom). Drawn much larger, it blurs: one warning a
// sprite names it, so a sprite's "drawn" hint that is too small shows in the tests.
void Renderer::checkArtSize(const Engine& engine, const DrawItem& item) {
    constexpr int kSourcePx = 256;   // the set's own size: nothing sharper to store
    constexpr float kSlack = 1.25f;  // pops and bounces past the resting size
    const ArtAtlas::Cell* c = art_->cell(item.art);
    if (!c || std::max(c->w, c->h) >= kSourcePx || artTooSmall_.contains(item.node->sprite->id)) return;
    float k = std::min(float(fitted(item.w, item.fit)) / float(c->w), float(fitted(item.h, item.fit)) / float(c->h));
    float ref = k * float(std::max(c->w, c->h)) / std::max(engine.screen.uiScale(), 1e-6f);
    if (!item.ui && engine.camera.viewOrthoSize > 0) ref *= engine.camera.orthoSize / engine.camera.viewOrthoSize;
    float madeFor = float(std::max(c->w, c->h)) / 2.f;
    if (ref <= madeFor * kSlack) return;
    artTooSmall_[item.node->sprite->id] = true;
    logWarn("sprite " + item.node->sprite->id + " is drawn at " + std::to_string(int(std::lround(ref))) +
            " px on the 720x1280 screen, its atlas image is made for " + std::to_string(int(std::lround(madeFor))) +
            ": it blurs (give it a larger \"drawn\" in sprites.json)");
}

Renderer::~Renderer() {
    if (background_) SDL_DestroyTexture(background_);
}

TextureCache::Entry* Renderer::raster(const DrawItem& item, const std::string& key) {
    switch (item.kind) {
    case DrawKind::Shape:
        ++stats_.shapeRasters;
        if (auto plain = plainColourOf(item.shape)) return cache_.addPlain(key, item.shape.w, item.shape.h, *plain, frame_);
        return cache_.add(key, rasterShape(item.shape), frame_);
    case DrawKind::Art:
        ++stats_.artRasters;
        return cache_.add(key, centred(art_->picture(item.art, fitted(item.w, item.fit), fitted(item.h, item.fit), item.tint), item.w, item.h), frame_);
    case DrawKind::Glyph: {
        ++stats_.glyphRasters;
        Image img = centred(text_->glyph(item.emoji, fitted(item.w, item.fit), fitted(item.h, item.fit), item.tint), item.w, item.h);
        if (img.empty()) {
            // No picture for it (emoji face missing): a plain disc keeps the layout readable.
            ShapeSpec disc{"circle", item.w, item.h, 0, {0.75f, 0.75f, 0.78f, 0.9f}, {}, {}};
            img = rasterShape(disc);
        }
        return cache_.add(key, img, frame_);
    }
    case DrawKind::Text: {
        ++stats_.labelRasters;
        TextImage ti = labels_.label(*text_, item.text);
        TextureCache::Entry* e = cache_.add(key, ti.img, frame_);
        if (e) {
            e->boxX = ti.boxX;
            e->boxY = ti.boxY;
            e->boxW = ti.boxW;
            e->boxH = ti.boxH;
            e->px = item.text.px;
            e->refW = ti.refW;
        }
        return e;
    }
    }
    return nullptr;
}

TextureCache::Entry* Renderer::picture(const DrawItem& item, float& scale, std::string& key) {
    scale = 1;
    key = textureKey(item);
    Track& tr = tracks_[{item.node, item.part}];
    std::string family = familyKey(item);
    auto [w, h] = sizeOf(item);
    if (tr.family != family) {
        // Resized into another family (a round corner's share moved): the old size is done too.
        if (!tr.key.empty() && (tr.w != w || tr.h != h)) passed_.push_back(tr.key);
        tr = Track{family, "", w, h, 0, 0};
    } else if (tr.w != w || tr.h != h) {
        tr.w = w;
        tr.h = h;
        tr.sizeChanged = frame_;
    }
    tr.seen = frame_;
    if (TextureCache::Entry* e = cache_.find(key, frame_)) {
        tr.key = key;
        return e;
    }
    bool resizing = tr.sizeChanged && frame_ - tr.sizeChanged < kSettleFrames;
    if (resizing && !tr.key.empty()) {
        if (TextureCache::Entry* old = cache_.find(tr.key, frame_)) {
            float s = item.kind == DrawKind::Text ? float(item.text.px) / float(std::max(1, old->px))
                                                  : std::max(float(item.w) / float(std::max(1, old->w)),
                                                             float(item.h) / float(std::max(1, old->h)));
            if (s <= kEnoughDetail || rastersLeft_ <= 0) {
                ++stats_.scaledDraws;
                scale = item.kind == DrawKind::Text ? s : 1.f;
                key = tr.key + "@" + std::to_string(item.w) + "x" + std::to_string(item.h) + "/" + std::to_string(item.text.px);
                return old;
            }
        }
        --rastersLeft_;
    }
    TextureCache::Entry* e = raster(item, key);
    if (e) {
        // The size it grew out of is not drawn again (shrinking draws from the larger one): let
        // it go after this frame rather than in ten seconds, so an opening prompt does not hold
        // every size it passed through.
        if (tr.sizeChanged && !tr.key.empty() && tr.key != key) passed_.push_back(tr.key);
        tr.key = key;
    }
    return e;
}

bool Renderer::place(const DrawItem& item, TextureCache::Entry& tex, float scale, std::string key, Placed& p) const {
    float dx, dy, dw, dh;
    if (item.kind == DrawKind::Text) {
        if (item.text.refWrap > 0 && tex.refW > 0 && tex.boxW > 0) {
            // A boxed label keeps the width it has in the game area: hinting at a small size
            // widens text, which would run it past its box.
            float fits = float(tex.refW) * float(item.text.wrapPx) / float(item.text.refWrap);
            if (float(tex.boxW) * scale > fits) scale = fits / float(tex.boxW);
        }
        float bw = float(tex.boxW) * scale, bh = float(tex.boxH) * scale;
        float wrap = float(item.text.wrapPx);
        float bx = item.cx - bw / 2;
        if (item.text.align == Align::Left) bx = wrap > 0 ? item.cx - wrap / 2 : item.cx;
        if (item.text.align == Align::Right) bx = wrap > 0 ? item.cx + wrap / 2 - bw : item.cx - bw;
        dx = bx - float(tex.boxX) * scale;
        dy = item.cy - bh / 2 - float(tex.boxY) * scale;
        dw = float(tex.w) * scale;
        dh = float(tex.h) * scale;
    } else {
        dw = float(item.w);
        dh = float(item.h);
        dx = item.cx - dw / 2;
        dy = item.cy - dh / 2;
    }
    dx = std::round(dx);
    dy = std::round(dy);
    p.alpha = byte(item.alpha);
    if (p.alpha == 0) return false;
    p.key = std::move(key);
    p.tex = &tex;
    p.node = item.node;
    p.part = item.part;
    p.ui = item.ui;
    p.opaque = tex.opaque;
    float f = item.amount;

    if (std::fabs(item.angle) < 0.01f && !item.flipX && !item.flipY && item.fill != FillMethod::Radial) {
        p.src = {0, 0, tex.w, tex.h};
        p.dst = {int(dx), int(dy), int(std::lround(dw)), int(std::lround(dh))};
        if (item.fill == FillMethod::Horizontal) {
            p.src.w = int(std::lround(float(tex.w) * f));
            p.dst.w = int(std::lround(dw * f));
        } else if (item.fill == FillMethod::Vertical) {
            p.src.h = int(std::lround(float(tex.h) * f));
            p.src.y = tex.h - p.src.h;
            int full = p.dst.h;
            p.dst.h = int(std::lround(dh * f));
            p.dst.y += full - p.dst.h;
        }
        p.box = p.dst;
        return p.src.w > 0 && p.src.h > 0 && p.dst.w > 0 && p.dst.h > 0;
    }

    // Rotated, mirrored or radially filled: textured triangles, fanned from the first point.
    std::vector<Vec2> uv;
    switch (item.fill) {
    case FillMethod::Horizontal: uv = {{0, 0}, {f, 0}, {f, 1}, {0, 1}}; break;
    case FillMethod::Vertical: uv = {{0, 1 - f}, {1, 1 - f}, {1, 1}, {0, 1}}; break;
    case FillMethod::Radial: {
        // Clockwise from twelve o'clock, as a timer ring fills.
        auto edge = [](float deg) {
            float t = deg * float(M_PI) / 180.f;
            float x = std::sin(t), y = -std::cos(t);
            float k = 0.5f / std::max(std::fabs(x), std::fabs(y));
            return Vec2{0.5f + x * k, 0.5f + y * k};
        };
        float sweep = f * 360.f;
        uv = {{0.5f, 0.5f}, edge(0)};
        const std::pair<float, Vec2> corners[] = {{45, {1, 0}}, {135, {1, 1}}, {225, {0, 1}}, {315, {0, 0}}};
        for (auto& [deg, corner] : corners)
            if (deg < sweep) uv.push_back(corner);
        uv.push_back(edge(sweep));
        break;
    }
    case FillMethod::None: uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; break;
    }
    float t = item.angle * float(M_PI) / 180.f, c = std::cos(t), s = std::sin(t);
    p.geometry = true;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 q : uv) {
        float x = dx + q.x * dw - item.cx, y = dy + q.y * dh - item.cy;
        SDL_Vertex v;
        v.position = {item.cx + x * c - y * s, item.cy + x * s + y * c};
        v.color = {255, 255, 255, 255};
        v.tex_coord = {item.flipX ? 1 - q.x : q.x, item.flipY ? 1 - q.y : q.y};
        p.verts.push_back(v);
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    p.box = {int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1 - x0)) + 3, int(std::ceil(y1 - y0)) + 3};
    return true;
}

bool Renderer::Placed::samePixels(const Placed& o) const {
    auto sameRect = [](const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    if (key != o.key || alpha != o.alpha || ui != o.ui || geometry != o.geometry || !sameRect(src, o.src) ||
        !sameRect(dst, o.dst) || verts.size() != o.verts.size())
        return false;
    for (size_t i = 0; i < verts.size(); ++i) {
        const SDL_Vertex &a = verts[i], &b = o.verts[i];
        if (a.position.x != b.position.x || a.position.y != b.position.y || a.tex_coord.x != b.tex_coord.x ||
            a.tex_coord.y != b.tex_coord.y)
            return false;
    }
    return true;
}

Renderer::Drawn Renderer::drawnOf(const Placed& p) {
    Drawn d;
    d.tex = p.tex->tex;
    d.src = p.tex->solid ? SDL_Rect{0, 0, 1, 1} : p.src;
    d.dst = p.dst;
    d.alpha = p.alpha;
    d.blend = !(p.opaque && p.alpha == 255);
    // A one-pixel texture gives its exact colour only when sampled nearest.
    d.nearest = p.tex->solid || p.geometry || (p.src.w == p.dst.w && p.src.h == p.dst.h);
    d.verts = p.geometry ? &p.verts : nullptr;
    return d;
}

std::vector<Renderer::Drawn> Renderer::lastFrame() const {
    std::vector<Drawn> out;
    out.reserve(last_.size());
    for (const Placed& p : last_) out.push_back(drawnOf(p));
    return out;
}

void Renderer::emit(const Placed& p, const SDL_Rect* area) {
    SDL_Rect clip = area ? *area : SDL_Rect{0, 0, lastSize_[0], lastSize_[1]};
    SDL_Rect vp{viewport_[0], viewport_[1], viewport_[2], viewport_[3]}, both;
    if (!SDL_IntersectRect(&clip, &vp, &both)) return;
    clip = both;
    SDL_RenderSetClipRect(target_, &clip);
    const Drawn d = drawnOf(p);
    SDL_SetTextureAlphaMod(d.tex, d.alpha);
    SDL_SetTextureBlendMode(d.tex, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(d.tex, d.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (d.verts) {
        std::vector<int> idx;
        for (size_t i = 1; i + 1 < d.verts->size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
        SDL_RenderGeometry(target_, d.tex, d.verts->data(), int(d.verts->size()), idx.data(), int(idx.size()));
    } else {
        SDL_RenderCopy(target_, d.tex, &d.src, &d.dst);
    }
}

// The areas where this frame differs from the last one. Pictures are matched by node and part;
// one that came or went dirties its own box, and the whole target is repainted when the order
// of the matched ones changed or the target itself did.
std::vector<SDL_Rect> Renderer::changedAreas(const std::vector<Placed>& now, int w, int h) const {
    std::vector<SDL_Rect> all{{0, 0, w, h}};
    if (!retained_ || !haveLast_ || lastSize_[0] != w || lastSize_[1] != h || !(lastClear_ == clearColor)) return all;
    SDL_Rect screen{0, 0, w, h};
    std::vector<SDL_Rect> areas;
    long area = 0;
    auto dirty = [&](const SDL_Rect& r) {
        SDL_Rect in;
        if (!SDL_IntersectRect(&r, &screen, &in)) return;
        areas.push_back(in);
        area += long(in.w) * in.h;
    };
    std::map<std::pair<const Node*, int>, size_t> before;
    for (size_t i = 0; i < last_.size(); ++i) before[{last_[i].node, last_[i].part}] = i;
    std::vector<bool> matched(last_.size(), false);
    size_t prevIndex = 0;
    bool anyMatched = false;
    for (const Placed& p : now) {
        auto it = before.find({p.node, p.part});
        if (it == before.end() || matched[it->second]) {
            dirty(p.box);
            continue;
        }
        if (anyMatched && it->second < prevIndex) return all;  // drawn in another order now
        anyMatched = true;
        prevIndex = it->second;
        matched[it->second] = true;
        const Placed& old = last_[it->second];
        if (p.samePixels(old)) continue;
        dirty(old.box);
        dirty(p.box);
    }
    for (size_t i = 0; i < last_.size(); ++i)
        if (!matched[i]) dirty(last_[i].box);
    if (area * 10 > long(w) * h * 4) return all;  // most of it changed: cheaper to paint it all
    // Join overlapping areas so nothing is painted twice.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < areas.size() && !joined; ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                if (SDL_HasIntersection(&areas[i], &areas[j])) {
                    SDL_UnionRect(&areas[i], &areas[j], &areas[i]);
                    areas.erase(areas.begin() + ptrdiff_t(j));
                    joined = true;
                    break;
                }
    }
    return areas;
}

void Renderer::draw(const Engine& engine) {
    ++frame_;
    rastersLeft_ = kRastersPerFrame;
    uiViewport(engine, viewport_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target_, &w, &h);

    std::vector<Placed> now;
    for (DrawItem& item : layoutFrame(engine)) {
        if (item.kind == DrawKind::Glyph && art_) useArt(engine, item);
        float scale = 1;
        std::string key;
        TextureCache::Entry* e = picture(item, scale, key);
        Placed p;
        if (e && e->tex && place(item, *e, scale, std::move(key), p)) now.push_back(std::move(p));
    }
    std::vector<SDL_Rect> areas = changedAreas(now, w, h);
    lastSize_[0] = w;
    lastSize_[1] = h;
    bool full = areas.size() == 1 && areas[0].w == w && areas[0].h == h;
    stats_.pixelsLastFrame = 0;
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, byte(clearColor.r), byte(clearColor.g), byte(clearColor.b), byte(clearColor.a));
    if (!full && !areas.empty() &&
        (!background_ || backgroundSize_[0] != w || backgroundSize_[1] != h || !(backgroundColor_ == clearColor))) {
        // SDL fills small rectangles slowly; copying from a plain picture is a row copy.
        if (background_) SDL_DestroyTexture(background_);
        background_ = cache_.plainTexture(w, h, packArgb(clearColor.r, clearColor.g, clearColor.b, 1));
        backgroundSize_[0] = w;
        backgroundSize_[1] = h;
        backgroundColor_ = clearColor;
    }
    for (const SDL_Rect& a : areas) {
        SDL_RenderSetClipRect(target_, full ? nullptr : &a);
        if (full || !background_) {
            SDL_RenderClear(target_);
        } else {
            SDL_SetTextureAlphaMod(background_, 255);
            SDL_SetTextureBlendMode(background_, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(target_, background_, &a, &a);
        }
        for (const Placed& p : now)
            if (SDL_HasIntersection(&p.box, &a)) emit(p, full ? nullptr : &a);
        stats_.pixelsLastFrame += long(a.w) * a.h;
    }
    SDL_RenderSetClipRect(target_, nullptr);
    ++(areas.empty() ? stats_.unchangedFrames : full ? stats_.fullFrames : stats_.partialFrames);
    stats_.itemsLastFrame = int(now.size());
    last_ = std::move(now);
    lastClear_ = clearColor;
    haveLast_ = true;
    if (!passed_.empty()) {
        std::unordered_set<const TextureCache::Entry*> drawn;
        for (const Placed& p : last_) drawn.insert(p.tex);
        for (const std::string& k : passed_) cache_.release(k, [&](const TextureCache::Entry* e) { return drawn.contains(e); });
        passed_.clear();
    }

    if (frame_ % kTrimEvery == 0) {
        uint64_t old = frame_ > kKeepUnused ? frame_ - kKeepUnused : 0;
        cache_.trim(old);
        for (auto it = tracks_.begin(); it != tracks_.end();)
            it = it->second.seen < old ? tracks_.erase(it) : std::next(it);
    }
}

} // namespace qm
