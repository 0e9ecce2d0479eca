#pragma once
#include <string>

namespace qm {

class Engine;

// Draws the engine's current frame offscreen at its screen size and writes it as a PNG.
// Needs no display. False with the reason when the picture cannot be made or written.
bool saveScreenshot(const Engine& engine, const std::string& file, std::string* error);

} // namespace qm
