#include "render/OffscreenCanvas.h"

#include <SDL2/SDL_image.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qm {

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(int w, int h, std::string* error) {
    std::unique_ptr<OffscreenCanvas> c(new OffscreenCanvas());
    c->surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (c->surface_) c->renderer_ = SDL_CreateSoftwareRenderer(c->surface_);
    if (!c->renderer_) {
        if (error) *error = std::string("offscreen canvas: ") + SDL_GetError();
        return nullptr;
    }
    return c;
}

OffscreenCanvas::~OffscreenCanvas() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

uint32_t OffscreenCanvas::pixel(int x, int y) {
    SDL_RenderFlush(renderer_);
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    auto* row = static_cast<const uint8_t*>(surface_->pixels) + ptrdiff_t(y) * surface_->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
}

bool OffscreenCanvas::savePng(const std::string& file, std::string* error) {
    SDL_RenderFlush(renderer_);
    // A name of its own: two programs saving the same picture at once (two reports writing one chart)
    // would otherwise write one temporary file and the second rename would find it gone.
    std::string tmp = file + ".tmp-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) {
        if (error) *error = "cannot write " + file + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd, 0644);  // a picture to share, not mkstemp's private file
    close(fd);
    if (IMG_SavePNG(surface_, tmp.c_str()) != 0) {
        if (error) *error = "cannot write " + file + ": " + IMG_GetError();
        std::remove(tmp.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        if (error) *error = "cannot write " + file + ": " + ec.message();
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace qm
