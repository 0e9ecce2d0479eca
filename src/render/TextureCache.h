#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

#include "render/Image.h"

namespace qm {

// Textures of drawn shapes, glyphs and labels by what they show, so a picture is drawn once and
// reused while it stays the same. Pictures unused for a while are let go, and past a byte budget
// the least recently used go first; a picture let go is drawn again, the same, when next needed.
class TextureCache {
public:
    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool opaque = false;
        // Every pixel the same: the texture is that one pixel, stretched (w x h stay the
        // picture's size). A full-screen dim or floor then holds 4 bytes, not megabytes.
        bool solid = false;
        int boxX = 0, boxY = 0, boxW = 0, boxH = 0;  // labels: the text's box inside the picture
        int px = 0;                                   // labels: the pixel size it was drawn at
        int refW = 0;                                 // labels: the box's width at the reference size
        uint64_t lastUsed = 0;
        std::list<std::string>::iterator recent;  // its place in the use order
    };

    explicit TextureCache(SDL_Renderer* renderer, size_t budgetBytes) : renderer_(renderer), budget_(budgetBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    Entry* find(const std::string& key, uint64_t frame);
    // Uploads a picture; null (logged) when the renderer refuses it. An empty picture is kept
    // as an entry without a texture, so that it is not drawn again every frame. Over the budget,
    // the least recently used pictures are let go, never one used in this frame (its entry may
    // still be drawn from): a frame that needs more than the budget holds it until the next.
    Entry* add(const std::string& key, const Image& img, uint64_t frame);
    // A w x h picture of one colour: one stretched pixel when plain pictures are on, else its
    // pixels (also what add() does with a picture whose pixels are all the same).
    Entry* addPlain(const std::string& key, int w, int h, uint32_t argb, uint64_t frame);
    void setPlainPictures(bool on) { plain_ = on; }
    // Lets go of one picture now, unless the frame being drawn (`keep`) holds it.
    void release(const std::string& key, const std::function<bool(const Entry*)>& keep);
    // Lets go of pictures not used since `olderThan`.
    void trim(uint64_t olderThan);
    void setBudget(size_t bytes) { budget_ = bytes; }
    size_t budget() const { return budget_; }
    size_t size() const { return entries_.size(); }
    unsigned long long evictions() const { return evictions_; }  // let go for the budget
    // A texture of one colour, owned by the caller (not kept in the cache).
    SDL_Texture* plainTexture(int w, int h, uint32_t argb) const;
    size_t bytes() const { return bytes_; }

private:
    static size_t textureBytes(const Entry& e);
    Entry* keep(const std::string& key, Entry e, uint64_t frame);
    void drop(std::unordered_map<std::string, Entry>::iterator it);
    void fitBudget(uint64_t frame);
    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> recent_;  // keys, the most recently used first
    size_t bytes_ = 0, budget_;
    unsigned long long evictions_ = 0;
    bool plain_ = true;
};

} // namespace qm
