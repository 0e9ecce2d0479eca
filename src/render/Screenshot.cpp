/*
 * Draws one frame into an offscreen canvas and saves it as a PNG; the canvas comes first because
 * the Renderer is built on what it supplies.
 */
#include "render/Screenshot.h"

#include "engine/Engine.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"

namespace qm {

bool saveScreenshot(const Engine& engine, const std::string& file, std::string* error, const std::string& artDir) {
    auto canvas = OffscreenCanvas::create(engine.screen.width, engine.screen.height, error);
    if (!canvas) return false;
    Renderer renderer(canvas->renderer(), engine.assetDir(), artDir);
    renderer.draw(engine);
    return canvas->savePng(file, error);
}

} // namespace qm
