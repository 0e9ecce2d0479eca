/*
 * Adds the host's banner and interstitial to the frame's draw list while HostAdsView reports them
 * shown. Positions and sizes are given in reference units around the screen's centre, and shape()
 * and text() turn them into pixels. Each ad adds its backing shapes before the text that belongs
 * on them, and the interstitial follows the banner.
 */
#include "render/HostAdsLayout.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/HostAdsView.h"

namespace qm {

namespace {

// Stand-ins that key the pictures of the host's ads in the renderer's caches.
const Node& key(int which) {
    // Static, so the addresses stay the same from frame to frame and can serve as cache keys. The
    // numbers passed by addHostAds index this list, so both must change together.
    static const Node nodes[] = {Node("hostBanner"), Node("hostBannerText"), Node("hostInterstitialDim"),
                                 Node("hostInterstitialCard"), Node("hostInterstitialText"), Node("hostInterstitialClose"),
                                 Node("hostInterstitialCloseText")};
    return nodes[which];
}

int px(float v) { return int(std::lround(v)); }

void shape(const Engine& eng, int which, const char* kind, Color color, Vec2 at, Vec2 size, float corner,
           std::vector<DrawItem>& out) {
    float k = eng.screen.uiScale();
    DrawItem it;
    it.node = &key(which);
    it.kind = DrawKind::Shape;
    it.ui = true;
    Vec2 c = eng.screen.uiToScreen(at);
    it.cx = c.x;
    it.cy = c.y;
    it.w = it.shape.w = px(size.x * k);
    it.h = it.shape.h = px(size.y * k);
    it.shape.shape = kind;
    it.shape.color = color;
    it.shape.corner = corner * k;
    // A size that rounds to zero pixels adds nothing.
    if (it.w > 0 && it.h > 0) out.push_back(std::move(it));
}

void text(const Engine& eng, int which, const std::string& s, float size, Color color, Vec2 at, float width,
          std::vector<DrawItem>& out) {
    float k = eng.screen.uiScale();
    DrawItem it;
    it.node = &key(which);
    it.part = 1;
    it.kind = DrawKind::Text;
    it.ui = true;
    Vec2 c = eng.screen.uiToScreen(at);
    it.cx = c.x;
    it.cy = c.y;
    it.text.text = s;
    it.text.px = px(size * k);
    it.text.color = color;
    it.text.bold = true;
    // A width of 0 leaves the wrap fields at their defaults. Otherwise both scaled and reference
    // sizes are passed: at scale 0.5, size 44 and width 540 give 22 and 270, beside 44 and 540.
    if (width > 0) {
        it.text.wrapPx = std::max(1, px(width * k));
        it.text.refPx = px(size);
        it.text.refWrap = px(width);
    }
    if (it.text.px >= 2) out.push_back(std::move(it));
}

} // namespace

void addHostAds(const Engine& eng, std::vector<DrawItem>& out) {
    const HostAdsView* host = eng.service<HostAdsView>();
    if (!host) return;
    const Color white{1, 1, 1, 1};
    if (host->hostBannerShown()) {
        // Centre of a banner flush with the edge, positive being up: were the height 1920 and the
        // banner 120, y would be 900 at the top and -900 at the bottom.
        float y = (kRefHeight - HostAdsView::kBannerHeight) / 2.f * (host->hostBannerTop() ? 1.f : -1.f);
        shape(eng, 0, "rect", Color{0.93f, 0.93f, 0.95f, 1}, {0, y}, {kRefWidth, HostAdsView::kBannerHeight}, 0, out);
        text(eng, 1, "Ad  ·  the host's banner", 32, Color{0.25f, 0.27f, 0.32f, 1}, {0, y}, 0, out);
    }
    if (host->hostInterstitialShown()) {
        shape(eng, 2, "rect", Color{0, 0, 0, 0.85f}, {0, 0}, {kRefWidth, kRefHeight}, 0, out);
        shape(eng, 3, "round", Color{0.96f, 0.96f, 0.98f, 1}, {0, 0}, {620, 980}, 36, out);
        text(eng, 4, "Ad\n\nThe host's interstitial", 44, Color{0.2f, 0.22f, 0.28f, 1}, {0, 60}, 540, out);
        float d = HostAdsView::kCloseRadius * 2;
        shape(eng, 5, "circle", Color{0.3f, 0.3f, 0.34f, 1}, {HostAdsView::kCloseX, HostAdsView::kCloseY}, {d, d}, 0, out);
        text(eng, 6, "X", 40, white, {HostAdsView::kCloseX, HostAdsView::kCloseY}, 0, out);
    }
}

} // namespace qm
