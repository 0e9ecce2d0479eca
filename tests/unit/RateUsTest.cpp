#include <string>
#include <vector>

#include "FarmFixture.h"
#include "MarketFixture.h"
#include "engine/Node.h"
#include "farm/cameraMovement.h"
#include "platform/fake/MemoryStore.h"
#include "progression/RatingCount.h"
#include "progression/RateUsPrompt.h"
#include "state/GameOutbound.h"

using namespace qm;

namespace {
constexpr const char* kPrompt = "UI Root/rateUs_panel";
constexpr const char* kForm = "UI Root/rateUs_panel/rate_us_submit_prompt";
constexpr const char* kMailText = "UI Root/rateUs_panel/rate_us_submit_prompt/prompt/Panel/mail_box/Label";

std::string star(int n) { return std::string(kPrompt) + "/prompt/" + std::to_string(n); }

struct BannerCount : AdsOutbound {
    int hidden = 0;
    void hideBanners() override { ++hidden; }
};
} // namespace

// The count only runs once the player has rated; every fifth event opens the prompt.
TEST(RatingCountTest, EveryFifthEventOnceRatedOpensThePrompt) {
    MemoryStore s;
    s.setInt("isRateUsDone", 0);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(countRatingEvent(s));
    EXPECT_EQ(s.getInt("rateUsCount"), 0);
    s.setInt("isRateUsDone", 1);
    std::vector<bool> due;
    for (int i = 0; i < 10; ++i) due.push_back(countRatingEvent(s));
    EXPECT_EQ(due, (std::vector<bool>{false, false, false, false, true, false, false, false, false, true}));
    EXPECT_EQ(s.getInt("rateUsCount"), 0);
}

class FarmRateUsTest : public FarmFixture {
protected:
    void openFromExitPrompt() {
        enter();
        eng->backKey();
        run(0.7);
        ASSERT_TRUE(shown("UI Root/exit_panel"));
        tap("UI Root/exit_panel/prompt/rateBtn");
        run(0.5);
        ASSERT_TRUE(shown(kPrompt));
        ASSERT_FALSE(shown("UI Root/exit_panel"));
    }
    int fills() {
        int n = 0;
        for (int i = 1; i <= 5; ++i) n += shown(star(i) + "/fill");
        return n;
    }
    void rate(int stars) {
        tap(star(stars));
        tap(std::string(kPrompt) + "/prompt/rate_Yes_btn");
        run(0.5);
    }
    void type(const std::string& text) {
        tap(std::string(kForm) + "/prompt/Panel/mail_box");
        eng->pushText({text, 0});
        run(0.1);
    }
};

TEST_F(FarmRateUsTest, StarsFillUpToTheTappedOneAndSubmitNeedsOne) {
    openFromExitPrompt();
    EXPECT_TRUE(cameraMovement::isStopCameraFun);
    EXPECT_EQ(fills(), 0);
    tap(std::string(kPrompt) + "/prompt/rate_Yes_btn");
    EXPECT_TRUE(shown(std::string(kPrompt) + "/prompt/rate_Yes_btn/Label")) << "the hint to choose stars";
    EXPECT_TRUE(shown(kPrompt));
    EXPECT_EQ(store.getInt("isRateUsDone"), 0);
    for (auto [tapped, filled] : std::vector<std::pair<int, int>>{{2, 2}, {4, 4}, {1, 1}, {5, 5}}) {
        tap(star(tapped));
        EXPECT_EQ(fills(), filled) << "after star " << tapped;
        for (int i = 1; i <= filled; ++i) EXPECT_TRUE(shown(star(i) + "/fill")) << i;
    }
}

// Four or five stars: the store page opens, the prompt closes, the adverts hide, the camera is free.
TEST_F(FarmRateUsTest, AHighRatingOpensTheStorePage) {
    BannerCount ads;
    outward.install(&ads);
    openFromExitPrompt();
    ads.hidden = 0;
    rate(4);
    EXPECT_EQ(storePage.opened, 1);
    EXPECT_FALSE(shown(kPrompt));
    EXPECT_EQ(store.getInt("isRateUsDone"), 1);
    EXPECT_GE(ads.hidden, 1);
    EXPECT_FALSE(cameraMovement::isStopCameraFun);
    EXPECT_TRUE(mail.mails.empty());
    eng.reset();
    outward.install(static_cast<AdsOutbound*>(nullptr));
}

