#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"
#include "render/ShapeRaster.h"
#include "render/TextRaster.h"

namespace qm {

class Engine;

enum class DrawKind { Shape, Glyph, Art, Text };  // Art: an image of the art atlas

// One picture of one node as it lands on the screen: what to draw (the texture's description)
// and where (centre, size, rotation, flips, group alpha, fill, clip), all in window pixels.
struct DrawItem {
    const Node* node = nullptr;
    int part = 0;  // 0: the sprite, 1: the label
    DrawKind kind = DrawKind::Shape;
    ShapeSpec shape;
    std::string emoji;
    std::string art;   // the art atlas key of an emoji sprite (set by the renderer when it has the image)
    Color tint;        // glyphs and art
    float fit = 1;     // glyphs and art: the picture's share of the box
    TextSpec text;
    float cx = 0, cy = 0;  // the node's point on screen
    int w = 0, h = 0;      // sprite size on screen (labels take the size of their drawn text)
    float angle = 0;       // degrees, clockwise on screen
    bool flipX = false, flipY = false;
    float alpha = 1;       // group alpha down the tree
    FillMethod fill = FillMethod::None;
    float amount = 1;
    bool ui = false;       // on the UI overlay rather than in the world
};

// Everything an engine shows this frame, world first (through the camera) then the UI overlay,
// each in the engine's draw order.
std::vector<DrawItem> layoutFrame(const Engine& engine);

// The game area: the letterboxed rectangle of the 720x1280 reference area in the window, x, y, w,
// h in pixels. Everything the game draws is clipped to it; the bars around it stay plain.
void uiViewport(const Engine& engine, int out[4]);

// Cache keys: `textureKey` names the exact picture; `familyKey` the same picture at any size,
// so a node that is growing or shrinking can be drawn scaled from an earlier size.
std::string textureKey(const DrawItem& item);
std::string familyKey(const DrawItem& item);

} // namespace qm
