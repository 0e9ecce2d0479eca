/*
 * Runs the daily reward from offer to payment. checkDailyBonus compares the stored date with the
 * clock, saves the new day and opens the panel, whose enabling fills the day items and sets
 * todayReward. A watched video may double that amount while the offer is open; claim_DailyBonus
 * then closes the offer, runs the tick and ends in pay, which adds the amount to the gem or coin
 * total. offerOpen_ ties the steps together: the offer sets it, the claim clears it, and a payment
 * that cannot be saved sets it again.
 */
#include "progression/Dailybonus.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "progression/DailyCycle.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/Operation.h"
#include "state/SavedState.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kTickSequence = "tickAnim";
const Color kFutureOutline{0.46f, 0.43f, 0.34f, 1};
const Color kTodayOutline{0.15f, 0.68f, 0.01f, 1};

void setOutline(Node* label, Color c) {
    if (label && label->label) label->label->outline = c;
}
} // namespace

void Dailybonus::describe(Fields& f) {
    f.node("uibar", uibar, false);
    f.node("Panel_dailyBonus", Panel_dailyBonus, false);
    f.sprite("gemImg", gemImg);
    f.sprite("coinImg", coinImg);
    f.sprite("greenBase", greenBase);
    f.sprite("grayBase", grayBase);
    f.ints("dayAmount", dayAmount);
    f.number("todayReward", todayReward);
    for (int d = 1; d <= dailyCycle::kDays; ++d) f.requirePath("./prompt/Days/Day" + std::to_string(d) + "/tick");
    f.requirePath("./prompt/dailyItem_big/count");
    f.requireSound("uibuttonClickSound");
}

void Dailybonus::ops(Ops& o) {
    o.add("claim_DailyBonus", [this](Node*) { claim_DailyBonus(); });
    o.add("Double_daily_bonus", [this](Node*) { Double_daily_bonus(); });
    o.add("Watch_video_dailybonus_btn", [this](Node*) {
        if (offerOpen_) outbound(engine()).ads().requestRewardedVideo(AdsOutbound::kRewardDailyBonus);
    });
}

void Dailybonus::awake() {
    if (!Panel_dailyBonus) Panel_dailyBonus = node();
    // A wrong length is only logged, because amountOf returns 0 for a day past the end of the
    // list.
    if (dayAmount.size() != size_t(dailyCycle::kDays))
        logError("Dailybonus: the cycle has " + std::to_string(dayAmount.size()) + " days, not " +
                 std::to_string(dailyCycle::kDays) + "; the days it lacks pay nothing");
    GameOutbound& door = outbound(engine());
    if (door.standingIn(door.dailyBonus())) door.install(static_cast<DailyBonusOutbound*>(this));
    else logInfo("Dailybonus: another daily-bonus part answers the door");
}

void Dailybonus::onDestroy() {
    // Gives the door back only if this object still holds it; otherwise the null install would
    // remove another part's answer.
    if (&outbound(engine()).dailyBonus() == this) outbound(engine()).install(static_cast<DailyBonusOutbound*>(nullptr));
}

void Dailybonus::onEnable() { enable_dailyBonus(); }

// Without a store the day reads as 0, for which enable_dailyBonus shows a reward of 0 and leaves
// the day items alone.
int Dailybonus::day() const {
    KeyValueStore* s = engine().service<KeyValueStore>();
    return s ? s->getInt(keys::currentDay) : 0;
}

int Dailybonus::amountOf(int d) const {
    return d >= 1 && size_t(d) <= dayAmount.size() ? dayAmount[size_t(d - 1)] : 0;
}

Node* Dailybonus::dayItem(int d) const { return scenePart(Panel_dailyBonus, "prompt/Days/Day" + std::to_string(d)); }

void Dailybonus::checkDailyBonus() {
    if (Panel_dailyBonus) Panel_dailyBonus->setActive(false);
    KeyValueStore* s = engine().service<KeyValueStore>();
    WallClock* clock = engine().service<WallClock>();
    if (!s || !clock) {
        logWarn("Dailybonus: no store or clock; no daily reward offered");
        return;
    }
    const int64_t now = clock->nowTicks();
    auto last = ticksFromText(s->getText(keys::CurDate3));
    if (!last) {
        // Nothing is offered on a date that cannot be read; the cycle goes on from today.
        logWarn("Dailybonus: CurDate3 is not a timestamp (\"" + s->getText(keys::CurDate3) + "\"); it starts again today");
        if (s->canWrite()) s->setText(keys::CurDate3, ticksToText(now));
        return;
    }
    // Dates count here, not hours: after an offer at 23:59 the next one is due at 00:01.
    if (dailyCycle::calendarDaysBetween(*last, now) <= 0) return;  // the same day, or the clock set back
    if (!s->canWrite()) {
        logWarn("Dailybonus: the state cannot be saved; today's reward is offered on a later visit");
        return;
    }
    const int next = dailyCycle::nextDay(s->getInt(keys::currentDay));
    // The day moves on at the offer, not at the claim, and is saved before anything is shown. The
    // new CurDate3 makes a second check on the same date return early, so one date cannot advance
    // the cycle twice.
    const bool saved = withinOperation(engine(), [&] {
        s->setInt(keys::currentDay, next);
        s->setText(keys::CurDate3, ticksToText(now));
        s->setText(keys::customerStartDate, ticksToText(now));
        addToKey(engine(), keys::DailyReward_achievement, 1);
    });
    if (!saved) {
        logWarn("Dailybonus: today's offer could not be saved; nothing offered");
        return;
    }
    outbound(engine()).gameServices().reportPendingAchievements();
    offerOpen_ = true;
    cameraMovement::isStopCameraFun = true;
    openPrompt(*this, Panel_dailyBonus);  // shows the panel, which fills it
}

