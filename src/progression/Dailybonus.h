#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Sequence.h"
#include "state/GameOutbound.h"

namespace qm {

// The daily reward's panel on the farm ("UI Root/DailyBonus_panel"). It answers the farm's daily
// check through the outbound door while the farm is open. An offer pays once: a claim while the
// tick runs, or after it, pays nothing more.
class Dailybonus : public Component, public DailyBonusOutbound {
public:
    Node* uibar = nullptr;            // the bar along the cycle
    Node* Panel_dailyBonus = nullptr;  // the panel shown and hidden
    std::string gemImg = "gem", coinImg = "coin";
    std::string greenBase = "dailyDayGreen", grayBase = "dailyDayGray";
    std::vector<int> dayAmount;  // the cycle, day 1 first
    int todayReward = 0;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    void checkDailyBonus() override;
    void enable_dailyBonus();
    void claim_DailyBonus();
    void Double_daily_bonus();  // the rewarded video started from the panel was watched

    bool offerOpen() const { return offerOpen_; }

private:
    bool offerOpen_ = false;  // today's offer shown and not paid yet

    int day() const;
    int amountOf(int day) const;
    Node* dayItem(int day) const;
    Task tickAnim(Node* tick);
    void pay();
};

} // namespace qm
