#pragma once
#include <string>

#include "engine/Component.h"

namespace qm {

class AdEngine;

// Pays the rewarded videos, on the run-wide "Engine". A reward the ad engine reports is paid on
// the next frame, by the kind of the button that asked for the video: coins or gems through the
// congratulation prompt (its Claim banks them), the won level's earnings once more, or the daily
// bonus doubled. While it is there the watch-video buttons may show.
class AdCoVideoAdCalling : public Component {
public:
    enum Reward_Type { Home_Coins = 0, Inapp_Gems, Inapp_Coins, Exit_Coins, Game_Over, daily_bonus, Other };

    static AdCoVideoAdCalling* instance;
    static int reward_type;  // the kind being paid; Other after every payment

    Node* VideoAddCongoPrompt = nullptr;
    std::string coin_img = "coin", gems_img = "gem";
    int amountForVideo = 0;  // the amount the prompt's Claim banks

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;
    void update(float dt) override;

    void RewardRecieved();
    void videoOkyBtn() { bank(false); }
    void videoOkyBtn1() { bank(true); }
    void VideoAddCongoPrompt_Language();

    // The amount a coin or gem reward of this kind pays through the prompt, in this scene.
    int amountFor(int type) const;

private:
    AdEngine* adEngine() const;
    void bank(bool gems);
    void showPrompt(int type);

    bool rewardSeen_ = false;  // taken from the ad engine this frame, paid the next
};

} // namespace qm