// Runs whenever the component is enabled and sets todayReward back to the day's plain amount, so a
// doubling has to come after it.
void Dailybonus::enable_dailyBonus() {
    const int d = day();
    todayReward = 0;
    if (d > 0) {
        todayReward = amountOf(d);
        for (int i = 1; i <= dailyCycle::kDays; ++i) {
            Node* item = dayItem(i);
            if (!item) continue;
            Node* count = item->findChild("count");
            Node* dayLabel = item->findChild("day");
            if (count) count->setText(std::to_string(amountOf(i)));
            if (Node* icon = item->findChild("icon"); icon && icon->sprite)
                icon->sprite->id = dailyCycle::paysGems(i) ? gemImg : coinImg;
            // With d = 5, day 5 turns green, days 6 to 30 turn gray, and all of them lose their
            // tick; days 1 to 4 keep the base and tick they already have.
            if (i >= d) {
                if (item->sprite) item->sprite->id = i > d ? grayBase : greenBase;
                setOutline(count, i > d ? kFutureOutline : kTodayOutline);
                setOutline(dayLabel, i > d ? kFutureOutline : kTodayOutline);
                if (Node* tick = item->findChild("tick")) tick->setActive(false);
            }
        }
    }
    if (Node* big = scenePart(Panel_dailyBonus, "prompt/dailyItem_big/count")) big->setText(std::to_string(todayReward));
    const bool gems = dailyCycle::paysGems(d);
    if (Node* icon = scenePart(Panel_dailyBonus, "prompt/dailyItem_big/icon"); icon && icon->sprite)
        icon->sprite->id = gems ? gemImg : coinImg;
    if (Node* type = scenePart(Panel_dailyBonus, "prompt/dailyItem_big/rewardType")) type->setText(gems ? "GEMS" : "COINS");
    // Day 19 fills 18 / 3 = 6 tenths plus 0.05, so 0.65; day 30 reaches 0.9 + 0.05 + 0.03 = 0.98.
    if (uibar) uibar->setFill(std::clamp(dailyCycle::progress(d), 0.f, 1.f));
}

void Dailybonus::Double_daily_bonus() {
    // A video that ends after the claim began pays nothing more.
    if (!offerOpen_) {
        logInfo("Dailybonus: a doubled reward arrived with no offer open; nothing paid");
        return;
    }
    // Starts from the day's amount and not from todayReward, so a second video does not double
    // again: 50 becomes 100, never 200.
    todayReward = 2 * amountOf(day());
    if (Node* big = scenePart(Panel_dailyBonus, "prompt/dailyItem_big/count")) big->setText(std::to_string(todayReward));
}

void Dailybonus::claim_DailyBonus() {
    if (!offerOpen_ || isSequenceRunning(kTickSequence)) {
        logInfo("Dailybonus: claim ignored; today's reward is paid or being paid");
        return;
    }
    Node* tick = scenePart(dayItem(day()), "tick");
    offerOpen_ = false;  // the claim is taken before it pays, so no second claim can start
    SoundController::play("uibuttonClickSound");
    // A missing tick costs only the animation; the reward is still paid, at once.
    if (!tick) {
        pay();
        return;
    }
    // Emptied first, since a claim repeated after a failed save finds the tick already full.
    tick->setFill(0);
    tick->setActive(true);
    startSequence(kTickSequence, tickAnim(tick));
}

// Fills the tick in steps of 0.1, the last one capped at 1 so that the loop ends, then holds it
// for a moment before paying. A tick without a sprite skips the filling and still pays.
Task Dailybonus::tickAnim(Node* tick) {
    co_await wait(0.001);
    while (tick->sprite && tick->sprite->fill < 1) {
        tick->setFill(std::min(1.f, tick->sprite->fill + 0.1f));
        co_await wait(0.001);
    }
    co_await wait(0.51);
    pay();
}

void Dailybonus::pay() {
    KeyValueStore* s = engine().service<KeyValueStore>();
    const int d = day();
    // Must follow the same rule as the icons in enable_dailyBonus: day 6 pays gems, day 7 pays
    // coins.
    const char* key = dailyCycle::paysGems(d) ? keys::Total_gem : keys::Total_cash;
    if (!s || !s->canWrite() || !withinOperation(engine(), [&] { addToKey(engine(), key, todayReward); })) {
        // Nothing was paid: the offer stays for another claim, and the player hears it failed.
        logWarn("Dailybonus: the reward could not be saved; the offer stays open");
        offerOpen_ = true;
        SoundController::play("errorSound");
        return;
    }
    // Reached only once the total is saved; after a failure the panel stays up and the camera
    // stays frozen for the next claim.
    cameraMovement::isStopCameraFun = false;
    if (Panel_dailyBonus) Panel_dailyBonus->setActive(false);
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
}

} // namespace qm
