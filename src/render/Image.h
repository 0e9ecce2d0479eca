#pragma once
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace qm {

// A CPU-side picture: ARGB8888 pixels with straight (not premultiplied) alpha, rows top down.
// Shapes, glyphs and labels are drawn into these once and then uploaded as textures.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;

    Image() = default;
    Image(int width, int height, uint32_t fill = 0);
    bool empty() const { return w <= 0 || h <= 0; }
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    uint32_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool opaque() const;  // every pixel has alpha 255
};

uint32_t packArgb(const Color& c);
uint32_t packArgb(float r, float g, float b, float a);
inline int alphaOf(uint32_t p) { return int(p >> 24); }

// Draws src over dst with its top-left at (x, y), clipped to dst.
void blendOver(Image& dst, const Image& src, int x, int y);
// Area-averaged resize (premultiplied while averaging, so edges do not darken).
Image resize(const Image& src, int w, int h);
// The picture fitted inside w x h (aspect kept, centred) and tinted; empty for an empty picture.
Image fitInside(const Image& src, int w, int h, const Color& tint);
// Multiplies every pixel by a colour (tint); white leaves the picture as it is.
void tint(Image& img, const Color& c);
// The same silhouette in one colour: alpha kept (times the colour's alpha), colour replaced.
Image silhouette(const Image& src, const Color& c);

} // namespace qm
