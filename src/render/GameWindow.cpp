#include "render/GameWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/WindowIcon.h"

namespace qm {

std::unique_ptr<GameWindow> GameWindow::open(const std::string& title, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GameWindow> w(new GameWindow());
    // Portrait at the reference shape, as large as fits the display.
    SDL_Rect usable{0, 0, int(kRefWidth), int(kRefHeight)};
    SDL_GetDisplayUsableBounds(0, &usable);
    float k = std::min({1.f, float(usable.h) * 0.92f / kRefHeight, float(usable.w) * 0.92f / kRefWidth});
    int ww = std::max(180, int(std::lround(kRefWidth * k))), wh = std::max(320, int(std::lround(kRefHeight * k)));
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Made for GL from the start: SDL's GL renderer otherwise destroys the shown window and makes
    // it again (a second window at start, and a window id that is gone a moment later).
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                  flags | SDL_WINDOW_OPENGL);
    if (!w->window_)
        w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!w->window_) {
        if (error) *error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->sdl_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w->sdl_) {
        logInfo(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
        w->sdl_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->sdl_) {
        if (error) *error = std::string("no renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->sdl_, &info) == 0) {
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        logInfo(std::string("drawing with ") + info.name);
    }
    return w;
}

GameWindow::~GameWindow() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::showError(const std::string& title, const std::string& message) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window_) != 0)
        logWarn(std::string("no message box: ") + SDL_GetError());
}

void GameWindow::setIcon(const std::string& assetDir) {
    constexpr int kIconSize = 128;
    std::string why;
    SDL_Surface* icon = drawWindowIcon(assetDir, artDir_, kIconSize, &why);
    if (!icon) {
        logWarn("the window has no icon: " + why);
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void GameWindow::fitScreen(Engine& engine) {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (pw > 0 && ph > 0) engine.screen = Screen{pw, ph};
    input_.setPixelScale(ww > 0 ? float(pw) / float(ww) : 1.f);
}

bool GameWindow::pump(Engine& engine) {
    if (closed_) return false;
    fitScreen(engine);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            closed_ = true;
            return false;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitScreen(engine);
        input_.handle(e, engine);
    }
    return true;
}

void GameWindow::present(const Engine& engine) {
    if (closed_) return;
    if (!renderer_) renderer_ = std::make_unique<Renderer>(sdl_, engine.assetDir(), artDir_);
    renderer_->draw(engine);
    // The first frame goes up at once; the display's pace holds from the second on.
    const bool first = !presented_;
    presented_ = true;
    if (first && vsync_) SDL_RenderSetVSync(sdl_, 0);
    SDL_RenderPresent(sdl_);
    if (first && vsync_) SDL_RenderSetVSync(sdl_, 1);
    // The icon draws a little scene of its own: after the first frame is up, not before it.
    if (first) setIcon(engine.assetDir());
    // Without vsync, hold to about the display's pace rather than spin.
    uint64_t now = SDL_GetTicks64();
    if (!vsync_ && !first && now - lastPresent_ < 16) SDL_Delay(Uint32(16 - (now - lastPresent_)));
    lastPresent_ = SDL_GetTicks64();
}

void GameWindow::frame(Engine& engine) {
    if (!pump(engine)) return;
    beforeTick(engine);
    present(engine);
}

int GameWindow::run(GameWindow& window, const std::function<Engine&()>& engine, const std::function<void()>& tick) {
    constexpr int kMaxTicksPerFrame = 8;  // after a stall the game catches up briefly, not forever
    uint64_t last = SDL_GetPerformanceCounter();
    double freq = double(SDL_GetPerformanceFrequency()), owed = 0;
    while (!engine().quitRequested() && window.pump(engine())) {
        uint64_t now = SDL_GetPerformanceCounter();
        owed = std::min(owed + double(now - last) / freq, Engine::kTick * kMaxTicksPerFrame);
        last = now;
        while (owed >= Engine::kTick) {
            window.beforeTick(engine());
            tick();
            owed -= Engine::kTick;
        }
        window.present(engine());
    }
    return 0;
}

} // namespace qm
