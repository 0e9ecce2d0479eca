#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "render/Image.h"

namespace qm {

// Textures of drawn shapes, glyphs and labels by what they show, so a picture is drawn once and
// reused while it stays the same. Pictures unused for a while are let go.
class TextureCache {
public:
    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool opaque = false;
        int boxX = 0, boxY = 0, boxW = 0, boxH = 0;  // labels: the text's box inside the picture
        int px = 0;                                   // labels: the pixel size it was drawn at
        int refW = 0;                                 // labels: the box's width at the reference size
        uint64_t lastUsed = 0;
    };

    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    Entry* find(const std::string& key, uint64_t frame);
    // Uploads a picture; null (logged) when the renderer refuses it. An empty picture is kept
    // as an entry without a texture, so that it is not drawn again every frame.
    Entry* add(const std::string& key, const Image& img, uint64_t frame);
    // Lets go of pictures not used since `olderThan`, and of the oldest while over `maxBytes`.
    void trim(uint64_t olderThan, size_t maxBytes);
    size_t size() const { return entries_.size(); }
    // A texture of one colour, owned by the caller (not kept in the cache).
    SDL_Texture* plainTexture(int w, int h, uint32_t argb) const;
    size_t bytes() const { return bytes_; }

private:
    void drop(std::unordered_map<std::string, Entry>::iterator it);
    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
    size_t bytes_ = 0;
};

} // namespace qm
