#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "render/Image.h"
#include "render/PictureCache.h"

namespace qm {

// The sprite images of the art set, packed by the build into pages (atlas0.argb, ...: raw
// ARGB8888 rows, with a PNG of each to look at) and an index (atlas.json) in the build's art
// folder. Images are found by the key of a sprite table entry: its emoji's code points, and its
// crop when it has one. Only the images drawn are read, when first drawn at a size, so the
// pages cost no start time and no memory.
class ArtAtlas {
public:
    struct Cell {
        int page = 0, x = 0, y = 0, w = 0, h = 0;
    };
    static constexpr const char* kIndex = "atlas.json";

    // The atlas in dir, read once per process and shared, its pictures kept in the player's
    // picture cache; null (with the reason) when it cannot be read.
    static std::shared_ptr<const ArtAtlas> open(const std::string& dir, std::string* error);
    // Where this build put its atlas; empty when it was built without the art set.
    static std::string buildDir() { return QM_ART_DIR; }

    // Reads the index and checks the pages; false with the reason (nothing kept) when any is
    // missing or broken.
    bool load(const std::string& dir, std::string* error);
    // Writes pages and index into dir, the index last (a reader never sees half an atlas).
    static bool save(const std::string& dir, std::vector<Image>& pages, const std::map<std::string, Cell>& cells,
                     const std::string& source, std::string* error);
    // Removes the atlas in dir (index first) and the pages of an earlier, larger one.
    static void remove(const std::string& dir, size_t keepPages = 0);

    bool has(const std::string& key) const { return cells_.contains(key); }
    // A key's cell; null when the atlas lacks it.
    const Cell* cell(const std::string& key) const {
        auto it = cells_.find(key);
        return it == cells_.end() ? nullptr : &it->second;
    }
    // The image of a key, fitted inside w x h (aspect kept, centred) and tinted; empty when
    // the atlas lacks it or its page cannot be read. Read from the picture cache when it has it.
    Image picture(const std::string& key, int w, int h, const Color& tint) const;
    // Keeps finished pictures in a folder of root for this atlas and program (see PictureCache);
    // an empty root keeps none.
    void cachePicturesIn(const std::string& root, size_t cap = PictureCache::kDefaultCap);
    const PictureCache* pictureCache() const { return cache_.get(); }
    // A hash of the index and of each page's size and time of writing: a rebuilt atlas has
    // another, so its cached pictures are never taken for the old one's.
    const std::string& identity() const { return identity_; }

    // The key of a sprite table entry ("1f9d1-200d-1f33e", "1f3da@0,0,1,0.5"); empty when it
    // is not an emoji sprite. Presentation selectors (U+FE0F) are left out.
    static std::string keyOf(const nlohmann::json& def);

private:
    struct Page {
        std::string file;
        int w = 0, h = 0;
    };
    Image make(const std::string& key, int w, int h, const Color& tint) const;

    std::vector<Page> pages_;
    std::map<std::string, Cell> cells_;
    std::string identity_;
    std::shared_ptr<PictureCache> cache_;
};

} // namespace qm
