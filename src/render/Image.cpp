/*
 * Works on ARGB pixels in main memory: it packs float colours, blends one picture over another,
 * scales, tints and flattens to one colour. Pixels go in and out with straight alpha; the scaling
 * code weights colour by alpha inside its sums and divides that weight out again at the end.
 * Scaling takes one of two paths, an area average when neither side grows and bilinear sampling
 * when either does. Fitting a picture into a box chains scaling, blending and tinting. Nothing is
 * shared between calls.
 */
#include "render/Image.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// Clamping first makes out-of-range colours saturate; otherwise they would spill into the
// neighbouring channel once shifted. 0.5 gives 127.5, which rounds to 128.
int toByte(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
} // namespace

// Negative sizes become 0. The pixel count is taken from the clamped members, which works because
// w and h are declared before px.
Image::Image(int width, int height, uint32_t fill)
    : w(std::max(0, width)), h(std::max(0, height)), px(size_t(w) * size_t(h), fill) {}

// An empty picture counts as opaque, since no pixel contradicts it.
bool Image::opaque() const {
    return std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 255; });
}

uint32_t packArgb(float r, float g, float b, float a) {
    return uint32_t(toByte(a)) << 24 | uint32_t(toByte(r)) << 16 | uint32_t(toByte(g)) << 8 | uint32_t(toByte(b));
}

uint32_t packArgb(const Color& c) { return packArgb(c.r, c.g, c.b, c.a); }

// The loops run over the overlap alone, so ox and oy may be negative or past the edge; with no
// overlap nothing is drawn.
void blendOver(Image& dst, const Image& src, int ox, int oy) {
    int x0 = std::max(0, ox), y0 = std::max(0, oy);
    int x1 = std::min(dst.w, ox + src.w), y1 = std::min(dst.h, oy + src.h);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t s = src.at(x - ox, y - oy);
            int sa = int(s >> 24);
            if (sa == 0) continue;
            uint32_t& d = dst.at(x, y);
            if (sa == 255) {
                d = s;
                continue;
            }
            // Example: alpha 128 and channel 200 over an opaque 100 gives oa = 128 + 127 = 255 and
            // a channel of (25600 + 12700) / 255 = 150.
            int da = int(d >> 24);
            // Straight-alpha "over": out = s*sa + d*da*(1-sa), divided by the new alpha.
            int oa = sa + da * (255 - sa) / 255;
            if (oa == 0) {
                d = 0;
                continue;
            }
            auto ch = [&](int shift) {
                int sc = int(s >> shift & 255), dc = int(d >> shift & 255);
                return uint32_t((sc * sa + dc * da * (255 - sa) / 255) / oa);
            };
            d = uint32_t(oa) << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
        }
    }
}

namespace {
// Bilinear on premultiplied values, for pictures drawn larger than their source.
Image enlarge(const Image& src, int w, int h) {
    Image out(w, h);
    // Clamped coordinates repeat the border pixels, so neighbours that fall outside the source
    // need no special case. acc[0] sums alpha, the rest colour times alpha.
    auto sample = [&](int x, int y, double* acc, double wgt) {
        uint32_t p = src.at(std::clamp(x, 0, src.w - 1), std::clamp(y, 0, src.h - 1));
        double a = double(p >> 24) / 255.0;
        acc[0] += a * wgt;
        acc[1] += double(p >> 16 & 255) * a * wgt;
        acc[2] += double(p >> 8 & 255) * a * wgt;
        acc[3] += double(p & 255) * a * wgt;
    };
    for (int y = 0; y < h; ++y) {
        // The half-pixel shifts line up pixel centres. Two rows enlarged to four put row 0 at
        // -0.25, and floor then gives y0 = -1 and ty = 0.75; a plain cast would give 0 and a
        // negative weight.
        double sy = (y + 0.5) * src.h / h - 0.5;
        int y0 = int(std::floor(sy));
        double ty = sy - y0;
        for (int x = 0; x < w; ++x) {
            double sx = (x + 0.5) * src.w / w - 0.5;
            int x0 = int(std::floor(sx));
            double tx = sx - x0;
            double acc[4] = {0, 0, 0, 0};
            sample(x0, y0, acc, (1 - tx) * (1 - ty));
            sample(x0 + 1, y0, acc, tx * (1 - ty));
            sample(x0, y0 + 1, acc, (1 - tx) * ty);
            sample(x0 + 1, y0 + 1, acc, tx * ty);
            // With no alpha there is nothing to divide by; the pixel stays clear as constructed.
            if (acc[0] <= 0) continue;
            out.at(x, y) = uint32_t(std::lround(acc[0] * 255)) << 24 |
                           uint32_t(std::lround(std::min(255.0, acc[1] / acc[0]))) << 16 |
                           uint32_t(std::lround(std::min(255.0, acc[2] / acc[0]))) << 8 |
                           uint32_t(std::lround(std::min(255.0, acc[3] / acc[0])));
        }
    }
    return out;
}

// The source pixels a destination pixel covers along one axis, each with the share it covers.
struct Span {
    // weights[k] belongs to source pixel first + k.
    int first = 0;
    std::vector<double> weights;
};
// Shrinking 5 to 2 gives f = 2.5: the first span starts at 0 with weights 1, 1, 0.5, the second at
// 2 with 0.5, 1, 1. dst must be above 0.
std::vector<Span> spans(int src, int dst) {
    std::vector<Span> out(static_cast<size_t>(dst));
    double f = double(src) / dst;
    for (int i = 0; i < dst; ++i) {
        double s0 = i * f, s1 = (i + 1) * f;
        out[size_t(i)].first = int(s0);
        // The test against src stops a rounding excess in s1 from adding a pixel past the end.
        for (int s = int(s0); s < int(std::ceil(s1)) && s < src; ++s)
            out[size_t(i)].weights.push_back(std::min(s1, s + 1.0) - std::max(s0, double(s)));
    }
    return out;
}
} // namespace

