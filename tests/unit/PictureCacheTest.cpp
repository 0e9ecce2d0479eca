#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "TempDir.h"
#include "engine/Log.h"
#include "render/ArtAtlas.h"
#include "render/LabelCache.h"
#include "render/PictureCache.h"

using namespace qm;
namespace fs = std::filesystem;

namespace {

struct Want {
    const char* name;
    std::string key;
    int w, h;
    Color tint;
};

// Two cells: an opaque one with a different colour in every pixel, and one whose alpha runs
// from clear to solid, so a shift, a blur or a lost alpha shows.
class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override { build(0); }
    // Writes the atlas; `variant` changes every pixel, as a rebuilt art set would.
    void build(int variant) {
        Image page(64, 48);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                page.at(x, y) = 0xff000000u | uint32_t((x * 5 + variant) % 256) << 16 | uint32_t(y * 7 % 256) << 8 | uint32_t((x + y) * 3 % 256);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) page.at(40 + x, y) = uint32_t(x * 11 % 256) << 24 | uint32_t(200 - variant) << 16 | uint32_t(y * 9) << 8 | 40u;
        std::vector<Image> pages{page};
        std::map<std::string, ArtAtlas::Cell> cells{{"1f955", {0, 0, 0, 40, 40}}, {"1f33d", {0, 40, 0, 24, 20}}};
        std::string err;
        ASSERT_TRUE(ArtAtlas::save(art.path, pages, cells, "test", &err)) << err;
    }
    // The atlas as one start of the game opens it; with a cache in cache.path unless told not to.
    std::unique_ptr<ArtAtlas> open(bool cached = true, size_t cap = PictureCache::kDefaultCap) {
        auto atlas = std::make_unique<ArtAtlas>();
        std::string err;
        EXPECT_TRUE(atlas->load(art.path, &err)) << err;
        if (cached) atlas->cachePicturesIn(cache.path, cap);
        return atlas;
    }
    static void expectSame(const Image& got, const Image& want) {
        ASSERT_EQ(got.w, want.w);
        ASSERT_EQ(got.h, want.h);
        long differ = 0;
        for (size_t i = 0; i < want.px.size(); ++i) differ += got.px[i] != want.px[i];
        EXPECT_EQ(differ, 0) << "pixels that differ";
    }
    // The cache file of the carrot at 20x20.
    std::string carrotFile(ArtAtlas& atlas) {
        Image img = atlas.picture("1f955", 20, 20, Color{});
        EXPECT_FALSE(img.empty());
        for (const auto& f : fs::directory_iterator(atlas.pictureCache()->folder())) return f.path().string();
        return {};
    }

    TempDir art{"qm-art"}, cache{"qm-cache"};
    const Color white{}, dim{0.5f, 0.8f, 1.f, 0.7f}, grey{0.5f, 0.5f, 0.5f, 1.f};
    const std::vector<Want> wants = {
        {"as packed", "1f955", 40, 40, white},
        {"shrunk, another aspect", "1f955", 17, 23, white},
        {"shrunk and tinted", "1f955", 17, 23, dim},
        {"one pixel", "1f955", 1, 1, grey},
        {"enlarged, alpha", "1f33d", 64, 64, white},
        {"shrunk, alpha, tinted", "1f33d", 12, 9, dim},
    };
};

// A picture read back on a later start is the one made fresh, pixel for pixel, and each key,
// size and tint has a file of its own.
TEST_F(PictureCacheTest, LaterStartReadsThePictureMadeFresh) {
    auto plain = open(false), first = open(), later = open();
    for (const Want& w : wants) first->picture(w.key, w.w, w.h, w.tint);
    EXPECT_EQ(first->pictureCache()->stats().stored, long(wants.size()));
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        Image fresh = plain->picture(w.key, w.w, w.h, w.tint);
        ASSERT_FALSE(fresh.empty());
        expectSame(later->picture(w.key, w.w, w.h, w.tint), fresh);
    }
    PictureCache::Stats s = later->pictureCache()->stats();
    EXPECT_EQ(s.read, long(wants.size()));
    EXPECT_EQ(s.stored, 0);
    EXPECT_TRUE(later->picture("2699", 10, 10, white).empty()) << "a key the atlas lacks";
}

