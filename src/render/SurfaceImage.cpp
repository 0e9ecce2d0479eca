/*
 * Copies an SDL surface into an Image, or wraps an Image as a surface, both in 32-bit ARGB.
 */
#include "render/SurfaceImage.h"

#include <algorithm>

namespace qm {

Image imageFromSurface(SDL_Surface* s) {
    Image img;
    if (!s) return img;
    SDL_Surface* conv = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (conv) {
        img = Image(conv->w, conv->h);
        SDL_LockSurface(conv);
        for (int y = 0; y < conv->h; ++y) {
            // Rows are stepped by pitch, which can exceed w * 4 when SDL pads them; one copy of
            // the whole block would then shear the picture.
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + ptrdiff_t(y) * conv->pitch);
            std::copy(row, row + conv->w, img.px.begin() + ptrdiff_t(y) * conv->w);
        }
        SDL_UnlockSurface(conv);
        // Without a conversion conv is s itself, which is freed below.
        if (conv != s) SDL_FreeSurface(conv);
    }
    SDL_FreeSurface(s);
    return img;
}

SDL_Surface* surfaceOver(Image& img) {
    return SDL_CreateRGBSurfaceWithFormatFrom(img.px.data(), img.w, img.h, 32, img.w * 4, SDL_PIXELFORMAT_ARGB8888);
}

} // namespace qm
