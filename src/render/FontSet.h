#pragma once
#include <SDL2/SDL_ttf.h>

#include <string>

namespace qm {

// The game's two typefaces: DejaVu Sans (regular and bold) for text and Noto Color Emoji for
// pictures. Looked for in assets/fonts, $QUILLMEAD_FONTS and the system font folders; a missing
// one is logged once and leaves its kind of drawing out instead of stopping the game.
class FontSet {
public:
    explicit FontSet(const std::string& assetDir);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The text face at a pixel size, or null when DejaVu Sans is missing.
    TTF_Font* text(int px, bool bold);
    // The emoji face at its own (bitmap) size, or null when it is missing.
    TTF_Font* emoji() const { return emoji_; }
    bool hasText() const { return regular_ != nullptr; }

    static std::string findFont(const std::string& assetDir, const std::string& file);
    // The font files opened, one a line ("-" for a face missing): what drawn text depends on.
    const std::string& files() const { return files_; }

private:
    bool ttfStarted_ = false;
    TTF_Font* regular_ = nullptr;
    TTF_Font* bold_ = nullptr;
    bool fakeBold_ = false;  // no bold file: the regular face with a bold style
    TTF_Font* emoji_ = nullptr;
    std::string files_;
};

} // namespace qm
