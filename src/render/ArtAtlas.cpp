/*
 * Turns a folder of raw pixel pages and a JSON index into tinted pictures of a requested size, and
 * writes such folders. Loading checks each page and cell up front and hashes what it saw into
 * identity_, which names the cached pictures. A picture request looks in the cache first, and
 * otherwise reads the cell's pixels from the page file, fits them and stores the result. Saving
 * and loading share the index layout, so a changed field must change in both.
 */
#include "render/ArtAtlas.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "render/SurfaceImage.h"
#include "render/TextRaster.h"

namespace qm {

std::string ArtAtlas::keyOf(const nlohmann::json& def) {
    auto it = def.find("emoji");
    if (it == def.end() || !it->is_string()) return {};
    const std::string& emoji = it->get_ref<const std::string&>();
    std::string key;
    char hex[16];
    // nextCodepoint moves i forward itself, so the loop has no step of its own.
    for (size_t i = 0; i < emoji.size();) {
        uint32_t cp = nextCodepoint(emoji, i);
        if (cp == 0xFE0F) continue;
        std::snprintf(hex, sizeof hex, "%x", unsigned(cp));
        if (!key.empty()) key += '-';
        key += hex;
    }
    if (auto c = def.find("crop"); c != def.end() && c->is_array() && c->size() == 4) {
        key += '@';
        // dump() keeps the number as JSON spells it: 1 and 1.0 give different keys, so the index
        // and the lookup must be made from the same spelling.
        for (size_t i = 0; i < 4; ++i) key += (i ? "," : "") + (*c)[i].dump();
    }
    return key;
}

// The lock is held through the load, so two threads asking for one folder read it once. Only
// successes are remembered: after a failure the next call tries again. The map goes by the exact
// string, so two spellings of one folder load twice.
std::shared_ptr<const ArtAtlas> ArtAtlas::open(const std::string& dir, std::string* error) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const ArtAtlas>> opened;
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = opened.find(dir); it != opened.end()) return it->second;
    auto atlas = std::make_shared<ArtAtlas>();
    if (!atlas->load(dir, error)) return nullptr;
    atlas->cachePicturesIn(PictureCache::userFolder());
    return opened[dir] = atlas;
}

bool ArtAtlas::load(const std::string& dir, std::string* error) {
    auto fail = [&](const std::string& why) {
        pages_.clear();
        cells_.clear();
        identity_.clear();
        if (error) *error = why;
        return false;
    };
    std::string indexFile = dir + "/" + kIndex;
    std::ifstream in(indexFile, std::ios::binary);
    if (!in) return fail("no art atlas at " + indexFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // The object test must come first, because a failed parse yields a discarded value that cannot
    // be indexed by name. A missing member reads as null here and fails its type test.
    if (!doc.is_object() || !doc["pages"].is_array() || !doc["images"].is_object()) return fail(indexFile + " is not an atlas index");
    for (const auto& p : doc["pages"]) {
        Page page{dir + "/" + p.value("file", std::string()), p.value("w", 0), p.value("h", 0)};
        std::error_code ec, tec;
        auto bytes = std::filesystem::file_size(page.file, ec);
        auto written = std::filesystem::last_write_time(page.file, tec);
        // Pages have no header, so the length is the only check on their shape: 1024x512 must be
        // exactly 2097152 bytes. The product is widened first so that large sizes do not overflow
        // int.
        if (ec || tec || page.w <= 0 || page.h <= 0 || bytes != uintmax_t(page.w) * uintmax_t(page.h) * 4)
            return fail("art atlas page " + page.file + " is missing or not " + std::to_string(page.w) + "x" +
                        std::to_string(page.h));
        text += "\n" + page.file + " " + std::to_string(bytes) + " " + std::to_string(static_cast<long long>(written.time_since_epoch().count()));
        pages_.push_back(std::move(page));
    }
    for (const auto& [key, c] : doc["images"].items()) {
        Cell cell{c.value("page", -1), c.value("x", -1), c.value("y", -1), c.value("w", 0), c.value("h", 0)};
        // make() indexes pages_ and seeks by these numbers without checking again. On a page 1024
        // wide, x 1000 with w 24 just fits; w 25 fails the whole load.
        bool inside = cell.page >= 0 && size_t(cell.page) < pages_.size() && cell.x >= 0 && cell.y >= 0 && cell.w > 0 &&
                      cell.h > 0 && cell.x + cell.w <= pages_[size_t(cell.page)].w &&
                      cell.y + cell.h <= pages_[size_t(cell.page)].h;
        if (!inside) return fail(indexFile + ": image " + key + " lies outside its page");
        cells_[key] = cell;
    }
    identity_ = PictureCache::hashHex(text);
    return true;
}

void ArtAtlas::cachePicturesIn(const std::string& root, size_t cap) {
    // The program too: pictures are cut and shrunk by its code.
    std::string source = PictureCache::hashHex(identity_ + " " + PictureCache::programIdentity());
    // identity_ is empty until load() has succeeded, so calling this earlier leaves the atlas
    // without a cache.
    cache_ = root.empty() || identity_.empty() ? nullptr : std::make_shared<PictureCache>(root, source, cap);
}

bool ArtAtlas::save(const std::string& dir, std::vector<Image>& pages, const std::map<std::string, Cell>& cells,
                    const std::string& source, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The old index goes before any page is overwritten, so an interrupted save leaves no index
    // pointing at mixed pages. Pages with numbers below the new count stay and are truncated on
    // writing.
    remove(dir, pages.size());
    nlohmann::json doc;
    doc["source"] = source;
    doc["pages"] = nlohmann::json::array();
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string name = "atlas" + std::to_string(i) + ".argb";
        std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pages[i].px.data()), std::streamsize(pages[i].px.size() * 4));
        if (!out) {
            if (error) *error = "cannot write " + dir + "/" + name;
            return false;
        }
        // A picture of the page beside it, to look at; the game reads the raw pixels.
        if (SDL_Surface* s = surfaceOver(pages[i])) {
            IMG_SavePNG(s, (dir + "/atlas" + std::to_string(i) + ".png").c_str());
            SDL_FreeSurface(s);
        }
        doc["pages"].push_back({{"file", name}, {"w", pages[i].w}, {"h", pages[i].h}});
    }
    doc["images"] = nlohmann::json::object();
    for (const auto& [key, c] : cells) doc["images"][key] = {{"page", c.page}, {"x", c.x}, {"y", c.y}, {"w", c.w}, {"h", c.h}};
    std::string index = dir + "/" + kIndex, tmp = index + ".tmp";
    std::ofstream(tmp) << doc.dump(1) << "\n";
    // The index is written under a temporary name and renamed into place, so its final name never
    // shows a partly written file.
    std::filesystem::rename(tmp, index, ec);
    if (ec) {
        if (error) *error = "cannot write " + index + ": " + ec.message();
        return false;
    }
    return true;
}

