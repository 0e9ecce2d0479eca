#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "state/GameOutbound.h"

namespace qm {

// The currency shop ("UI Root/InAppPrompt", on the farm and in the counter store): six coin
// packs bought with gems on its coin page, and on its gem page the ways to get gems. Gems are not
// sold for money in this edition: the gem page says so and offers the video instead. A coin
// shortage opens it on its coin page, through the door's farmParts() while its scene is open.
class InAppHandler : public Component, public FarmPartsOutbound {
public:
    static constexpr int kPacks = 6;

    // Index n - 1 is pack n.
    std::vector<int> coinAmount{100, 300, 600, 1400, 4000, 10000};
    std::vector<int> coinBuyPrice{10, 25, 50, 100, 250, 500};
    Node* coinPage = nullptr;
    Node* gemPage = nullptr;
    Node* coinTab = nullptr;
    Node* gemTab = nullptr;
    std::string tabSelected = "buttonGreen", tabUnselected = "buttonGrey";
    Node* Watch_video_coins_btn = nullptr;
    Node* Watch_video_gems_btn = nullptr;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;
    void update(float dt) override;

    void openCurrencyShop(bool coinPage) override;
    void coin_btn() { openFromButton(true); }
    void gem_btn() { openFromButton(false); }
    void openInAppPrompt(bool isCoin);
    void BuyCoin(Node* button);
    void cross_Prompt();

    bool isOpen() const;

private:
    void openFromButton(bool coins);
    void showPage(bool coins);
    int packOf(const Node* button) const;

    bool frozeCamera_ = false;  // the shop froze the farm camera when it opened
};

} // namespace qm
