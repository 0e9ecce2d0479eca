/*
 * Turns a ShapeSpec into an ARGB picture of w x h pixels. rasterShape asks plainColourOf first and
 * fills in one go when a single colour will do; otherwise the shape name picks a helper that
 * writes the pixels row by row. Soft edges come from withCoverage, which scales the colour's alpha
 * by the share of the pixel that lies inside.
 */
#include "render/ShapeRaster.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The top byte of rgb is dropped and rebuilt: alpha 0.5 at coverage 0.5 gives 0.25 * 255 = 63.75,
// stored as 64.
uint32_t withCoverage(uint32_t rgb, float alpha, float coverage) {
    int a = int(std::lround(std::clamp(alpha * coverage, 0.f, 1.f) * 255.f));
    return uint32_t(a) << 24 | (rgb & 0xffffff);
}

void roundRect(Image& img, const ShapeSpec& s) {
    float r = std::clamp(s.corner, 0.f, std::min(s.w, s.h) / 2.f);
    uint32_t rgb = packArgb(s.color), full = withCoverage(rgb, s.color.a, 1.f);
    for (int y = 0; y < img.h; ++y) {
        float py = y + 0.5f;
        float cy = py < r ? r : py > img.h - r ? img.h - r : py;
        if (cy == py) {  // between the corners the row is all inside
            std::fill_n(img.px.begin() + ptrdiff_t(y) * img.w, img.w, full);
            continue;
        }
        for (int x = 0; x < img.w; ++x) {
            float px = x + 0.5f;
            float cx = px < r ? r : px > img.w - r ? img.w - r : px;
            // A pixel centre exactly on the corner's arc gets coverage 0.5, which fades to 0 or 1
            // half a pixel either way.
            img.at(x, y) = cx == px ? full : withCoverage(rgb, s.color.a, std::clamp(r - std::hypot(px - cx, py - cy) + 0.5f, 0.f, 1.f));
        }
    }
}

void ellipse(Image& img, const ShapeSpec& s) {
    float rx = s.w / 2.f, ry = s.h / 2.f;
    uint32_t rgb = packArgb(s.color);
    for (int y = 0; y < img.h; ++y) {
        float dy = (y + 0.5f - ry) / ry;
        for (int x = 0; x < img.w; ++x) {
            float dx = (x + 0.5f - rx) / rx;
            // Distance to the edge in pixels, close enough for an edge one pixel wide.
            float d = (std::sqrt(dx * dx + dy * dy) - 1.f) * std::min(rx, ry);
            // In a 10x10 circle, pixel (0, 4) has dx -0.9 and dy -0.1, so d is about -0.47 and
            // coverage 0.97.
            img.at(x, y) = withCoverage(rgb, s.color.a, std::clamp(0.5f - d, 0.f, 1.f));
        }
    }
}

void gradient(Image& img, const ShapeSpec& s) {
    for (int y = 0; y < img.h; ++y) {
        // Dividing by h - 1 lets the last row reach color2; with 5 rows, row 1 has t = 0.25. A
        // single row takes the top colour, avoiding 0 / 0.
        float t = img.h > 1 ? float(y) / float(img.h - 1) : 0.f;
        auto mix = [t](float a, float b) { return a + (b - a) * t; };
        uint32_t p = packArgb(mix(s.color.r, s.color2.r), mix(s.color.g, s.color2.g), mix(s.color.b, s.color2.b),
                              mix(s.color.a, s.color2.a));
        std::fill(img.px.begin() + ptrdiff_t(y) * img.w, img.px.begin() + ptrdiff_t(y + 1) * img.w, p);
    }
}

// Even-odd scanline fill with four sub-rows per pixel row and exact horizontal coverage.
void polygon(Image& img, const ShapeSpec& s) {
    const auto& pts = s.points;
    if (pts.size() < 3) return;
    constexpr int kSub = 4;
    std::vector<float> cover(size_t(img.w) + 1);
    std::vector<float> xs;
    uint32_t rgb = packArgb(s.color);
    for (int y = 0; y < img.h; ++y) {
        std::fill(cover.begin(), cover.end(), 0.f);
        for (int sub = 0; sub < kSub; ++sub) {
            float sy = y + (sub + 0.5f) / kSub;
            xs.clear();
            for (size_t i = 0; i < pts.size(); ++i) {
                Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
                // Treating an end on the scanline as above it keeps the number of crossings even,
                // so they pair up, and skips level edges, which would divide by zero below.
                if ((a.y <= sy) == (b.y <= sy)) continue;
                xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                float x0 = std::clamp(xs[i], 0.f, float(img.w)), x1 = std::clamp(xs[i + 1], 0.f, float(img.w));
                for (int x = int(x0); x < img.w && float(x) < x1; ++x) {
                    // Crossings at 2.3 and 4.5 give pixel 2 a share of 0.7, pixel 3 a full 1 and
                    // pixel 4 0.5, before the division by kSub.
                    float part = std::min(x1, x + 1.f) - std::max(x0, float(x));
                    cover[size_t(x)] += part / kSub;
                }
            }
        }
        for (int x = 0; x < img.w; ++x) img.at(x, y) = withCoverage(rgb, s.color.a, std::min(1.f, cover[size_t(x)]));
    }
}

} // namespace

std::optional<uint32_t> plainColourOf(const ShapeSpec& s) {
    // These names must match the branches in rasterShape: a shape missing here is taken as plain
    // and never reaches its own branch.
    if (s.shape == "round" || s.shape == "circle" || s.shape == "gradient" || s.shape == "polygon") return std::nullopt;
    return withCoverage(packArgb(s.color), s.color.a, 1.f);
}

Image rasterShape(const ShapeSpec& s) {
    Image img(s.w, s.h);
    if (img.empty()) return img;
    if (auto plain = plainColourOf(s)) std::fill(img.px.begin(), img.px.end(), *plain);
    else if (s.shape == "round") roundRect(img, s);
    else if (s.shape == "circle") ellipse(img, s);
    else if (s.shape == "gradient") gradient(img, s);
    else polygon(img, s);
    return img;
}

} // namespace qm
