#include <string>
#include <vector>

#include "FarmFixture.h"
#include "engine/Node.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "shell/dovrel_engine.h"
#include "state/GameOutbound.h"

using namespace qm;

// The farm's rating, cloud-save and watch-video pieces as the later features will find them.
class FarmServicePromptsTest : public FarmFixture {};

// Every named piece exists; each prompt and each piece that shows only on an answer starts hidden.
TEST_F(FarmServicePromptsTest, EveryNamedPieceExistsInItsStartingLook) {
    AdsOutbound noVideo;  // the watch-video buttons' look with no video on offer
    outward.install(&noVideo);
    enter();
    struct Case {
        std::string path;
        bool shownInsideItsPrompt;  // false: hidden even once its prompt opens
    };
    std::vector<Case> cases = {
        {"UI Root/rateUs_panel/prompt/rate_Yes_btn", true},
        {"UI Root/rateUs_panel/prompt/rate_Yes_btn/Label", false},
        {"UI Root/rateUs_panel/prompt/crossBtn", true},
        {"UI Root/rateUs_panel/rate_us_submit_prompt", false},
        {"UI Root/rateUs_panel/rate_us_submit_prompt/prompt/Panel/mail_box/Label", true},
        {"UI Root/rateUs_panel/rate_us_submit_prompt/prompt/sendBtn", true},
        {"UI Root/rateUs_panel/rate_us_submit_prompt/prompt/sendBtn/feedBackText", false},
        {"UI Root/rateUs_panel/rate_us_submit_prompt/prompt/crossBtn", true},
        {"UI Root/save_panel/prompt/saveYes", true},
        {"UI Root/save_panel/prompt/saveNo", true},
        {"UI Root/HUD/WV_home_btn", false},
        {"UI Root/exit_panel/prompt/WV_exit_btn", false},
    };
    for (int star = 1; star <= 5; ++star) {
        std::string path = "UI Root/rateUs_panel/prompt/" + std::to_string(star);
        cases.push_back({path, true});
        cases.push_back({path + "/fill", false});
    }
    for (const auto& c : cases) {
        Node* n = eng->find(c.path);
        ASSERT_NE(n, nullptr) << c.path;
        EXPECT_FALSE(n->activeInHierarchy()) << c.path;
        EXPECT_EQ(n->activeSelf(), c.shownInsideItsPrompt) << c.path;
    }
    for (const char* prompt : {"UI Root/rateUs_panel", "UI Root/save_panel"}) {
        ASSERT_NE(eng->find(prompt), nullptr) << prompt;
        EXPECT_FALSE(eng->find(prompt)->activeSelf()) << prompt;
    }
    EXPECT_EQ(text("UI Root/rateUs_panel/rate_us_submit_prompt/prompt/Panel/mail_box/Label"), "Press here to Write");
    eng.reset();
    outward.install(static_cast<AdsOutbound*>(nullptr));
}

// The hub holds the prompts by their fields, so its start, back key and cloud-save check reach them.
TEST_F(FarmServicePromptsTest, TheHubHoldsThePromptsAndTheWatchVideoButtons) {
    enter();
    Farm_UIHandling& hub = *Farm_UIHandling::FUM;
    EXPECT_EQ(hub.rateUs_panel, eng->find("UI Root/rateUs_panel"));
    EXPECT_EQ(hub.rate_us_submit_prompt, eng->find("UI Root/rateUs_panel/rate_us_submit_prompt"));
    EXPECT_EQ(hub.save_panel, eng->find("UI Root/save_panel"));
    EXPECT_EQ(hub.watchVideoButtons, (std::vector<Node*>{eng->find("UI Root/HUD/WV_home_btn"),
                                                         eng->find("UI Root/exit_panel/prompt/WV_exit_btn"),
                                                         eng->find("UI Root/DailyBonus_panel/prompt/WV_dailybonus_btn")}));
}

namespace {
struct VideoOnOffer : AdsOutbound {
    bool offered = true;
    std::vector<int> requested;
    bool rewardedVideoAvailable() const override { return offered; }
    void requestRewardedVideo(int kind) override { requested.push_back(kind); }
};
} // namespace

// The watch-video buttons show only while a video is on offer, and ask for their own reward.
TEST_F(FarmServicePromptsTest, WatchVideoButtonsFollowTheOfferAndAskForTheirReward) {
    VideoOnOffer ads;
    outward.install(&ads);
    enter();
    EXPECT_TRUE(eng->find("UI Root/HUD/WV_home_btn")->activeInHierarchy());
    tap("UI Root/HUD/WV_home_btn");
    EXPECT_EQ(ads.requested, std::vector<int>{AdsOutbound::kRewardHomeCoins});
    ads.offered = false;
    run(0.1);
    EXPECT_FALSE(eng->find("UI Root/HUD/WV_home_btn")->activeSelf());
    EXPECT_FALSE(eng->find("UI Root/exit_panel/prompt/WV_exit_btn")->activeSelf());
    eng.reset();
    outward.install(static_cast<AdsOutbound*>(nullptr));
}


// A cloud save found by the boot object opens the save prompt once, over a frozen camera.
TEST_F(FarmServicePromptsTest, ACloudSaveOpensTheSavePromptOnce) {
    enter();
    dovrel_engine* boot = dovrel_engine::find(*eng);
    ASSERT_NE(boot, nullptr);
    boot->dataOnServer = true;
    run(0.7);
    EXPECT_FALSE(boot->dataOnServer);
    EXPECT_TRUE(eng->find("UI Root/save_panel")->activeInHierarchy());
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    eng->find("UI Root/save_panel")->setActive(false);
    run(0.2);
    EXPECT_FALSE(eng->find("UI Root/save_panel")->activeInHierarchy()) << "the prompt opened a second time";
}
