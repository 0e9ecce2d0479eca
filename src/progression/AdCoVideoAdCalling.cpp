/*
 * Pays the reward of a watched video. update() takes a reward from the ad engine, remembers its
 * kind in reward_type and pays it on the next frame through RewardRecieved(). Game_Over and
 * daily_bonus are passed on to whatever they double, while the other kinds set amountForVideo and
 * show a prompt. bank() then adds that amount to the saved coins or gems, and keeps it waiting if
 * the save fails.
 */
#include "progression/AdCoVideoAdCalling.h"

#include "ads/AdEngine.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "progression/CurrencyLabels.h"
#include "progression/Dailybonus.h"
#include "shell/Prompts.h"
#include "shell/SceneNames.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/Operation.h"
#include "state/SavedState.h"
#include "state/StateKeys.h"

namespace qm {

AdCoVideoAdCalling* AdCoVideoAdCalling::instance = nullptr;
// Holds the kind between the frame that takes a reward and the frame that pays it;
// RewardRecieved() sets it back to Other.
int AdCoVideoAdCalling::reward_type = AdCoVideoAdCalling::Other;

namespace {
struct PromptTexts {
    const char* language;
    const char* received;  // "prompt/videoBg/lbl_2"
    const char* title;     // "prompt/lbl"
    const char* claim;     // "prompt/videoBg/okBtn/Label"
};
// The first text of each row is compared exactly with the saved language_select text, so changing
// its spelling would cut that language off from its translations.
constexpr PromptTexts kLanguages[] = {
    {"english", "You have received", "Rewards!", "Claim"},
    {"france", "Vous avez reçu", "Récompenses!", "revendication"},
    {"german", "Du hast erhalten", "Belohnt!", "Anspruch"},
    {"spanish", "Has recibido", "recompensas!", "Reclamación"},
    {"italian", "Hai ricevuto", "Premi!", "Richiesta"},
    {"portuguese", "Você recebeu", "Recompensas!", "reivindicação"},
    {"russian", "Вы получили", "Награды!", "Запрос"},
    {"japenese", "あなたは受け取った", "報酬！", "請求"},
    {"korean", "당신은 받았습니다", "보상!", "청구"},
};

// A kind below Home_Coins, or from Other upwards, becomes Other and so still gets an amount from
// amountFor().
int typeOf(int kind) {
    return kind >= AdCoVideoAdCalling::Home_Coins && kind < AdCoVideoAdCalling::Other ? kind : AdCoVideoAdCalling::Other;
}
} // namespace

void AdCoVideoAdCalling::describe(Fields& f) {
    f.node("VideoAddCongoPrompt", VideoAddCongoPrompt, false);
    f.sprite("coin_img", coin_img);
    f.sprite("gems_img", gems_img);
    f.requireSound("promptInSound");
}

void AdCoVideoAdCalling::ops(Ops& o) {
    o.add("videoOkyBtn", [this](Node*) { videoOkyBtn(); });
    o.add("videoOkyBtn1", [this](Node*) { videoOkyBtn1(); });
}

void AdCoVideoAdCalling::awake() {
    // The first component to wake keeps the pointer; a later one does not replace it.
    if (!instance) instance = this;
    if (VideoAddCongoPrompt) VideoAddCongoPrompt->setActive(false);
    else logWarn("AdCoVideoAdCalling: no congratulation prompt; coin and gem rewards are banked without one");
}

void AdCoVideoAdCalling::onDestroy() {
    if (instance == this) instance = nullptr;
    // Takes back the true that update() sets on each frame, since this component no longer
    // collects rewards.
    if (AdEngine* ads = adEngine()) ads->setRewardsPaid(false);
}

// Null when the run's ads object is not an AdEngine; callers then leave rewards alone.
AdEngine* AdCoVideoAdCalling::adEngine() const { return dynamic_cast<AdEngine*>(&outbound(engine()).ads()); }

void AdCoVideoAdCalling::update(float) {
    // The reward seen last frame is paid now; the next one is taken from the engine after it.
    if (rewardSeen_) {
        rewardSeen_ = false;
        RewardRecieved();
    }
    AdEngine* ads = adEngine();
    if (!ads) return;
    ads->setRewardsPaid(true);
    // A reward taken in frame 10 is paid at the start of frame 11, before another takeReward() can
    // overwrite reward_type.
    if (ads->takeReward()) {
        reward_type = typeOf(ads->rewardKind());
        rewardSeen_ = true;
    }
}

int AdCoVideoAdCalling::amountFor(int type) const {
    switch (type) {
    case Home_Coins:
    case Exit_Coins: return 100;
    case Inapp_Gems: return 10;
    case Inapp_Coins: return 50;
    // Reached by Other: 50 in the home scene, 1 elsewhere. RewardRecieved() deals with Game_Over
    // and daily_bonus before it asks for an amount.
    default: return engine().sceneName() == scenes::home ? 50 : 1;
    }
}

void AdCoVideoAdCalling::RewardRecieved() {
    const int type = reward_type;
    if (type == Game_Over) {
        // The won market level doubles its own earnings, once; another scene has nothing to double.
        Node* root = engine().sceneName() == scenes::market_gameplayD ? engine().find("UI Root") : nullptr;
        // Becomes true at the first component that answers the operation, and the loop stops
        // there, so the earnings are not doubled by a second one.
        bool answered = false;
        if (root)
            for (auto& c : root->components())
                if ((answered = c->callOp("WV_Win_reward"))) break;
        if (!answered) logInfo("rewarded video: the won level it doubles is gone; nothing paid");
    } else if (type == daily_bonus) {
        Node* panel = engine().find("UI Root/DailyBonus_panel");
        if (Dailybonus* bonus = panel ? panel->get<Dailybonus>() : nullptr) bonus->Double_daily_bonus();
        else logInfo("rewarded video: the daily bonus it doubles is gone; nothing paid");
    } else {
        // A second reward before Claim replaces the amount waiting.
        amountForVideo = amountFor(type);
        showPrompt(type);
    }
    reward_type = Other;
}

void AdCoVideoAdCalling::showPrompt(int type) {
    const bool gems = type == Inapp_Gems;
    // With no prompt there is no Claim button to wait for, so the amount is banked at once.
    if (!VideoAddCongoPrompt) {
        bank(gems);
        return;
    }
    // One button serves both currencies, so its operation is rewritten for each reward; a leftover
    // value would send gems down the coin path or the reverse.
    if (Node* ok = scenePart(VideoAddCongoPrompt, "prompt/videoBg/okBtn"); ok && ok->button)
        ok->button->op = gems ? "videoOkyBtn1" : "videoOkyBtn";
    if (Node* icon = scenePart(VideoAddCongoPrompt, "prompt/videoBg/coinImg"); icon && icon->sprite)
        icon->sprite->id = gems ? gems_img : coin_img;
    if (Node* amount = scenePart(VideoAddCongoPrompt, "prompt/videoBg/videoAmount"))
        amount->setText(std::to_string(amountForVideo));
    VideoAddCongoPrompt_Language();
    openPrompt(*this, VideoAddCongoPrompt);
}

void AdCoVideoAdCalling::bank(bool gems) {
    Node* prompt = VideoAddCongoPrompt;
    if (prompt && (!prompt->activeSelf() || prompt->ignoresClicks)) return;  // closing: Claim is dead
    KeyValueStore* s = engine().service<KeyValueStore>();
    const char* key = gems ? keys::Total_gem : keys::Total_cash;
    const int amount = amountForVideo;
    // The tests run left to right, so a missing or unwritable store ends the attempt before an
    // operation starts. An amount of 0 or less skips saving and just closes the prompt.
    if (amount > 0 && (!s || !s->canWrite() || !withinOperation(engine(), [&] { addToKey(engine(), key, amount); }))) {
        // Nothing banked: the prompt stays with its amount for another Claim.
        logWarn("rewarded video: the reward could not be saved; it waits for another claim");
        SoundController::play("errorSound");
        return;
    }
    // Zeroed only after the save has succeeded, so a failed claim keeps its amount and a repeated
    // call cannot bank the same one twice.
    amountForVideo = 0;
    if (prompt) closePrompt(*this, prompt);
    refreshCurrencyLabels(engine());
}

// A language without a row in kLanguages leaves the prompt's texts as they already are.
void AdCoVideoAdCalling::VideoAddCongoPrompt_Language() {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (!s || !VideoAddCongoPrompt) return;
    const std::string language = s->getText(keys::language_select);
    for (const PromptTexts& t : kLanguages) {
        if (language != t.language) continue;
        if (Node* l = scenePart(VideoAddCongoPrompt, "prompt/videoBg/lbl_2")) l->setText(t.received);
        if (Node* l = scenePart(VideoAddCongoPrompt, "prompt/lbl")) l->setText(t.title);
        if (Node* l = scenePart(VideoAddCongoPrompt, "prompt/videoBg/okBtn/Label")) l->setText(t.claim);
        return;
    }
}

} // namespace qm
