/*
 * Finds, opens and owns the font faces, and sets the size and style of the text face on request.
 * The constructor starts SDL_ttf and opens regular, bold and emoji in that order, adding a line to
 * files_ for each; if SDL_ttf does not start, all faces stay null. Callers must drop their face
 * pointers before the set is destroyed.
 */
#include "render/FontSet.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Log.h"

namespace qm {

namespace {
// Noto Color Emoji holds one bitmap size; asking for it gets the pictures at full detail.
constexpr int kEmojiStrike = 109;
// Only the size at opening; text() sets the real one on each call.
constexpr int kStartPx = 32;
} // namespace

std::string FontSet::findFont(const std::string& assetDir, const std::string& file) {
    std::vector<std::string> dirs;
    if (!assetDir.empty()) dirs.push_back(assetDir + "/fonts");
    if (const char* env = std::getenv("QUILLMEAD_FONTS"); env && *env) dirs.push_back(env);
    for (const char* d : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto", "/usr/share/fonts/TTF",
                          "/usr/share/fonts/noto", "/usr/share/fonts/dejavu", "/usr/local/share/fonts"})
        dirs.push_back(d);
    std::error_code ec;
    // The first folder holding the file wins, so the game's own fonts go before the environment's
    // and the system's.
    for (auto& d : dirs)
        if (std::filesystem::is_regular_file(d + "/" + file, ec)) return d + "/" + file;
    return {};
}

FontSet::FontSet(const std::string& assetDir) {
    if (TTF_Init() != 0) {
        logError(std::string("font engine did not start: ") + TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    auto open = [&](const char* file, int px, const char* package) -> TTF_Font* {
        std::string path = findFont(assetDir, file);
        TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), px);
        files_ += (f ? path : "-") + "\n";
        if (!f)
            logError(std::string("font ") + file + " not found or unreadable" + (path.empty() ? "" : " (" + path + ")") +
                     "; install " + package + " or put it in assets/fonts");
        return f;
    };
    regular_ = open("DejaVuSans.ttf", kStartPx, "fonts-dejavu-core");
    // Bold is opened without the helper because its absence is not an error: the regular face
    // takes over with a bold style.
    std::string boldPath = findFont(assetDir, "DejaVuSans-Bold.ttf");
    bold_ = boldPath.empty() ? nullptr : TTF_OpenFont(boldPath.c_str(), kStartPx);
    files_ += (bold_ ? boldPath : "-") + "\n";
    if (!bold_ && regular_) fakeBold_ = true;
    emoji_ = open("NotoColorEmoji.ttf", kEmojiStrike, "fonts-noto-color-emoji");
    // Light hinting keeps small labels crisp without squeezing their letter shapes.
    for (TTF_Font* f : {regular_, bold_, emoji_})
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
}

FontSet::~FontSet() {
    // Faces must be closed while SDL_ttf is still running, so TTF_Quit comes last.
    for (TTF_Font* f : {regular_, bold_, emoji_})
        if (f) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

// The face is shared and changed in place: asking for 20 px and then 40 px leaves both pointers at
// 40. Finish drawing or measuring before the next call.
TTF_Font* FontSet::text(int px, bool bold) {
    TTF_Font* f = bold && bold_ ? bold_ : regular_;
    if (!f) return nullptr;
    TTF_SetFontSize(f, px);
    TTF_SetFontStyle(f, bold && fakeBold_ ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontOutline(f, 0);
    return f;
}

} // namespace qm