// A damaged, short, foreign or old file is named in a log line and ignored: the picture is made
// again, the same as a fresh one, and the file rewritten, so the next start reads it.
TEST_F(PictureCacheTest, BadFileIsLoggedAndMadeAgain) {
    struct Case {
        const char* name;
        std::function<void(std::string& bytes)> damage;
        const char* says;
    };
    std::string other;
    {
        auto atlas = open();
        atlas->picture("1f33d", 20, 20, white);
        for (const auto& f : fs::directory_iterator(atlas->pictureCache()->folder())) other = readBytes(f.path().string());
        fs::remove_all(cache.path);
    }
    const Case cases[] = {
        {"torn: the pixels cut short", [](std::string& b) { b.resize(b.size() - 5); }, "bytes, not the"},
        {"torn: half a header", [](std::string& b) { b.resize(10); }, "shorter than its header"},
        {"empty", [](std::string& b) { b.clear(); }, "shorter than its header"},
        {"a pixel changed", [](std::string& b) { b.back() ^= 1; }, "fails its checksum"},
        {"another version", [](std::string& b) { b[4] = 99; }, "of version 99"},
        {"not a cache file", [](std::string& b) { b.replace(0, 4, "PNG!"); }, "not a picture cache file"},
        {"another picture's file under this name", [&](std::string& b) { b = other; }, "holds another picture"},
        {"another key of the same length", [](std::string& b) { b[40] ^= 1; }, "holds another picture"},
    };
    Image fresh = open(false)->picture("1f955", 20, 20, white);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = carrotFile(*open());
        std::string bytes = readBytes(file);
        c.damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        LogCapture log;
        auto next = open();
        expectSame(next->picture("1f955", 20, 20, white), fresh);
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
            return l.find(file) != std::string::npos && l.find(c.says) != std::string::npos;
        })) << "expected a line naming the file and saying: " << c.says;
        EXPECT_EQ(next->pictureCache()->stats().rejected, 1);
        EXPECT_EQ(next->pictureCache()->stats().stored, 1);

        auto after = open();
        expectSame(after->picture("1f955", 20, 20, white), fresh);
        EXPECT_EQ(after->pictureCache()->stats().read, 1) << "the file was made good again";
        fs::remove_all(cache.path);
    }
}

// A rebuilt atlas (new pixels, the same index) is another source: its pictures are made from
// it, never read from the old one's files.
TEST_F(PictureCacheTest, RebuiltAtlasIsNotServedStalePictures) {
    auto before = open();
    Image old = before->picture("1f955", 20, 20, white);
    auto written = fs::last_write_time(art.file("atlas0.argb"));
    build(9);
    fs::last_write_time(art.file("atlas0.argb"), written + std::chrono::seconds(5));  // built later
    auto rebuilt = open();
    EXPECT_NE(rebuilt->identity(), before->identity());
    Image now = rebuilt->picture("1f955", 20, 20, white);
    expectSame(now, open(false)->picture("1f955", 20, 20, white));
    EXPECT_NE(now.px, old.px);
    EXPECT_EQ(rebuilt->pictureCache()->stats().read, 0);
}

// Past its cap the cache removes its oldest files (another atlas's first) and the folders left
// empty, and nothing it did not write.
TEST_F(PictureCacheTest, CapRemovesTheOldestFiles) {
    Image img(16, 16, 0xff102030u);
    auto now = fs::file_time_type::clock::now();
    const std::string staleFolder = "00000000000000aa";
    PictureCache stale(cache.path, staleFolder);
    stale.store("pic Z", img);
    std::string staleFile = stale.fileOf("pic Z");
    fs::last_write_time(staleFile, now - std::chrono::seconds(40));
    std::ofstream(cache.file("notes.txt")) << "not the cache's";
    size_t fileBytes = fs::file_size(staleFile);

    PictureCache pc(cache.path, "00000000000000bb", fileBytes * 7 / 2);  // room for three and a half
    pc.store("pic A", img);
    pc.store("pic B", img);
    fs::last_write_time(pc.fileOf("pic A"), now - std::chrono::seconds(30));
    fs::last_write_time(pc.fileOf("pic B"), now - std::chrono::seconds(20));
    EXPECT_TRUE(fs::exists(staleFile)) << "three files fit";
    pc.store("pic C", img);

    EXPECT_FALSE(fs::exists(staleFile));
    EXPECT_FALSE(fs::exists(cache.file(staleFolder))) << "the other atlas's folder, left empty";
    EXPECT_FALSE(fs::exists(pc.fileOf("pic A")));
    EXPECT_TRUE(pc.find("pic A").empty());
    for (const char* key : {"pic B", "pic C"}) EXPECT_EQ(pc.find(key).px, img.px) << key;
    EXPECT_TRUE(fs::exists(cache.file("notes.txt")));
}

// A cache folder that cannot be made costs nothing but one warning: pictures are made as before.
TEST_F(PictureCacheTest, UnwritableCacheWarnsOnce) {
    std::ofstream(cache.file("blocked")) << "a file where the folder would be";
    auto plain = open(false);
    auto atlas = std::make_unique<ArtAtlas>();
    ASSERT_TRUE(atlas->load(art.path, nullptr));
    atlas->cachePicturesIn(cache.file("blocked"));
    LogCapture log;
    for (const Want& w : wants) expectSame(atlas->picture(w.key, w.w, w.h, w.tint), plain->picture(w.key, w.w, w.h, w.tint));
    long warned = std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& l) { return l.find("picture cache: cannot write into") != std::string::npos; });
    EXPECT_EQ(warned, 1);
}

// File names come from a hash of the key, so no key reaches outside the cache's folder.
TEST(PictureCacheFile, StaysInItsFolder) {
    PictureCache pc("/tmp/qm-root", "0123456789abcdef");
    for (const std::string& key : {std::string("../../etc/passwd"), std::string("a/b"), std::string(), std::string("nul\0byte", 8), std::string("/abs")}) {
        SCOPED_TRACE(key);
        fs::path file = pc.fileOf(key);
        EXPECT_EQ(file.parent_path(), fs::path("/tmp/qm-root/0123456789abcdef"));
        EXPECT_EQ(file.filename().string().size(), 19u);
    }
    EXPECT_NE(pc.fileOf("art 1 1x1"), pc.fileOf("art 1 1x2"));
}

