#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "render/Image.h"

namespace qm {

// A vector shape at its size on screen, in pixels. Polygon points are in image pixels, y down.
struct ShapeSpec {
    std::string shape;  // "rect", "round", "circle", "polygon", "gradient" (top colour to bottom colour2)
    int w = 0, h = 0;
    float corner = 0;   // round: corner radius in pixels
    Color color, color2;
    std::vector<Vec2> points;
};

// Draws the shape with anti-aliased edges; an unknown shape draws as a rectangle.
Image rasterShape(const ShapeSpec& want);
// The one colour every pixel of the shape has (a rectangle, an unknown shape); none when its
// pixels differ. A picture of one colour need not be drawn pixel by pixel.
std::optional<uint32_t> plainColourOf(const ShapeSpec& want);

} // namespace qm
