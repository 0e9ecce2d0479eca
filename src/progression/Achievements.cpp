/*
 * Runs the achievement prompt from the opening tap to the paid claim. A tap loads the services'
 * list, the answer is cached on the boot object and raises load_achievement there, and update()
 * sees that flag and builds the rows. Each row combines a cached entry with the family's saved
 * roundno and the saved text of claimed names. A claim writes the name, the reward and the next
 * roundno together, then redraws the row from the same cache. Closing destroys the rows and gives
 * back the camera and the banners.
 */
#include "progression/Achievements.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "shell/dovrel_engine.h"
#include "state/GameOutbound.h"
#include "state/Operation.h"
#include "state/StateKeys.h"

namespace qm {

using namespace achievements;

Achievements* Achievements::achievement = nullptr;

namespace {
constexpr const char* kRestInvoke = "trueCollider";
constexpr const char* kCameraInvoke = "enableCam";
constexpr double kCameraBackSeconds = 0.1;

// A part the row template lacks is named once; the row shows without it.
Node* part(Node* row, const std::string& path) {
    Node* n = row->find(path);
    if (!n) warnOnce("Achievements: the row template has no " + path);
    return n;
}
void setLabel(Node* row, const std::string& path, const std::string& text) {
    if (Node* n = part(row, path)) n->setText(text);
}
void show(Node* row, const std::string& path, bool on) {
    if (Node* n = part(row, path)) n->setActive(on);
}
// A family with no saved roundno counts as being on tier I.
int roundnoOf(KeyValueStore& s, int family) { return s.getInt(keys::achievementRoundno(family), 1); }
} // namespace

void Achievements::describe(Fields& f) {
    f.node("achievementPrompt", achievementPrompt);
    f.node("getParent", getParent);
    f.text("achievement_array_p", achievement_array_p);
    f.requirePrefab(achievement_array_p);
    f.requirePath("Engine");
}

// Buttons reach these methods by name; fillRow() writes "achievementClaimBtn" into each claim
// button, so the two spellings must stay equal.
void Achievements::ops(Ops& o) {
    o.add("achievement_fn_new", [this](Node* b) { achievement_fn_new(b); });
    o.add("achievementClaimBtn", [this](Node* b) { achievementClaimBtn(b); });
    o.add("closeAchievementPrompt", [this](Node*) { closeAchievementPrompt(); });
    o.add("achievement_ShowOnGP", [this](Node*) { achievement_ShowOnGP(); });
}

GameServices* Achievements::services() const {
    GameServices* s = engine().service<GameServices>();
    if (!s) warnOnce("Achievements: this run has no game services");
    return s;
}

void Achievements::awake() {
    achievement = this;
    KeyValueStore* s = engine().service<KeyValueStore>();
    // Written only when the key is missing: an existing text records the claimed names, and
    // replacing it would open them to a second claim.
    if (s && !s->hasKey(keys::saveString)) s->setText(keys::saveString, "");
}

void Achievements::onDestroy() {
    // Clears the pointer only if it is still this object, so a newer instance that registered in
    // awake() stays reachable.
    if (achievement == this) achievement = nullptr;
}

void Achievements::start() {
    if (KeyValueStore* s = engine().service<KeyValueStore>()) {
        // Fills in only missing keys, so saved tiers and counts survive each opening of the farm.
        withinOperation(engine(), [&] {
            for (int k = 1; k <= kFamilies; ++k) {
                if (!s->hasKey(keys::achievementRoundno(k))) s->setInt(keys::achievementRoundno(k), 1);
                const char* counter = families()[size_t(k - 1)].counterKey;
                if (!s->hasKey(counter)) s->setInt(counter, 0);
            }
        });
    }
    if (achievementPrompt) achievementPrompt->setActive(false);
    GameServices* gs = services();
    is_login = gs && gs->isSignedIn();
    if (is_login) outbound(engine()).gameServices().reportPendingAchievements();
}

void Achievements::achievement_fn_new(Node* button) {
    // A second tap while the first is answered would open the prompt twice.
    if (button) {
        achieveBt_ = button;
        button->ignoresClicks = true;
        invoke(kRestInvoke, float(kButtonRestSeconds), [this] { trueCollider(); });
    }
    // Drops a flag left by an earlier load, so update() opens the prompt only for an answer that
    // arrives from here on.
    if (dovrel_engine* boot = dovrel_engine::find(engine())) boot->load_achievement = false;
    GameServices* gs = services();
    if (!gs) return;
    const bool wasSignedIn = gs->isSignedIn();
    if (!wasSignedIn) gs->signIn();
    // Asked again because signIn() may or may not have finished when it returns; the list is
    // loaded only if it has.
    is_login = gs->isSignedIn();
    // What was counted before the sign-in goes now, in one report a family.
    if (is_login && !wasSignedIn) outbound(engine()).gameServices().reportPendingAchievements();
    if (is_login) loadAchivements();
    else logInfo("Achievements: not signed in; the prompt opens once the player is");
}

// Ends the rest that achievement_fn_new() gave the button. Forgetting the button afterwards makes
// a repeated call do nothing.
void Achievements::trueCollider() {
    if (achieveBt_) achieveBt_->ignoresClicks = false;
    achieveBt_ = nullptr;
}

void Achievements::loadAchivements() {
    GameServices* gs = services();
    if (!gs) return;
    std::weak_ptr<int> alive = alive_;
    gs->loadAchievements([this, alive](bool ok, std::vector<AchievementState> list) {
        // Checked before anything touches this: the answer can outlive the component, and the
        // token is the only thing it may look at until then.
        if (alive.expired()) return;
        if (!ok) {
            logInfo("Achievements: the services gave no achievement list (signed out or offline)");
            return;
        }
        // The list is stored before the flag goes up, because update() reads the cache as soon as
        // it sees the flag.
        keepInBoot(list);
        if (dovrel_engine* boot = dovrel_engine::find(engine())) boot->load_achievement = true;
    });
}

// Keeps the list as seven parallel text arrays, where index i describes the same achievement in
// each. fromBoot() reads them back, so the order and the exact words "True" and "False" must match
// on both sides.
void Achievements::keepInBoot(const std::vector<AchievementState>& list) {
    dovrel_engine* boot = dovrel_engine::find(engine());
    if (!boot) {
        logWarn("Achievements: no boot object to keep the achievement list on");
        return;
    }
    for (auto* v : {&boot->achievement_str, &boot->achieve_str_name, &boot->achieve_des, &boot->achieve_str_inc_not,
                    &boot->achieve_str_inc_state, &boot->achieve_str_inc_state_total, &boot->achieve_str_complete})
        v->clear();
    for (const auto& a : list) {
        boot->achievement_str.push_back(a.id);
        boot->achieve_str_name.push_back(a.name);
        boot->achieve_des.push_back(a.description);
        boot->achieve_str_inc_not.push_back(a.incremental ? "True" : "False");
        boot->achieve_str_inc_state.push_back(std::to_string(a.currentSteps));
        boot->achieve_str_inc_state_total.push_back(std::to_string(a.totalSteps));
        boot->achieve_str_complete.push_back(a.completed ? "True" : "False");
    }
}

std::vector<AchievementState> Achievements::fromBoot() const {
    std::vector<AchievementState> out;
    dovrel_engine* boot = dovrel_engine::find(engine());
    if (!boot) return out;
    // std::stol throws on text that is no number or does not fit a long; such a step count becomes
    // 0 and the rest of the entry is kept.
    auto number = [](const std::string& t) {
        try {
            return int32_t(std::stol(t));
        } catch (...) {
            return int32_t(0);
        }
    };
    const size_t n = boot->achievement_str.size();
    // Stops at the shortest array, so arrays of unequal length lose the entries at the end instead
    // of being read out of range.
    for (size_t i = 0; i < n && i < boot->achieve_str_name.size() && i < boot->achieve_des.size() &&
                       i < boot->achieve_str_inc_not.size() && i < boot->achieve_str_inc_state.size() &&
                       i < boot->achieve_str_inc_state_total.size() && i < boot->achieve_str_complete.size();
         ++i) {
        AchievementState a;
        a.id = boot->achievement_str[i];
        a.name = boot->achieve_str_name[i];
        a.description = boot->achieve_des[i];
        a.incremental = boot->achieve_str_inc_not[i] == "True";
        a.currentSteps = number(boot->achieve_str_inc_state[i]);
        a.totalSteps = number(boot->achieve_str_inc_state_total[i]);
        a.completed = boot->achieve_str_complete[i] == "True";
        out.push_back(std::move(a));
    }
    return out;
}

void Achievements::update(float) {
    dovrel_engine* boot = dovrel_engine::find(engine());
    if (!boot || !boot->load_achievement) return;
    // Lowered before the prompt opens, so one load opens it once and not again on every frame.
    boot->load_achievement = false;
    cameraMovement::isStopCameraFun = true;
    openAchievePrompt();
    outbound(engine()).ads().hideBanners();
}

Node* Achievements::row(int family) const {
    return family >= 1 && family <= kFamilies ? generateChild[size_t(family - 1)] : nullptr;
}

void Achievements::openAchievePrompt() {
    KeyValueStore* s = engine().service<KeyValueStore>();
    if (!s || !getParent) return;
    // Old rows go first: the loop below takes a filled slot as a family already shown, so a
    // leftover pointer would keep its new row from being made.
    for (Node*& r : generateChild) {
        if (r) engine().destroy(r);
        r = nullptr;
    }
    chileGenerated_count = 0;
    for (const AchievementState& a : fromBoot()) {
        const int k = familyOfName(a.name);
        if (!k) continue;
        const int r = roundnoOf(*s, k);
        // Lets through one entry per family, the one for the tier it shows. At roundno 2 only the
        // " II" name passes; at 4 shownTier() gives 3, so " III" passes and the finished family
        // keeps a row. A roundno outside 1..4 or a repeated entry is skipped.
        if (r < 1 || r > kDone || tierOfName(a.name) != shownTier(r) || generateChild[size_t(k - 1)]) continue;
        Node* rowNode = engine().instantiatePrefab(achievement_array_p, getParent);
        // One failed row ends the whole opening, so the panel is not shown by this call.
        if (!rowNode) {
            logError("Achievements: the row template " + achievement_array_p + " cannot be made");
            return;
        }
        ++chileGenerated_count;
        rowNode->name = "achievement" + std::to_string(k);
        // Rows follow the order of the services' list, not the family number: the first sits at y
        // 0, the second at -100, the third at -200.
        rowNode->transform.pos = {0, -(chileGenerated_count - 1) * kRowSpacing, 0};
        generateChild[size_t(k - 1)] = rowNode;
        fillRow(r, a, rowNode);
    }
    if (achievementPrompt) {
        achievementPrompt->setActive(false);
        openPrompt(*this, achievementPrompt);
    }
}

// A row is in one of three states: progress while the tier is not completed, the claim button once
// it is completed, and the completed mark after the claim. The reward is hidden only in the last.
void Achievements::fillRow(int roundno, const AchievementState& a, Node* rowNode) {
    KeyValueStore* s = engine().service<KeyValueStore>();
    setLabel(rowNode, "achievementName", a.name);
    setLabel(rowNode, "achievementDes", a.description);
    // Stars stand for tiers already claimed: roundno 1 fills none, 3 fills the first two, 4 fills
    // all three.
    for (int j = 1; j <= kTiers; ++j) show(rowNode, "star" + std::to_string(j) + "/fill", j <= roundno - 1);
    const int coins = rewardCoins(a.name);
    setLabel(rowNode, "reward/coin_lbl", std::to_string(coins));
    setLabel(rowNode, "reward/gem_lbl", std::to_string(rewardGems(coins)));
    // Claimed names are saved run together and searched as plain text. "Coin Master I" is
    // therefore also found inside "Coin Master II", which agrees with the claims because a
    // family's tiers are claimed in order.
    const bool claimed = s && s->getText(keys::saveString).find(a.name) != std::string::npos;
    show(rowNode, "achievementCompleted", a.completed && claimed);
    show(rowNode, "claimBtn", a.completed && !claimed);
    show(rowNode, "incremental", !a.completed);
    show(rowNode, "reward", !(a.completed && claimed));
    if (Node* btn = part(rowNode, "claimBtn"); btn && btn->button) {
        // The button comes from the shared row template, so it is pointed at this component's node
        // here; the click then runs the operation registered in ops().
        btn->button->op = "achievementClaimBtn";
        btn->button->target = node()->path();
    }
    // With 30 of 50 steps the text is "30/50" and the bar fills to 0.6. Steps beyond the total
    // stop at a full bar, and a total of 0 gives an empty one without dividing.
    if (a.incremental && !a.completed) {
        setLabel(rowNode, "incremental/text", std::to_string(a.currentSteps) + "/" + std::to_string(a.totalSteps));
        if (Node* fill = part(rowNode, "incremental/bar/fill"); fill && fill->sprite)
            fill->sprite->fill = a.totalSteps > 0 ? std::clamp(float(a.currentSteps) / float(a.totalSteps), 0.f, 1.f) : 0.f;
    }
}

void Achievements::achievementClaimBtn(Node* button) {
    KeyValueStore* s = engine().service<KeyValueStore>();
    Node* rowNode = button ? button->parent() : nullptr;
    if (!s || !rowNode) return;
    int k = 0;
    // The family is found by the row's pointer, so a button whose parent is not a current row
    // leaves k at 0 and is refused below.
    for (int i = 1; i <= kFamilies; ++i)
        if (generateChild[size_t(i - 1)] == rowNode) k = i;
    Node* nameNode = rowNode->find("achievementName");
    const std::string name = nameNode && nameNode->label ? nameNode->label->text : std::string();
    // Only the tier the family is on, completed and not claimed yet, pays: the saved name forbids a repeat.
    const int r = k ? roundnoOf(*s, k) : 0;
    // The test r > kTiers is needed beside the tier comparison: at roundno 4 shownTier() still
    // gives 3, so a " III" name would match a family that has nothing left to claim.
    if (!k || familyOfName(name) != k || tierOfName(name) != shownTier(r) || r > kTiers ||
        s->getText(keys::saveString).find(name) != std::string::npos) {
        logInfo("Achievements: nothing to claim for \"" + name + "\"");
        return;
    }
    bool completed = false;
    // Completion is taken from the cached list, not from the claim button being visible.
    for (const auto& a : fromBoot())
        if (a.name == name) completed = a.completed;
    if (!completed) return;
    // Asked before any write, so a refusal leaves the name, the coins, the gems and the tier as
    // they were.
    if (!s->canWrite()) {
        logWarn("Achievements: the claim of " + name + " cannot be saved now; nothing paid");
        return;
    }
    const int coins = rewardCoins(name);
    // The name, the payment and the tier belong in one operation: a name saved without its coins
    // would lose the reward, and coins without the name could be paid again. Claiming a tier II
    // adds 500 coins and 10 gems and moves roundno from 2 to 3.
    const bool saved = withinOperation(engine(), [&] {
        s->setText(keys::saveString, s->getText(keys::saveString) + name);
        s->setInt(keys::Total_cash, s->getInt(keys::Total_cash) + coins);
        s->setInt(keys::Total_gem, s->getInt(keys::Total_gem) + rewardGems(coins));
        if (r <= kTiers) s->setInt(keys::achievementRoundno(k), r + 1);
    });
    if (!saved) {
        logWarn("Achievements: the claim of " + name + " was not saved; nothing paid");
        return;
    }
    SoundController::play("coinCollectSound");
    if (Farm_UIHandling::FUM) Farm_UIHandling::FUM->resetCoinGemLbl();
    // Must follow the save, since redrawRow() reads the new roundno and the claimed names from the
    // store.
    redrawRow(k);
}

void Achievements::redrawRow(int family) {
    // check_achievementNextPart: the row shows the family's new tier (III again once all are claimed).
    KeyValueStore* s = engine().service<KeyValueStore>();
    Node* rowNode = row(family);
    if (!s || !rowNode) return;
    const int r = roundnoOf(*s, family);
    // Uses the list loaded before the claim, with no new request. If it has no entry for the new
    // tier, the row stays as it was drawn.
    for (const auto& a : fromBoot())
        if (familyOfName(a.name) == family && tierOfName(a.name) == shownTier(r)) {
            fillRow(r, a, rowNode);
            return;
        }
}

void Achievements::closeAchievementPrompt() {
    // The rows are destroyed in the closing callback, not here, so they are still present when the
    // panel starts to close.
    closePrompt(*this, achievementPrompt, kPromptHideDelay, [this] {
        for (Node*& r : generateChild) {
            if (r) engine().destroy(r);
            r = nullptr;
        }
        chileGenerated_count = 0;
    });
    // Undoes what update() did on opening: the camera flag falls 0.1 seconds later, while the
    // banners are asked for at once.
    invoke(kCameraInvoke, float(kCameraBackSeconds), [] { cameraMovement::isStopCameraFun = false; });
    outbound(engine()).ads().showBanners();
}

void Achievements::achievement_ShowOnGP() {
    GameServices* gs = services();
    if (!gs) return;
    // Signed out, this call only starts the sign-in; showing the achievements takes another call.
    if (!gs->isSignedIn()) {
        gs->signIn();
        return;
    }
    // Without a screen of the services' own, the game's prompt is that screen.
    if (!gs->showOwnScreen(GameServices::Screen::Achievements)) loadAchivements();
}

} // namespace qm
