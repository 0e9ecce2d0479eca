#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"
#include "render/FontSet.h"
#include "render/Image.h"

namespace qm {

// Next code point of UTF-8 text at i (advanced past it); U+FFFD for a broken sequence.
uint32_t nextCodepoint(const std::string& s, size_t& i);

// A label at its size on screen, in pixels.
struct TextSpec {
    std::string text;
    int px = 32;
    Color color{0, 0, 0, 1};
    Color outline{0, 0, 0, 0};
    int outlinePx = 0;
    Color effect{0, 0, 0, 0};  // drop shadow
    int effectDx = 0, effectDy = 0;
    Align align = Align::Center;
    bool bold = false;
    int wrapPx = 0;  // 0: lines break only at '\n'
    // Where the lines break is measured at the label's size and wrap width in reference units
    // (the 720x1280 game area), so a label wraps into the same lines in any window; 0: at px.
    int refPx = 0, refWrap = 0;
};

// A drawn label: the picture, and where the text's own box lies in it (outline and shadow
// spill around that box; alignment places the box, not the spill).
struct TextImage {
    Image img;
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    int refW = 0;  // the box's width measured at the reference size; 0: the label has none
};

// Draws labels (DejaVu Sans, with emoji inside the text drawn from the emoji face) and emoji
// pictures for sprites.
class TextRaster {
public:
    explicit TextRaster(FontSet& fonts) : fonts_(fonts) {}

    TextImage label(const TextSpec& want);
    // The lines a label is drawn in.
    std::vector<std::string> lines(const TextSpec& want);
    // The emoji fitted inside w x h (aspect kept, centred) and tinted; empty when it cannot be drawn.
    Image glyph(const std::string& emoji, int w, int h, const Color& tint);

private:
    struct Run {
        std::string text;
        bool emoji = false;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    const Image& master(const std::string& emoji);
    std::vector<Run> splitRuns(const std::string& line, TTF_Font* font) const;
    int runWidth(const Run& r, TTF_Font* font, int emojiPx);
    int lineWidth(const std::vector<Run>& runs, TTF_Font* font, int emojiPx);
    std::vector<std::string> breakLines(const TextSpec& want);
    std::vector<Line> layout(const TextSpec& want, int emojiPx, int* refW);

    FontSet& fonts_;
    std::map<std::string, Image> masters_;
};

} // namespace qm
