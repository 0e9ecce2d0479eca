#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/ArtAtlas.h"
#include "render/FontSet.h"
#include "render/LabelCache.h"
#include "render/SceneLayout.h"
#include "render/TextRaster.h"
#include "render/TextureCache.h"

namespace qm {

class Engine;

// Draws an engine's scene onto an SDL renderer: a window's, or the software renderer of an
// offscreen surface (screenshots, tests, benchmarks). The drawing code is the same for both.
class Renderer {
public:
    struct Stats {
        long shapeRasters = 0, glyphRasters = 0, artRasters = 0, labelRasters = 0;  // pictures drawn into textures
        long scaledDraws = 0;  // pictures drawn scaled from another size while a node changes size
        long fullFrames = 0, partialFrames = 0, unchangedFrames = 0;
        int itemsLastFrame = 0;
        long pixelsLastFrame = 0;  // area repainted by the last frame
    };

    // Emoji sprites come from the art atlas in artDir where it has their image, from the emoji
    // font otherwise (and always with an empty artDir: `--art emoji`).
    Renderer(SDL_Renderer* target, const std::string& assetDir, const std::string& artDir = ArtAtlas::buildDir());
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one frame; the caller presents it.
    void draw(const Engine& engine);
    // The target keeps its pixels from one frame to the next (an offscreen surface does, a
    // window's back buffer may not): only the areas that changed are then painted again.
    void setRetained(bool retained) { retained_ = retained; }
    const Stats& stats() const { return stats_; }
    size_t textureCount() const { return cache_.size(); }
    // The texture memory the cache may keep (pictures past it are let go, least recently used first).
    void setTextureBudget(size_t bytes) { cache_.setBudget(bytes); }
    size_t textureBytes() const { return cache_.bytes(); }
    // Pictures of one colour as one stretched pixel: on by default where the target samples
    // textures (a GPU, GL), off on SDL's software renderer, which stretches far slower than it
    // copies. Only for new pictures.
    void setPlainPictures(bool on) { cache_.setPlainPictures(on); }
    unsigned long long textureEvictions() const { return cache_.evictions(); }
    // One picture of the last frame as SDL was asked to draw it, in order; valid until the next
    // draw. Replayed with bare SDL calls it is what any renderer must pay for the frame (benches).
    struct Drawn {
        SDL_Texture* tex = nullptr;
        SDL_Rect src{}, dst{};
        Uint8 alpha = 255;
        bool blend = true, nearest = true;
        const std::vector<SDL_Vertex>* verts = nullptr;  // a shape drawn as geometry; null for a copy
    };
    std::vector<Drawn> lastFrame() const;
    bool hasArt() const { return art_ != nullptr; }
    Color clearColor{0.13f, 0.14f, 0.17f, 1};

private:
    struct Track {  // a node part's last exact picture, to draw from while its size changes
        std::string family, key;
        int w = 0, h = 0;
        uint64_t sizeChanged = 0, seen = 0;
    };
    // One picture placed on the target, everything that decides its pixels.
    struct Placed {
        std::string key;
        TextureCache::Entry* tex = nullptr;
        const Node* node = nullptr;
        int part = 0;
        bool ui = false, geometry = false, opaque = false;
        Uint8 alpha = 255;
        SDL_Rect src{}, dst{}, box{};
        std::vector<SDL_Vertex> verts;
        bool samePixels(const Placed& o) const;
    };
    void useArt(const Engine& engine, DrawItem& item);
    void checkArtSize(const Engine& engine, const DrawItem& item);
    TextureCache::Entry* picture(const DrawItem& item, float& scale, std::string& key);
    TextureCache::Entry* raster(const DrawItem& item, const std::string& key);
    bool place(const DrawItem& item, TextureCache::Entry& tex, float scale, std::string key, Placed& out) const;
    static Drawn drawnOf(const Placed& p);
    void emit(const Placed& p, const SDL_Rect* area);
    std::vector<SDL_Rect> changedAreas(const std::vector<Placed>& now, int w, int h) const;

    SDL_Renderer* target_;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<TextRaster> text_;
    LabelCache labels_;
    TextureCache cache_;
    std::shared_ptr<const ArtAtlas> art_;
    std::map<std::string, std::string> artKeys_;  // sprite id -> atlas key ("" when the atlas lacks it)
    const void* artTable_ = nullptr;              // the sprite table artKeys_ belongs to
    std::map<std::string, bool> artTooSmall_;     // sprites already warned of as drawn past their image
    std::map<std::pair<const Node*, int>, Track> tracks_;
    Stats stats_;
    uint64_t frame_ = 0;
    int rastersLeft_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
    bool retained_ = false;
    std::vector<Placed> last_;   // the previous frame, as it is on the target
    std::vector<std::string> passed_;  // sizes a resizing picture grew through this frame
    int lastSize_[2] = {0, 0};
    Color lastClear_;
    bool haveLast_ = false;
    SDL_Texture* background_ = nullptr;  // the clear colour at the target's size, to clear parts fast
    int backgroundSize_[2] = {0, 0};
    Color backgroundColor_;
};

} // namespace qm
