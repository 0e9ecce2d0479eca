#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

// A picture in memory with SDL's software renderer on it: draws without a display.
class OffscreenCanvas {
public:
    // Null (with the reason) when the surface or renderer cannot be made.
    static std::unique_ptr<OffscreenCanvas> create(int w, int h, std::string* error);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // ARGB of one pixel (after the drawing so far is flushed).
    uint32_t pixel(int x, int y);
    // Writes a PNG beside the target and renames it into place, so a reader never sees half a file.
    bool savePng(const std::string& file, std::string* error);

private:
    OffscreenCanvas() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace qm
