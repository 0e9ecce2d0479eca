// Packs the art set's images that assets/sprites.json names into atlas pages for the game:
//   qm_atlas --assets DIR --images DIR --out DIR [--missing-images skip]
// With `--missing-images skip`, an images folder that is not there (the set could not be
// fetched) empties DIR of its atlas with a warning instead of failing: the game then draws every
// sprite from the emoji font.
// Each image is scaled to twice the largest size the scenes draw it at on the 720 x 1280
// screen, or its "drawn" hint for sprites that code places (at most its own 256 pixels), so it
// stays sharp without wasting texture memory.
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ShelfPacker.h"
#include "SpriteSizes.h"
#include "render/ArtAtlas.h"
#include "render/SurfaceImage.h"
#include "render/TextRaster.h"

using namespace qm;

namespace {
constexpr int kPage = 1024, kGap = 0;  // cells are cut out on the CPU: nothing bleeds
constexpr const char* kSource = "@lobehub/fluent-emoji-3d@1.1.0";

// The set names files by code points; some keep the presentation selector, some do not.
std::string findImage(const std::string& dir, const std::string& emoji) {
    std::vector<std::string> with, without;
    char hex[16];
    for (size_t i = 0; i < emoji.size();) {
        uint32_t cp = nextCodepoint(emoji, i);
        std::snprintf(hex, sizeof hex, "%x", unsigned(cp));
        with.push_back(hex);
        if (cp != 0xFE0F) without.push_back(hex);
    }
    auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& p : v) s += (s.empty() ? "" : "-") + p;
        return s;
    };
    std::vector<std::string> names{join(with), join(without)};
    if (without.size() == 1) names.push_back(without[0] + "-fe0f");
    for (const auto& n : names)
        if (std::filesystem::exists(dir + "/" + n + ".webp")) return dir + "/" + n + ".webp";
    return {};
}

Image crop(const Image& src, const nlohmann::json& c) {
    if (!c.is_array() || c.size() != 4) return src;
    auto at = [&](size_t i, int full) { return std::clamp(int(std::lround(c[i].get<double>() * full)), 0, full); };
    int x = at(0, src.w), y = at(1, src.h), w = std::min(at(2, src.w), src.w - x), h = std::min(at(3, src.h), src.h - y);
    Image out(w, h);
    for (int r = 0; r < h; ++r)
        for (int q = 0; q < w; ++q) out.at(q, r) = src.at(x + q, y + r);
    return out;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "qm_atlas: %s\n", why.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> opt;
    for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
    if (!opt.contains("--assets") || !opt.contains("--images") || !opt.contains("--out"))
        return fail("usage: qm_atlas --assets DIR --images DIR --out DIR");
    const std::string assets = opt["--assets"], images = opt["--images"], out = opt["--out"];
    if (!std::filesystem::is_directory(images)) {
        if (opt["--missing-images"] != "skip") return fail("no art set images at " + images);
        ArtAtlas::remove(out);
        std::printf("qm_atlas: warning: no art set images at %s: no sprite atlas is made, the game draws every sprite "
                    "from the emoji font\n", images.c_str());
        return 0;
    }
    std::ifstream in(assets + "/sprites.json");
    nlohmann::json table = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!table.is_object()) return fail(assets + "/sprites.json cannot be read");

    SpriteSizes sizes(assets, table);
    std::map<std::string, int> wantPx;  // by image key: entries sharing an image take the largest
    std::map<std::string, const nlohmann::json*> defs;
    std::string unsized;
    for (const auto& [id, def] : table.items()) {
        std::string key = ArtAtlas::keyOf(def);
        if (key.empty()) continue;
        if (sizes.hint(id) <= 0 && (sizes.dynamic(id) || sizes.largest(id) <= 0)) unsized += " " + id;
        wantPx[key] = std::max(wantPx[key], sizes.imagePx(id));
        defs[key] = &def;
    }

    std::vector<std::string> keys, missing;
    std::vector<Image> scaled;
    for (const auto& [key, px] : wantPx) {
        const nlohmann::json& def = *defs[key];
        std::string file = findImage(images, def["emoji"].get<std::string>());
        Image img = file.empty() ? Image() : imageFromSurface(IMG_Load(file.c_str()));
        if (img.empty()) {
            missing.push_back(key);
            continue;
        }
        if (def.contains("crop")) img = crop(img, def["crop"]);
        float k = std::min(1.f, float(px) / float(std::max(img.w, img.h)));
        int w = std::max(1, int(std::lround(img.w * k))), h = std::max(1, int(std::lround(img.h * k)));
        keys.push_back(key);
        scaled.push_back(w == img.w && h == img.h ? img : resize(img, w, h));
    }
    if (scaled.empty()) return fail("none of the sprite images were found in " + images);

    std::vector<std::pair<int, int>> boxes;
    for (const Image& img : scaled) boxes.emplace_back(img.w, img.h);
    ShelfPacker packer(kPage, kGap);
    std::vector<ShelfPacker::Place> places = packer.pack(boxes);
    std::vector<Image> pages;
    for (int h : packer.pageHeights()) pages.emplace_back(kPage, h);
    std::map<std::string, ArtAtlas::Cell> cells;
    for (size_t i = 0; i < scaled.size(); ++i) {
        const ShelfPacker::Place& p = places[i];
        Image& page = pages[size_t(p.page)];
        for (int y = 0; y < scaled[i].h; ++y)
            std::copy_n(scaled[i].px.begin() + ptrdiff_t(y) * scaled[i].w, scaled[i].w,
                        page.px.begin() + ptrdiff_t(p.y + y) * page.w + p.x);
        cells[keys[i]] = {p.page, p.x, p.y, scaled[i].w, scaled[i].h};
    }
    std::string why;
    if (!ArtAtlas::save(out, pages, cells, kSource, &why)) return fail(why);

    size_t bytes = 0;
    std::string dims;
    for (const Image& p : pages) {
        bytes += p.px.size() * 4;
        dims += (dims.empty() ? "" : ", ") + std::to_string(p.w) + "x" + std::to_string(p.h);
    }
    std::printf("qm_atlas: %zu images on %zu pages (%s), %.1f MB of pixels\n", cells.size(), pages.size(), dims.c_str(),
                double(bytes) / 1048576.0);
    if (!unsized.empty())
        std::printf("qm_atlas: stored at %d px as neither a scene nor a \"drawn\" hint gives their size:%s\n",
                    SpriteSizes::kMaxPx, unsized.c_str());
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing) list += " " + m;
        std::printf("qm_atlas: no image in the set for:%s (drawn from the emoji font)\n", list.c_str());
    }
    return 0;
}
