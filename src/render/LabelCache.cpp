#include "render/LabelCache.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/Log.h"

namespace qm {

namespace {

// Every field of a label decides its pixels, so every one is in the key: a field added to
// TextSpec changes its size and stops the build here until keyOf names it.
static_assert(sizeof(TextSpec) == sizeof(std::string) + 88, "a TextSpec field is missing from LabelCache::keyOf");

void addColor(std::string& key, const Color& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " %a %a %a %a", double(c.r), double(c.g), double(c.b), double(c.a));
    key += buf;
}

std::string fileStamps(const std::string& files) {
    std::istringstream lines(files);
    std::string out, file;
    while (std::getline(lines, file)) {
        struct stat st {};
        out += file;
        if (file != "-" && ::stat(file.c_str(), &st) == 0)
            out += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        out += "\n";
    }
    return out;
}

} // namespace

LabelCache::LabelCache(const FontSet& fonts, const std::string& root) {
    if (root.empty() || !fonts.hasText()) return;
    // The libraries that shape and raster the text, and the program that lays it out and blends it.
    std::string program = PictureCache::programIdentity({"libSDL2_ttf", "libfreetype", "libharfbuzz", "libSDL2-2"});
    cache_ = std::make_unique<PictureCache>(root, PictureCache::hashHex("labels " + program + "\n" + fileStamps(fonts.files())));
}

std::string LabelCache::keyOf(const TextSpec& t) {
    std::string key = "label " + std::to_string(t.px);
    addColor(key, t.color);
    addColor(key, t.outline);
    addColor(key, t.effect);
    for (int v : {t.outlinePx, t.effectDx, t.effectDy, int(t.align), int(t.bold), t.wrapPx, t.refPx, t.refWrap})
        key += " " + std::to_string(v);
    return key + " " + std::to_string(t.text.size()) + ":" + t.text;
}

TextImage LabelCache::label(TextRaster& text, const TextSpec& want) {
    if (!cache_) return text.label(want);
    const std::string key = keyOf(want);
    int32_t box[5];
    std::string extra;
    TextImage out;
    out.img = cache_->find(key, &extra);
    if (!out.img.empty()) {
        if (extra.size() == sizeof box) {
            std::memcpy(box, extra.data(), sizeof box);
            out.boxX = box[0], out.boxY = box[1], out.boxW = box[2], out.boxH = box[3], out.refW = box[4];
            return out;
        }
        logWarn("picture cache: the label file " + cache_->fileOf(key) + " lacks its text box; the label is drawn again");
    }
    out = text.label(want);
    box[0] = out.boxX, box[1] = out.boxY, box[2] = out.boxW, box[3] = out.boxH, box[4] = out.refW;
    cache_->store(key, out.img, std::string(reinterpret_cast<const char*>(box), sizeof box));
    return out;
}

} // namespace qm
