/*
 * Small value types for positions and colours, with arithmetic that returns new values. Their
 * equality compares floats exactly, so results of different calculations may differ by rounding.
 */
#pragma once
#include <cmath>
#include <optional>
#include <string>

namespace qm {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3&) const = default;
    Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// "#rrggbb" or "#rrggbbaa"; nullopt for anything else.
std::optional<Color> parseColor(const std::string& text);
std::string formatColor(const Color& c);

// Lands exactly on `to` once it is within reach, so repeated steps do not overshoot. From (0,0) to
// (3,4) with step 2 the length is 5, giving (1.2, 1.6). The zero-length test prevents a division
// by zero when maxStep is negative.
inline Vec2 moveTowards(Vec2 from, Vec2 to, float maxStep) {
    Vec2 d = to - from;
    float len = d.length();
    if (len <= maxStep || len == 0.f) return to;
    return from + d * (maxStep / len);
}

} // namespace qm