// An area average with alpha-weighted colour, in two passes (rows, then columns): each source
// pixel is read once, however much smaller the result.
Image resize(const Image& src, int w, int h) {
    Image out(w, h);
    // An empty source yields a clear picture of the requested size. Returning here also keeps zero
    // sizes out of the divisions below.
    if (src.empty() || out.empty()) return out;
    // One growing side is enough to send both axes through the bilinear path.
    if (w > src.w || h > src.h) return enlarge(src, w, h);
    const std::vector<Span> xs = spans(src.w, w), ys = spans(src.h, h);
    // Per source row and destination column: alpha, the three alpha-weighted channels.
    std::vector<double> rows(size_t(src.h) * size_t(w) * 4);
    // First pass: shrinks each source row to w columns and keeps doubles, so nothing is rounded
    // before the second pass.
    for (int sy = 0; sy < src.h; ++sy) {
        const uint32_t* line = src.px.data() + ptrdiff_t(sy) * src.w;
        double* acc = rows.data() + ptrdiff_t(sy) * w * 4;
        for (int x = 0; x < w; ++x, acc += 4) {
            const Span& span = xs[size_t(x)];
            for (size_t k = 0; k < span.weights.size(); ++k) {
                uint32_t p = line[span.first + int(k)];
                if ((p >> 24) == 0) continue;  // clear pixels add nothing
                double pa = double(p >> 24) / 255.0 * span.weights[k];
                acc[0] += pa;
                acc[1] += double(p >> 16 & 255) * pa;
                acc[2] += double(p >> 8 & 255) * pa;
                acc[3] += double(p & 255) * pa;
            }
        }
    }
    // Clear pixels count towards the area though they add no colour. An opaque red and a clear
    // pixel averaged into one give alpha 1 / 2, stored as 128, while red stays 255 / 1.
    std::vector<double> colArea(size_t(w), 0.0);
    for (int x = 0; x < w; ++x)
        for (double wx : xs[size_t(x)].weights) colArea[size_t(x)] += wx;
    for (int y = 0; y < h; ++y) {
        const Span& span = ys[size_t(y)];
        double rowArea = 0;
        for (double wy : span.weights) rowArea += wy;
        for (int x = 0; x < w; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const double* acc = rows.data() + (ptrdiff_t(span.first + int(k)) * w + x) * 4;
                double wy = span.weights[k];
                a += acc[0] * wy;
                r += acc[1] * wy;
                g += acc[2] * wy;
                b += acc[3] * wy;
            }
            double area = colArea[size_t(x)] * rowArea;
            // A fully clear result keeps its zero pixel and avoids dividing by a = 0.
            if (area <= 0 || a <= 0) continue;
            double alpha = a / area;
            out.at(x, y) = uint32_t(std::lround(alpha * 255)) << 24 | uint32_t(std::lround(std::min(255.0, r / a))) << 16 |
                           uint32_t(std::lround(std::min(255.0, g / a))) << 8 | uint32_t(std::lround(std::min(255.0, b / a)));
        }
    }
    return out;
}

Image fitInside(const Image& m, int w, int h, const Color& tintColor) {
    if (m.empty() || w <= 0 || h <= 0) return {};
    // The smaller ratio makes both sides fit: 200x100 into 50x50 gives k = 0.25, a 50x25 picture,
    // placed 12 rows down.
    float k = std::min(float(w) / float(m.w), float(h) / float(m.h));
    // At least one pixel is kept, so a very thin picture does not vanish when its short side
    // rounds to 0.
    int gw = std::max(1, int(std::lround(m.w * k))), gh = std::max(1, int(std::lround(m.h * k)));
    Image out(w, h);
    blendOver(out, gw == m.w && gh == m.h ? m : resize(m, gw, gh), (w - gw) / 2, (h - gh) / 2);
    tint(out, tintColor);
    return out;
}

// Works in place and scales alpha too. Division truncates: 200 tinted by 0.5 becomes 200 * 128 /
// 255 = 100.
void tint(Image& img, const Color& c) {
    if (c == Color{}) return;
    int tr = toByte(c.r), tg = toByte(c.g), tb = toByte(c.b), ta = toByte(c.a);
    for (auto& p : img.px) {
        uint32_t a = (p >> 24) * uint32_t(ta) / 255, r = (p >> 16 & 255) * uint32_t(tr) / 255;
        uint32_t g = (p >> 8 & 255) * uint32_t(tg) / 255, b = (p & 255) * uint32_t(tb) / 255;
        p = a << 24 | r << 16 | g << 8 | b;
    }
}

// rgb is packed with alpha 0 so that each pixel's own scaled alpha can be OR-ed in. Alpha 128 with
// a colour alpha of 0.5 gives 64.
Image silhouette(const Image& src, const Color& c) {
    Image out(src.w, src.h);
    uint32_t rgb = packArgb(c.r, c.g, c.b, 0);
    int ca = toByte(c.a);
    for (size_t i = 0; i < src.px.size(); ++i) out.px[i] = uint32_t(int(src.px[i] >> 24) * ca / 255) << 24 | rgb;
    return out;
}

} // namespace qm
