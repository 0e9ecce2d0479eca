#pragma once
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "render/PointerInput.h"
#include "render/Renderer.h"

namespace qm {

class Engine;

// The game's desktop window: portrait, sized to fit the display, resizable. Draws the engine,
// turns mouse, keys and focus into engine input and keeps the engine's screen at its pixel size.
class GameWindow {
public:
    // Null (with the reason) when there is no display or no renderer.
    static std::unique_ptr<GameWindow> open(const std::string& title, std::string* error);
    // Where sprites' art comes from (before the first frame); empty: the emoji font.
    void setArtDir(std::string dir) { artDir_ = std::move(dir); }
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Takes the waiting events into the engine; false once the window has been closed.
    bool pump(Engine& engine);
    // Call before every tick (the wheel's pinch moves on ticks).
    void beforeTick(Engine& engine) { input_.beforeTick(engine); }
    // Draws the engine's frame and shows it.
    void present(const Engine& engine);
    bool closed() const { return closed_; }
    // The window's SDL renderer (the start bench's bare baseline draws with it).
    SDL_Renderer* sdl() const { return sdl_; }
    // A message box over the window, waiting until the player closes it.
    void showError(const std::string& title, const std::string& message);
    // Between two ticks of a script run: events in, the frame out. After the window closes the
    // script goes on without it.
    void frame(Engine& engine);

    // The window loop: as many fixed ticks as real time asks for, one drawing per display frame,
    // until the window closes. `engine` is asked each frame (a relaunch makes a new one).
    static int run(GameWindow& window, const std::function<Engine&()>& engine, const std::function<void()>& tick);

private:
    GameWindow() = default;
    void fitScreen(Engine& engine);
    void setIcon(const std::string& assetDir);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::string artDir_ = ArtAtlas::buildDir();
    PointerInput input_;
    bool closed_ = false, vsync_ = false, presented_ = false;
    uint64_t lastPresent_ = 0;
};

} // namespace qm
