#pragma once
#include <SDL2/SDL.h>

#include <string>

namespace qm {

// The window's icon, drawn by the game's renderer from the windowIcon prefab (its sprites from the
// art atlas in artDir, or the emoji font when that is empty): a square picture `size` pixels
// wide that the caller frees. Null (with the reason) when it cannot be drawn.
SDL_Surface* drawWindowIcon(const std::string& assetDir, const std::string& artDir, int size, std::string* error);

} // namespace qm
