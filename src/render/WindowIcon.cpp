/*
 * Renders one prefab off screen in an engine made just for this call, then copies the middle
 * square of the result into a new SDL surface. Each step that can fail returns null before the
 * next begins, and the surface is made last, so no failure path has one to free.
 */
#include "render/WindowIcon.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "render/OffscreenCanvas.h"
#include "render/Renderer.h"

namespace qm {

SDL_Surface* drawWindowIcon(const std::string& assetDir, const std::string& artDir, int size, std::string* error) {
    Engine engine(assetDir);
    if (!engine.loadAssets(error)) return nullptr;
    if (!engine.instantiatePrefab("windowIcon")) {
        if (error) *error = "no windowIcon prefab in " + assetDir;
        return nullptr;
    }
    // The renderer draws a portrait game area; the icon is the square at its middle, a
    // reference width across.
    int h = int(float(size) * kRefHeight / kRefWidth + 0.5f);
    engine.screen = Screen{size, h};
    auto canvas = OffscreenCanvas::create(size, h, error);
    if (!canvas) return nullptr;
    Renderer renderer(canvas->renderer(), assetDir, artDir);
    renderer.clearColor = {0, 0, 0, 0};
    renderer.draw(engine);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        if (error) *error = std::string("window icon: ") + SDL_GetError();
        return nullptr;
    }
    // Equal bands above and below the square are left out: with size 64 and h 114, top is 25 and
    // rows 25 to 88 are copied.
    int top = (h - size) / 2;
    for (int y = 0; y < size; ++y) {
        // Rows are stepped by pitch, which is in bytes, because SDL may pad a row beyond its
        // pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + ptrdiff_t(y) * icon->pitch);
        for (int x = 0; x < size; ++x) row[x] = canvas->pixel(x, top + y);
    }
    return icon;
}

} // namespace qm
