/*
 * Draws labels and emoji pictures into Images with SDL_ttf. A label goes through breakLines, which
 * settles the line texts, then layout, which cuts each line into text and emoji runs and measures
 * them; label then blends the runs into an outline picture and a fill picture and adds the shadow.
 * Emoji come from master, which keeps one picture per string for later calls. The text face is
 * shared between sizes, so the last fonts_.text call decides the size that measuring and drawing
 * use.
 */
#include "render/TextRaster.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "render/SurfaceImage.h"

namespace qm {

namespace {

// Code points that belong to the emoji before them: joiners, presentation selectors, skin
// tones, keycaps, tag sequences.
bool extendsEmoji(uint32_t cp) {
    return cp == 0x200D || cp == 0xFE0F || cp == 0xFE0E || (cp >= 0x1F3FB && cp <= 0x1F3FF) || cp == 0x20E3 ||
           (cp >= 0xE0020 && cp <= 0xE007F);
}

SDL_Color opaque(const Color& c) {
    auto b = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return SDL_Color{b(c.r), b(c.g), b(c.b), 255};
}

} // namespace

// Next code point of UTF-8 text at i (advanced past it); U+FFFD for a broken sequence.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    // The lead byte's high bits give the count of bytes to follow; a stray continuation byte gives
    // -1. For C3 A9, 0xC3 >> 5 is 6, so one byte follows and the result is 0x03 << 6 | 0x29 =
    // 0xE9.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is read again as the start of the next code
        // point.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) >> 6) != 2) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3f);
    }
    return cp;
}

const Image& TextRaster::master(const std::string& emoji) {
    auto it = masters_.find(emoji);
    if (it != masters_.end()) return it->second;
    Image img;
    TTF_Font* f = fonts_.emoji();
    if (f) {
        size_t i = 0;
        uint32_t first = emoji.empty() ? 0 : nextCodepoint(emoji, i);
        if (first && TTF_GlyphIsProvided32(f, first)) img = imageFromSurface(TTF_RenderUTF8_Blended(f, emoji.c_str(), SDL_Color{255, 255, 255, 255}));
        else warnOnce("no emoji picture for \"" + emoji + "\"");
    }
    // A failed picture is stored too, as an empty Image, so it is not tried again. References into
    // a std::map stay valid as it grows.
    return masters_.emplace(emoji, std::move(img)).first->second;
}

Image TextRaster::glyph(const std::string& emoji, int w, int h, const Color& tintColor) {
    return fitInside(master(emoji), w, h, tintColor);
}

std::vector<TextRaster::Run> TextRaster::splitRuns(const std::string& line, TTF_Font* font) const {
    std::vector<Run> runs;
    TTF_Font* emoji = fonts_.emoji();
    size_t i = 0;
    auto add = [&](bool isEmoji, const std::string& piece) {
        // Neighbouring emoji join one run and so reach master as one string, which keeps a flag's
        // two regional indicators together.
        if (runs.empty() || runs.back().emoji != isEmoji) runs.push_back({"", isEmoji});
        runs.back().text += piece;
    };
    while (i < line.size()) {
        size_t start = i;
        uint32_t cp = nextCodepoint(line, i);
        size_t peek = i;
        uint32_t next = i < line.size() ? nextCodepoint(line, peek) : 0;
        // A character both fonts have stays text unless U+FE0F follows and asks for the emoji
        // form.
        bool isEmoji = emoji && TTF_GlyphIsProvided32(emoji, cp) && (next == 0xFE0F || !TTF_GlyphIsProvided32(font, cp));
        if (!isEmoji) {
            add(false, line.substr(start, i - start));
            continue;
        }
        // Take the whole sequence (ZWJ families, flags, keycaps) as one picture.
        while (i < line.size()) {
            size_t j = i;
            uint32_t c = nextCodepoint(line, j);
            if (!extendsEmoji(c)) break;
            i = j;
            // A joiner ties in whatever comes next, so that code point is taken unchecked; the
            // loop then goes on to its modifiers.
            if (c == 0x200D && i < line.size()) nextCodepoint(line, i);
        }
        add(true, line.substr(start, i - start));
    }
    return runs;
}

int TextRaster::runWidth(const Run& r, TTF_Font* font, int emojiPx) {
    if (r.emoji) {
        const Image& m = master(r.text);
        // Width follows from the height emojiPx: a 136x128 picture at 32 is 34 wide. One that
        // could not be drawn takes no room, and the test also avoids dividing by zero.
        return m.empty() ? 0 : int(std::lround(float(m.w) * float(emojiPx) / float(m.h)));
    }
    int w = 0, h = 0;
    TTF_SizeUTF8(font, r.text.c_str(), &w, &h);
    return w;
}

int TextRaster::lineWidth(const std::vector<Run>& runs, TTF_Font* font, int emojiPx) {
    int w = 0;
    for (auto& r : runs) w += runWidth(r, font, emojiPx);
    return w;
}

