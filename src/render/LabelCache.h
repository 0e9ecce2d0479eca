#pragma once
#include <memory>
#include <string>

#include "render/FontSet.h"
#include "render/PictureCache.h"
#include "render/TextRaster.h"

namespace qm {

// Labels once drawn are kept in the picture cache with where their text box lies, so a later
// start reads them instead of shaping and rastering the text again. Keyed by every field of the
// label, in a folder of the font files and of the program with its text libraries.
class LabelCache {
public:
    // Labels of these fonts kept under root (PictureCache::userFolder()); an empty root keeps none.
    LabelCache(const FontSet& fonts, const std::string& root);

    // The label as text.label(want) draws it, read from the cache when it holds it.
    TextImage label(TextRaster& text, const TextSpec& want);

    static std::string keyOf(const TextSpec& want);
    const PictureCache* cache() const { return cache_.get(); }

private:
    std::unique_ptr<PictureCache> cache_;
};

} // namespace qm