void ArtAtlas::remove(const std::string& dir, size_t keepPages) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove(dir + "/" + kIndex, ec);
    std::vector<fs::path> old;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string(), ext = it->path().extension().string();
        if (name.rfind("atlas", 0) != 0 || (ext != ".argb" && ext != ".png")) continue;
        // "atlas12.argb" leaves "12", which goes when keepPages is 12 or less. The limit of six
        // digits keeps stoul in range, and other names in the folder are left alone.
        std::string number = name.substr(5, name.size() - 5 - ext.size());
        if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos) continue;
        if (std::stoul(number) >= keepPages) old.push_back(it->path());
    }
    // Deleting waits until the walk is over, so the directory does not change under its iterator.
    for (const fs::path& p : old) fs::remove(p, ec);
}

Image ArtAtlas::picture(const std::string& key, int w, int h, const Color& tint) const {
    if (!cache_ || w <= 0 || h <= 0 || !has(key)) return make(key, w, h, tint);
    char size[128];
    // %a writes the floats exactly, so two tints that differ slightly never share a cached picture
    // through rounding.
    std::snprintf(size, sizeof size, " %dx%d tint %a %a %a %a", w, h, double(tint.r), double(tint.g), double(tint.b), double(tint.a));
    std::string id = "art " + identity_ + " " + key + size;
    if (Image img = cache_->find(id); !img.empty() && img.w == w && img.h == h) return img;
    Image img = make(key, w, h, tint);
    cache_->store(id, img);
    return img;
}

Image ArtAtlas::make(const std::string& key, int w, int h, const Color& tint) const {
    auto it = cells_.find(key);
    if (it == cells_.end()) return {};
    const Cell& c = it->second;
    const Page& page = pages_[size_t(c.page)];
    // The cell's rows in one read (a read per row costs a system call each), then cut out.
    std::vector<uint32_t> band(size_t(c.h - 1) * size_t(page.w) + size_t(c.w));
    std::ifstream in(page.file, std::ios::binary);
    in.seekg(std::streamoff((int64_t(c.y) * page.w + c.x) * 4));
    in.read(reinterpret_cast<char*>(band.data()), std::streamsize(band.size() * 4));
    if (!in) return {};
    Image cell(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        std::copy_n(band.begin() + ptrdiff_t(y) * page.w, c.w, cell.px.begin() + ptrdiff_t(y) * c.w);
    return fitInside(cell, w, h, tint);
}

} // namespace qm