// The player's folder follows the XDG rules; the game's own variable comes first.
TEST(PictureCacheFile, UserFolder) {
    struct Case {
        const char *own, *xdg, *home, *want;
    };
    const Case cases[] = {
        {"/t/own", "/x", "/h", "/t/own/pictures"},
        {nullptr, "/x", "/h", "/x/quillmead/pictures"},
        {nullptr, "relative", "/h", "/h/.cache/quillmead/pictures"},
        {nullptr, nullptr, "/h", "/h/.cache/quillmead/pictures"},
        {nullptr, nullptr, nullptr, ""},
    };
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"QUILLMEAD_CACHE", "XDG_CACHE_HOME", "HOME"})
        if (const char* v = std::getenv(name)) saved[name] = v;
        else saved[name] = std::nullopt;
    auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    for (const Case& c : cases) {
        put("QUILLMEAD_CACHE", c.own);
        put("XDG_CACHE_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(PictureCache::userFolder(), c.want);
    }
    for (const auto& [name, v] : saved) put(name.c_str(), v ? v->c_str() : nullptr);
}

} // namespace

namespace {

// A label read back on a later start is the one drawn fresh: its pixels and where its text box
// lies in them.
TEST(PictureCacheLabels, LaterStartReadsTheLabelDrawnFresh) {
    TempDir root{"qm-cache"};
    FontSet fonts("");
    if (!fonts.hasText()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    auto label = [](std::string text, int px) {
        TextSpec t;
        t.text = std::move(text);
        t.px = px;
        return t;
    };
    std::vector<TextSpec> labels = {label("Coins 120", 24), label("Level 10", 40), label("Tap to harvest the corn field", 18),
                                    label("🥕 x3", 30), label("9", 8)};
    labels[1].bold = true;
    labels[1].outline = {0.1f, 0.2f, 0.3f, 1};
    labels[1].outlinePx = 2;
    labels[1].effect = {0, 0, 0, 0.5f};
    labels[1].effectDx = 2;
    labels[1].effectDy = 3;
    labels[2].wrapPx = 90;
    labels[2].refPx = 20;
    labels[2].refWrap = 100;
    labels[2].align = Align::Left;
    labels[4].color = {1, 0.5f, 0, 0.8f};
    labels[4].align = Align::Right;

    TextRaster plain(fonts), first(fonts), later(fonts);
    LabelCache cold(fonts, root.path);
    for (const TextSpec& t : labels) cold.label(first, t);
    ASSERT_NE(cold.cache(), nullptr);
    EXPECT_EQ(cold.cache()->stats().stored, long(labels.size()));
    LabelCache warm(fonts, root.path);
    for (const TextSpec& t : labels) {
        SCOPED_TRACE(t.text);
        TextImage fresh = plain.label(t), read = warm.label(later, t);
        ASSERT_FALSE(fresh.img.empty());
        EXPECT_EQ(read.img.w, fresh.img.w);
        EXPECT_EQ(read.img.h, fresh.img.h);
        EXPECT_TRUE(read.img.px == fresh.img.px) << "pixels differ";
        EXPECT_EQ(std::vector<int>({read.boxX, read.boxY, read.boxW, read.boxH, read.refW}),
                  std::vector<int>({fresh.boxX, fresh.boxY, fresh.boxW, fresh.boxH, fresh.refW}));
    }
    EXPECT_EQ(warm.cache()->stats().read, long(labels.size()));
}

// Every field of a label is in its key: two labels that differ anywhere are two files.
TEST(PictureCacheLabels, EveryFieldChangesTheKey) {
    std::vector<std::function<void(TextSpec&)>> changes = {
        [](TextSpec& t) { t.text += "!"; },      [](TextSpec& t) { t.px += 1; },
        [](TextSpec& t) { t.color.g = 0.5f; },   [](TextSpec& t) { t.outline.a = 1; },
        [](TextSpec& t) { t.outlinePx = 1; },    [](TextSpec& t) { t.effect.b = 1; },
        [](TextSpec& t) { t.effectDx = 1; },     [](TextSpec& t) { t.effectDy = 1; },
        [](TextSpec& t) { t.align = Align::Left; }, [](TextSpec& t) { t.bold = true; },
        [](TextSpec& t) { t.wrapPx = 50; },      [](TextSpec& t) { t.refPx = 20; },
        [](TextSpec& t) { t.refWrap = 60; },
    };
    TextSpec base;
    base.text = "Shop";
    std::set<std::string> keys{LabelCache::keyOf(base)};
    for (size_t i = 0; i < changes.size(); ++i) {
        TextSpec t = base;
        changes[i](t);
        EXPECT_TRUE(keys.insert(LabelCache::keyOf(t)).second) << "change " << i << " left the key as it was";
    }
}

} // namespace
