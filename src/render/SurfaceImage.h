#pragma once
#include <SDL2/SDL.h>

#include "render/Image.h"

namespace qm {

// The pixels of an SDL surface as an Image; takes the surface and frees it. Empty for null.
Image imageFromSurface(SDL_Surface* s);
// A surface over the Image's pixels (not a copy: the Image must outlive it); free it with
// SDL_FreeSurface.
SDL_Surface* surfaceOver(Image& img);

} // namespace qm
