/*
 * Converts colours between hex text and float channels in 0..1, rejecting malformed text as a
 * whole.
 */
#include "engine/Math.h"

#include <cstdio>

namespace qm {

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> parseColor(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    float parts[4] = {1, 1, 1, 1};
    for (size_t i = 1, p = 0; i < text.size(); i += 2, ++p) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // In "#ff8000" the pair "80" gives 8 * 16 + 0 = 128, so green is 128 / 255, about 0.502;
        // without a fourth pair alpha stays 1.
        parts[p] = float(hi * 16 + lo) / 255.f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string formatColor(const Color& c) {
    // Clamping first keeps a channel to two digits: 1.2 becomes ff, and 0.5 rounds from 127.5 to
    // 128, hex 80.
    auto byte = [](float v) { return int(std::lround(std::fmin(1.f, std::fmax(0.f, v)) * 255.f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

} // namespace qm
