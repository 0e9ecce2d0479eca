/*
 * Holds SDL textures under string keys within a byte budget and gives up the least recently used
 * first. Entries come in through keep and go out through drop, which update entries_, the recency
 * list and the byte count together. recent_ runs from newest to oldest, and fitBudget and trim
 * stop at the first entry that is too fresh, so callers must pass frame numbers that never go
 * down.
 */
#include "render/TextureCache.h"

#include <algorithm>

#include "engine/Log.h"

namespace qm {

size_t TextureCache::textureBytes(const Entry& e) {
    // A solid entry holds a single texel, so its w and h do not count.
    return e.solid ? 4 : size_t(e.w) * size_t(e.h) * 4;
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_)
        if (e.tex) SDL_DestroyTexture(e.tex);
}

TextureCache::Entry* TextureCache::find(const std::string& key, uint64_t frame) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = frame;
    recent_.splice(recent_.begin(), recent_, it->second.recent);
    return &it->second;
}

TextureCache::Entry* TextureCache::add(const std::string& key, const Image& img, uint64_t frame) {
    if (plain_ && !img.empty() && std::all_of(img.px.begin(), img.px.end(), [first = img.px[0]](uint32_t p) { return p == first; }))
        return addPlain(key, img.w, img.h, img.px[0], frame);
    Entry e;
    if (!img.empty()) {
        e.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.w, img.h);
        if (!e.tex) {
            logError(std::string("texture of ") + std::to_string(img.w) + "x" + std::to_string(img.h) +
                     " refused: " + SDL_GetError());
            // Null means that SDL refused the texture; an empty image instead gets an entry
            // without one, so its key is still found later.
            return nullptr;
        }
        SDL_UpdateTexture(e.tex, nullptr, img.px.data(), img.w * 4);
        e.w = img.w;
        e.h = img.h;
        e.opaque = img.opaque();
    }
    return keep(key, e, frame);
}

TextureCache::Entry* TextureCache::addPlain(const std::string& key, int w, int h, uint32_t argb, uint64_t frame) {
    // add sends one-colour images here only while plain_ is set, so the two cannot call each other
    // without end.
    if (!plain_) return add(key, Image(w, h, argb), frame);
    Entry e;
    if (w > 0 && h > 0) {
        e.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (!e.tex) {
            logError(std::string("texture of one pixel refused: ") + SDL_GetError());
            return nullptr;
        }
        SDL_UpdateTexture(e.tex, nullptr, &argb, 4);
        e.w = w;
        e.h = h;
        e.opaque = alphaOf(argb) == 255;
        e.solid = true;
    }
    return keep(key, e, frame);
}

TextureCache::Entry* TextureCache::keep(const std::string& key, Entry e, uint64_t frame) {
    // An old entry must go first: emplace leaves an existing key alone, and the new texture would
    // be lost while its bytes were counted.
    if (auto it = entries_.find(key); it != entries_.end()) drop(it);
    if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    e.lastUsed = frame;
    bytes_ += textureBytes(e);
    recent_.push_front(key);
    e.recent = recent_.begin();
    Entry* added = &entries_.emplace(key, e).first->second;
    fitBudget(frame);
    return added;
}

void TextureCache::fitBudget(uint64_t frame) {
    while (bytes_ > budget_ && !recent_.empty()) {
        auto it = entries_.find(recent_.back());
        // Entries used in this frame stay even when over budget, so the one keep has just added is
        // still there for its caller.
        if (it->second.lastUsed >= frame) break;  // the rest are in this frame
        drop(it);
        ++evictions_;
    }
}

SDL_Texture* TextureCache::plainTexture(int w, int h, uint32_t argb) const {
    // The texture goes into none of the cache's records, so the caller has to destroy it.
    Image img(w, h, argb);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t) SDL_UpdateTexture(t, nullptr, img.px.data(), w * 4);
    return t;
}

void TextureCache::drop(std::unordered_map<std::string, Entry>::iterator it) {
    if (it->second.tex) SDL_DestroyTexture(it->second.tex);
    bytes_ -= textureBytes(it->second);
    recent_.erase(it->second.recent);
    entries_.erase(it);
}

void TextureCache::release(const std::string& key, const std::function<bool(const Entry*)>& keep) {
    auto it = entries_.find(key);
    if (it != entries_.end() && !keep(&it->second)) drop(it);
}

void TextureCache::trim(uint64_t olderThan) {
    while (!recent_.empty()) {
        auto it = entries_.find(recent_.back());
        if (it->second.lastUsed >= olderThan) break;
        drop(it);
    }
}

} // namespace qm
