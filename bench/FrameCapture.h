#pragma once
// One frame of the game kept in a file: the pixels of every texture its renderer drew and the
// calls that drew them, so a bare program can show the same picture without the game (the
// floor for what showing that picture costs in start time and memory). Bench use only: the
// same build writes and reads it.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/Renderer.h"

struct CapturedFrame {
    struct Picture {
        int w = 0, h = 0;
        std::vector<uint32_t> px;  // ARGB8888 rows
    };
    struct Call {
        uint32_t picture = 0;
        SDL_Rect src{}, dst{};
        Uint8 alpha = 255;
        bool blend = true, nearest = true;
        std::vector<SDL_Vertex> verts;  // empty for a copy
    };
    std::vector<Picture> pictures;
    std::vector<Call> calls;
};

// The renderer's last frame with each texture's pixels read back through a render target on r
// (the renderer the frame was drawn with). False when r cannot read a texture back.
inline bool captureFrame(SDL_Renderer* r, const std::vector<qm::Renderer::Drawn>& frame, CapturedFrame& out) {
    out = {};
    std::map<SDL_Texture*, uint32_t> index;
    SDL_Texture* before = SDL_GetRenderTarget(r);
    bool ok = true;
    for (const auto& d : frame) {
        auto [it, added] = index.emplace(d.tex, uint32_t(out.pictures.size()));
        if (added) {
            CapturedFrame::Picture pic;
            SDL_QueryTexture(d.tex, nullptr, nullptr, &pic.w, &pic.h);
            pic.px.resize(size_t(pic.w) * size_t(pic.h));
            SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pic.w, pic.h);
            Uint8 alpha = 255;
            SDL_BlendMode mode;
            SDL_GetTextureAlphaMod(d.tex, &alpha);
            SDL_GetTextureBlendMode(d.tex, &mode);
            ok = target && SDL_SetRenderTarget(r, target) == 0;
            if (ok) {
                SDL_RenderSetClipRect(r, nullptr);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
                SDL_RenderClear(r);
                SDL_SetTextureAlphaMod(d.tex, 255);
                SDL_SetTextureBlendMode(d.tex, SDL_BLENDMODE_NONE);
                SDL_RenderCopy(r, d.tex, nullptr, nullptr);
                ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pic.px.data(), pic.w * 4) == 0;
            }
            SDL_SetTextureAlphaMod(d.tex, alpha);
            SDL_SetTextureBlendMode(d.tex, mode);
            SDL_SetRenderTarget(r, before);
            if (target) SDL_DestroyTexture(target);
            if (!ok) break;
            out.pictures.push_back(std::move(pic));
        }
        CapturedFrame::Call call{it->second, d.src, d.dst, d.alpha, d.blend, d.nearest, {}};
        if (d.verts) call.verts = *d.verts;
        out.calls.push_back(std::move(call));
    }
    return ok;
}

inline bool saveFrame(const std::string& file, const CapturedFrame& f) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    auto put = [&](const void* p, size_t n) { return std::fwrite(p, 1, n, out) == n; };
    uint32_t counts[2] = {uint32_t(f.pictures.size()), uint32_t(f.calls.size())};
    bool ok = put(counts, sizeof counts);
    for (const auto& p : f.pictures) {
        int size[2] = {p.w, p.h};
        ok = ok && put(size, sizeof size) && put(p.px.data(), p.px.size() * 4);
    }
    for (const auto& c : f.calls) {
        uint32_t n = uint32_t(c.verts.size());
        Uint8 flags[3] = {c.alpha, Uint8(c.blend), Uint8(c.nearest)};
        ok = ok && put(&c.picture, 4) && put(&c.src, sizeof c.src) && put(&c.dst, sizeof c.dst) && put(flags, 3) &&
             put(&n, 4) && put(c.verts.data(), n * sizeof(SDL_Vertex));
    }
    return std::fclose(out) == 0 && ok;
}

// Each picture goes to take as it is read, when given, and is not kept (a replay then never
// holds the file's pixels and the textures at once).
inline bool loadFrame(const std::string& file, CapturedFrame& f,
                      const std::function<void(CapturedFrame::Picture&&)>& take = {}) {
    f = {};
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    auto get = [&](void* p, size_t n) { return std::fread(p, 1, n, in) == n; };
    uint32_t counts[2] = {0, 0};
    bool ok = get(counts, sizeof counts) && counts[0] < 100000 && counts[1] < 1000000;
    for (uint32_t i = 0; ok && i < counts[0]; ++i) {
        CapturedFrame::Picture p;
        int size[2] = {0, 0};
        ok = get(size, sizeof size) && size[0] > 0 && size[1] > 0 && size[0] <= 8192 && size[1] <= 8192;
        if (!ok) break;
        p.w = size[0];
        p.h = size[1];
        p.px.resize(size_t(p.w) * size_t(p.h));
        ok = get(p.px.data(), p.px.size() * 4);
        if (take) take(std::move(p));
        else f.pictures.push_back(std::move(p));
    }
    for (uint32_t i = 0; ok && i < counts[1]; ++i) {
        CapturedFrame::Call c;
        uint32_t n = 0;
        Uint8 flags[3];
        ok = get(&c.picture, 4) && c.picture < counts[0] && get(&c.src, sizeof c.src) &&
             get(&c.dst, sizeof c.dst) && get(flags, 3) && get(&n, 4) && n < 4096;
        if (!ok) break;
        c.alpha = flags[0];
        c.blend = flags[1] != 0;
        c.nearest = flags[2] != 0;
        c.verts.resize(n);
        ok = get(c.verts.data(), n * sizeof(SDL_Vertex));
        f.calls.push_back(std::move(c));
    }
    std::fclose(in);
    return ok;
}

// A captured picture made again as a texture on r, as the game's texture cache makes it.
inline SDL_Texture* uploadPicture(SDL_Renderer* r, const CapturedFrame::Picture& p) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
    if (t) SDL_UpdateTexture(t, nullptr, p.px.data(), p.w * 4);
    return t;
}

// The calls of the captured frame on those textures, in the form replayFrame draws.
inline std::vector<qm::Renderer::Drawn> drawnOf(const CapturedFrame& f, const std::vector<SDL_Texture*>& textures) {
    std::vector<qm::Renderer::Drawn> out;
    for (const auto& c : f.calls) {
        qm::Renderer::Drawn d;
        d.tex = textures[c.picture];
        d.src = c.src;
        d.dst = c.dst;
        d.alpha = c.alpha;
        d.blend = c.blend;
        d.nearest = c.nearest;
        d.verts = c.verts.empty() ? nullptr : &c.verts;
        if (d.tex) out.push_back(d);
    }
    return out;
}