// The text of each line. Breaks are measured with the font at the reference size when the label
// has one: pixel sizes round and hint differently, so measuring at the window's size would move a
// word between lines as the window changes.
std::vector<std::string> TextRaster::breakLines(const TextSpec& want) {
    std::vector<std::string> lines;
    const bool atRef = want.refPx > 0 && want.refWrap > 0;
    const int wrap = atRef ? want.refWrap : want.wrapPx;
    const int measurePx = atRef ? want.refPx : want.px;
    TTF_Font* font = wrap > 0 ? fonts_.text(measurePx, want.bold) : nullptr;
    size_t start = 0;
    // The <= lets a text that ends in '\n' yield one more, empty line.
    while (start <= want.text.size()) {
        size_t nl = want.text.find('\n', start);
        std::string para = want.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!font) {
            lines.push_back(para);
        } else {
            // Greedy word wrap; a word wider than the box stays whole on its own line.
            std::string current;
            size_t p = 0;
            while (p <= para.size()) {
                size_t sp = para.find(' ', p);
                std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
                std::string candidate = current.empty() ? word : current + " " + word;
                // The whole candidate is measured again, so its spaces count. With a wrap of 100,
                // a line of 80 that would grow to 112 is pushed and the word starts the next one.
                if (current.empty() || lineWidth(splitRuns(candidate, font), font, measurePx) <= wrap) {
                    current = candidate;
                } else {
                    lines.push_back(current);
                    current = word;
                }
                if (sp == std::string::npos) break;
                p = sp + 1;
            }
            lines.push_back(current);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::vector<std::string> TextRaster::lines(const TextSpec& want) {
    if (want.px < 1 || want.text.empty() || !fonts_.hasText()) return {};
    return breakLines(want);
}

std::vector<TextRaster::Line> TextRaster::layout(const TextSpec& want, int emojiPx, int* refW) {
    std::vector<std::string> texts = breakLines(want);
    *refW = 0;
    if (want.refPx > 0 && want.refWrap > 0) {
        TTF_Font* ref = fonts_.text(want.refPx, want.bold);
        for (const std::string& text : texts) *refW = std::max(*refW, lineWidth(splitRuns(text, ref), ref, want.refPx));
    }
    TTF_Font* font = fonts_.text(want.px, want.bold);  // measuring left the face at another size
    std::vector<Line> lines;
    for (const std::string& text : texts) {
        Line l{splitRuns(text, font), 0};
        l.width = lineWidth(l.runs, font, emojiPx);
        lines.push_back(std::move(l));
    }
    return lines;
}

TextImage TextRaster::label(const TextSpec& want) {
    TextImage out;
    if (want.px < 1 || want.text.empty()) return out;
    TTF_Font* font = fonts_.text(want.px, want.bold);
    if (!font) {
        warnOnce("labels are not drawn: the text font is missing");
        return out;
    }
    int emojiPx = want.px;
    int lineH = std::max(TTF_FontLineSkip(font), 1);
    int refW = 0;
    auto lines = layout(want, emojiPx, &refW);
    int boxW = 0;
    for (auto& l : lines) boxW = std::max(boxW, l.width);
    int boxH = lineH * int(lines.size());
    // A text of nothing but line breaks has lines but no width, and gives an empty picture.
    if (boxW <= 0) return out;

    int o = want.outline.a > 0 ? std::max(0, want.outlinePx) : 0;
    // Both pictures include the outline's margin, so they share one origin and can be laid over
    // each other at 0, 0.
    Image fill(boxW + 2 * o, boxH + 2 * o), edge(fill.w, fill.h);
    auto lineX = [&](const Line& l) {
        return want.align == Align::Left ? 0 : want.align == Align::Right ? boxW - l.width : (boxW - l.width) / 2;
    };
    for (int pass = o > 0 ? 0 : 1; pass < 2; ++pass) {
        bool outlinePass = pass == 0;
        if (outlinePass) TTF_SetFontOutline(font, o);
        for (size_t li = 0; li < lines.size(); ++li) {
            int x = o + lineX(lines[li]), y = o + int(li) * lineH;
            for (auto& r : lines[li].runs) {
                int w = runWidth(r, font, emojiPx);
                if (r.emoji) {
                    if (!outlinePass && w > 0) blendOver(fill, resize(master(r.text), w, emojiPx), x, y + (lineH - emojiPx) / 2);
                } else if (!r.text.empty()) {
                    Image run = imageFromSurface(TTF_RenderUTF8_Blended(font, r.text.c_str(), opaque(outlinePass ? want.outline : want.color)));
                    // A picture rendered with an outline reaches o pixels further on each side,
                    // hence the shift back.
                    if (outlinePass) blendOver(edge, run, x - o, y - o);
                    else blendOver(fill, run, x, y);
                }
                x += w;
            }
        }
        // The outline is a setting of the font itself; left on, it would carry over into the fill
        // pass.
        if (outlinePass) TTF_SetFontOutline(font, 0);
    }
    // Runs were rendered fully opaque; the label's alpha goes on once here, for text and emoji
    // alike.
    tint(fill, Color{1, 1, 1, want.color.a});
    if (o > 0) {
        tint(edge, Color{1, 1, 1, want.outline.a});
        blendOver(edge, fill, 0, 0);
        fill = std::move(edge);
    }

    int dx = want.effect.a > 0 ? want.effectDx : 0, dy = want.effect.a > 0 ? want.effectDy : 0;
    if (dx == 0 && dy == 0) {
        out.img = std::move(fill);
    } else {
        out.img = Image(fill.w + std::abs(dx), fill.h + std::abs(dy));
        // A shadow to the left or up moves the text instead: dx = -3 puts the text at x 3 and the
        // shadow at 0, while dx = 4 gives 0 and 4.
        int fx = std::max(0, -dx), fy = std::max(0, -dy);
        blendOver(out.img, silhouette(fill, want.effect), fx + dx, fy + dy);
        blendOver(out.img, fill, fx, fy);
        out.boxX = fx;
        out.boxY = fy;
    }
    out.boxX += o;
    out.boxY += o;
    out.boxW = boxW;
    out.boxH = boxH;
    out.refW = refW;
    return out;
}

} // namespace qm
