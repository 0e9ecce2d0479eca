#pragma once
#include <string>

#include "render/ArtAtlas.h"

namespace qm {

class Engine;

// Draws the engine's current frame offscreen at its screen size and writes it as a PNG.
// Needs no display. False with the reason when the picture cannot be made or written.
// Sprites come from the art atlas in artDir, or all from the emoji font when it is empty.
bool saveScreenshot(const Engine& engine, const std::string& file, std::string* error,
                    const std::string& artDir = ArtAtlas::buildDir());

} // namespace qm
