#include "render/TextureCache.h"

#include "engine/Log.h"

namespace qm {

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
    if (auto it = entries_.find(key); it != entries_.end()) drop(it);
    Entry e;
    e.lastUsed = frame;
    if (!img.empty()) {
        e.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.w, img.h);
        if (!e.tex) {
            logError(std::string("texture of ") + std::to_string(img.w) + "x" + std::to_string(img.h) +
                     " refused: " + SDL_GetError());
            return nullptr;
        }
        SDL_UpdateTexture(e.tex, nullptr, img.px.data(), img.w * 4);
        SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        e.w = img.w;
        e.h = img.h;
        e.opaque = img.opaque();
        bytes_ += size_t(img.w) * size_t(img.h) * 4;
    }
    recent_.push_front(key);
    e.recent = recent_.begin();
    Entry* added = &entries_.emplace(key, e).first->second;
    fitBudget(frame);
    return added;
}

void TextureCache::fitBudget(uint64_t frame) {
    while (bytes_ > budget_ && !recent_.empty()) {
        auto it = entries_.find(recent_.back());
        if (it->second.lastUsed >= frame) break;  // the rest are in this frame
        drop(it);
        ++evictions_;
    }
}

SDL_Texture* TextureCache::plainTexture(int w, int h, uint32_t argb) const {
    Image img(w, h, argb);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t) SDL_UpdateTexture(t, nullptr, img.px.data(), w * 4);
    return t;
}

void TextureCache::drop(std::unordered_map<std::string, Entry>::iterator it) {
    if (it->second.tex) SDL_DestroyTexture(it->second.tex);
    bytes_ -= size_t(it->second.w) * size_t(it->second.h) * 4;
    recent_.erase(it->second.recent);
    entries_.erase(it);
}

void TextureCache::trim(uint64_t olderThan) {
    while (!recent_.empty()) {
        auto it = entries_.find(recent_.back());
        if (it->second.lastUsed >= olderThan) break;
        drop(it);
    }
}

} // namespace qm
