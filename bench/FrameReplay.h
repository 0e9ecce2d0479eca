#pragma once
// The floor a frame is measured against: the pictures the renderer drew in its last frame,
// replayed with bare SDL calls (a clear, then one copy or geometry call each, nothing else):
// what any renderer must pay for that picture on the same target.
#include <SDL.h>

#include <vector>

#include "render/Renderer.h"

inline void replayFrame(SDL_Renderer* r, const std::vector<qm::Renderer::Drawn>& frame) {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 33, 36, 43, 255);
    SDL_RenderClear(r);
    std::vector<int> idx;
    for (const auto& d : frame) {
        SDL_SetTextureAlphaMod(d.tex, d.alpha);
        SDL_SetTextureBlendMode(d.tex, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(d.tex, d.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        if (d.verts) {
            idx.clear();
            for (size_t i = 1; i + 1 < d.verts->size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
            SDL_RenderGeometry(r, d.tex, d.verts->data(), int(d.verts->size()), idx.data(), int(idx.size()));
        } else {
            SDL_RenderCopy(r, d.tex, &d.src, &d.dst);
        }
    }
}