// One to three stars open the feedback form; the stars are then dead, the placeholder or an empty
// text sends nothing, and a written text goes to the support mailbox with the form and prompt closed.
TEST_F(FarmRateUsTest, ALowRatingOpensTheFeedbackFormThatMailsItsText) {
    openFromExitPrompt();
    rate(3);
    EXPECT_EQ(storePage.opened, 0);
    EXPECT_EQ(store.getInt("isRateUsDone"), 1);
    ASSERT_TRUE(shown(kForm));
    EXPECT_EQ(count("promptInSound"), 3);  // the exit prompt, the rating prompt, the form
    EXPECT_EQ(text(kMailText), "Press here to Write");
    eng->find(kPrompt)->get<RateUsPrompt>()->rateUsStarsTap(eng->find(star(5)));
    EXPECT_EQ(eng->find(kPrompt)->get<RateUsPrompt>()->starGiven, 3) << "stars are dead under the form";

    const std::string send = std::string(kForm) + "/prompt/sendBtn";
    tap(send);
    EXPECT_TRUE(shown(send + "/feedBackText"));
    type("");
    EXPECT_EQ(text(kMailText), "");
    tap(send);
    EXPECT_TRUE(mail.mails.empty());
    EXPECT_TRUE(shown(kForm));

    type("More cows, please");
    tap(send);
    ASSERT_EQ(mail.mails.size(), 1u);
    EXPECT_EQ(mail.mails[0].subject, "Quillmead/Android");
    EXPECT_EQ(mail.mails[0].body, "More cows, please");
    EXPECT_FALSE(shown(kForm));
    EXPECT_FALSE(shown(kPrompt));
    EXPECT_FALSE(cameraMovement::isStopCameraFun);

    // Opened again, the form starts from its placeholder.
    eng->backKey();
    run(0.7);
    tap("UI Root/exit_panel/prompt/rateBtn");
    run(0.5);
    rate(2);
    EXPECT_EQ(text(kMailText), "Press here to Write");
}

// A mail that fails after the form closed is told to the player.
TEST_F(FarmRateUsTest, AFailedMailSaysItWasNotSent) {
    openFromExitPrompt();
    rate(1);
    type("Too few carrots");
    tap(std::string(kForm) + "/prompt/sendBtn");
    mail.nextSent = false;
    mail.finish();
    run(0.1);
    EXPECT_FALSE(shown(kForm));
    ASSERT_TRUE(shown("Host Overlay/hostToast"));
    EXPECT_NE(text("Host Overlay/hostToast").find("not be sent"), std::string::npos) << text("Host Overlay/hostToast");
}

// Served farm customers count only once the player has rated; the fifth opens the prompt at once.
TEST_F(FarmRateUsTest, TheFifthServedCustomerOpensThePromptOnceRated) {
    enter();
    for (int i = 0; i < 6; ++i) outbound(*eng).rating().checkForRateUs();
    run(0.1);
    EXPECT_FALSE(shown(kPrompt));
    EXPECT_EQ(store.getInt("rateUsCount"), 0);
    store.setInt("isRateUsDone", 1);
    store.setInt("rateUsCount", 3);  // two market wins and a customer before
    outbound(*eng).rating().checkForRateUs();
    run(0.1);
    EXPECT_FALSE(shown(kPrompt));
    outbound(*eng).rating().checkForRateUs();
    run(0.1);
    EXPECT_TRUE(shown(kPrompt));
    EXPECT_EQ(store.getInt("rateUsCount"), 0);
}

class MarketRateUsTest : public MarketFixture {};

// The market's prompt behaves as the farm's; its close buttons are its own.
TEST_F(MarketRateUsTest, TheMarketPromptRatesAndClosesItsOwnWay) {
    returningPlayer();
    open(2);
    play();
    controller()->enableRateUs();
    run(0.5);
    ASSERT_TRUE(shown(kPrompt));
    tap(star(2));
    tap(std::string(kPrompt) + "/prompt/rate_Yes_btn");
    run(0.5);
    ASSERT_TRUE(shown(kForm));
    tap(std::string(kForm) + "/prompt/crossBtn");
    run(1);
    EXPECT_FALSE(shown(kForm));
    EXPECT_TRUE(shown(kPrompt));
    tap(std::string(kPrompt) + "/prompt/crossBtn");
    run(1);
    EXPECT_FALSE(shown(kPrompt));
    EXPECT_EQ(store.getInt("isRateUsDone"), 1);
    controller()->enableRateUs();
    run(0.5);
    tap(star(5));
    tap(std::string(kPrompt) + "/prompt/rate_Yes_btn");
    EXPECT_EQ(storePage.opened, 1);
    EXPECT_FALSE(shown(kPrompt));
}
