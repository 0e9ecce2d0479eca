/*
 * Builds the book of level buttons from stored progress, shows the chosen level's target prompt
 * and runs the loading bar into the market. awake() loads the progress arrays, collects the pages
 * and styles the buttons, in that order, because each step reads what the one before it left. A
 * tap on an open level fills the preview fields through dataEntry(), and the labels and the
 * shortage check then read those fields. goBtn() starts the loading bar with loadGamePlay() as its
 * callback. Page turns run as timed sequences that re-stack the pages and keep the page buttons
 * off until they finish.
 */
#include "progression/LevelsHandling.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelPreview.h"
#include "progression/LevelProgress.h"
#include "shell/ClockText.h"
#include "shell/LoadingBar.h"
#include "shell/Prompts.h"
#include "shell/SceneNames.h"
#include "shell/SoundController.h"
#include "state/ItemStock.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

std::vector<int> LevelsHandling::levelDetail;
std::vector<int> LevelsHandling::levelBatch;
int LevelsHandling::maxOpenLevel = 0;
int LevelsHandling::selectedLevel = 0;
bool LevelsHandling::openOnArrival = false;

namespace {

// Target prompt parts the code reaches by path.
constexpr const char* kItemBg = "prompt/item_bg";
constexpr const char* kItemGrid = "prompt/Scroll View";
constexpr const char* kNotiBtn = "prompt/noti_btn";
constexpr const char* kLevelNo = "prompt/level_no";
constexpr const char* kFillBatch = "prompt/unfill_batch/fill_batch";
// Resolved below two different roots: the target prompt and the level screen both have a close
// button at this path.
constexpr const char* kCrossBtn = "prompt/crossBtn";

// A null root gives null without a log line, since the scene field itself is absent; a root that
// lacks the path is logged. Callers must test the result either way.
Node* part(Node* root, const char* path) {
    if (!root) return nullptr;
    Node* n = root->find(path);
    if (!n) logWarn("LevelsHandling: no " + root->path() + "/" + path);
    return n;
}

void setShown(Node* root, const char* path, bool shown) {
    if (Node* n = part(root, path)) n->setActive(shown);
}

void playPress(Engine& engine, Node* button) {
    if (button && button->animator) playAnimation(button, "press", engine.anims());
}

// k for a node named "panel<k>"; 0 for any other name.
int pageNumberOf(const Node* n) {
    // Passing 0 as the start position makes rfind test the prefix only. "panel7" gives 7, while
    // "panel13" falls outside the twelve pages and gives 0.
    if (!n || n->name.rfind("panel", 0) != 0) return 0;
    auto k = parseInt32(n->name.substr(5));
    return k && *k >= 1 && *k <= LevelsHandling::kPageCount ? *k : 0;
}

} // namespace

// A level outside the ladder, such as 71 or -1, becomes 0, the value for no chosen level. The
// progress arrays stay empty until awake() fills them.
void LevelsHandling::beginRun(int level) {
    levelDetail.clear();
    levelBatch.clear();
    maxOpenLevel = 0;
    selectedLevel = level >= 1 && level <= kLevelCount ? level : 0;
    openOnArrival = false;
}

void LevelsHandling::describe(Fields& f) {
    f.node("LevelScreen_panel", LevelScreen_panel);
    f.node("target_panel", target_panel);
    f.node("customerLabel", customerLabel);
    f.node("coinLabel", coinLabel);
    f.node("timeLabel", timeLabel);
    f.node("loadingScreen_panel", loadingScreen_panel);
    f.node("nextBtn", nextBtn);
    f.node("backBtn", backBtn);
    f.node("barFill", barFill);
    f.sprites("countersItem", countersItem);
    // Only scene shape and sounds are declared here; the code still tests for null wherever it
    // uses these parts.
    for (const char* p : {kItemBg, kItemGrid, kNotiBtn, kLevelNo, kFillBatch, kCrossBtn})
        f.requirePath(std::string("./**/target_panel/") + p);
    f.requirePath("./**/LevelScreen_panel/prompt/crossBtn");
    for (int k = 1; k <= kPageCount; ++k) f.requirePath("./**/LevelScreen_panel/**/panel" + std::to_string(k));
    for (const char* e : {"scrollSound", "targetStartButton", "uibuttonClickSound", "promptInSound"}) f.requireSound(e);
}

// These strings are the names by which the actions are reached, and openLevelScreen() passes
// "panel_Active" to invoke() by name, so a rename has to be made in both places.
void LevelsHandling::ops(Ops& o) {
    o.add("openLevelScreen", [this](Node*) { openLevelScreen(); });
    o.add("panel_Active", [this](Node*) { panel_Active(); });
    o.add("levelBtn_click", [this](Node* b) { levelBtn_click(b); });
    o.add("noti_btn", [this](Node*) { noti_btn(); });
    o.add("goBtn", [this](Node*) { goBtn(); });
    o.add("levelNextBtn", [this](Node* b) { levelNextBtn(b); });
    o.add("levelbackBtn", [this](Node* b) { levelbackBtn(b); });
    o.add("targetBtn", [this](Node* b) { targetBtn(b); });
}

KeyValueStore* LevelsHandling::store() const { return engine().service<KeyValueStore>(); }

// True only when a store exists, which is why callers may dereference store() after this has
// returned true.
bool LevelsHandling::farmTutorialRuns() const {
    KeyValueStore* s = store();
    return s && getFlag(*s, keys::isTutorialActive);
}

void LevelsHandling::awake() {
    currentPanelNo = 0;
    // collectPages() appends to this list, so it must be empty first, or the level N at index N -
    // 1 rule would break.
    AllLevels.clear();
    if (KeyValueStore* s = store()) {
        levelDetail = loadOrSeedLevelDetail(*s);
        levelBatch = loadOrSeedLevelBatch(*s);
    } else {
        logError("LevelsHandling: no state store; the level screen shows a first start");
        levelDetail = firstStartLevelDetail();
        levelBatch = firstStartLevelBatch();
    }
    maxOpenLevel = maxOpenLevelOf(levelDetail);
    pageDepth_.fill(0);
    collectPages();
    styleLevelButtons();
    if (LevelScreen_panel) LevelScreen_panel->setActive(false);
    else logWarn("LevelsHandling: no LevelScreen_panel; the level screen cannot open");
    if (loadingScreen_panel) loadingScreen_panel->setActive(false);
    if (target_panel) target_panel->setActive(false);
}

// Refreshes progress in memory without writing the store. The buttons are not restyled here; their
// look dates from awake().
void LevelsHandling::onEnable() {
    if (KeyValueStore* s = store()) levelDetail = readLevelDetail(*s);
    maxOpenLevel = maxOpenLevelOf(levelDetail);
}

void LevelsHandling::start() {
    if (!openOnArrival) return;
    // Cleared before the screen opens so that one request opens it once and a later visit to the
    // farm starts closed.
    openOnArrival = false;
    openLevelScreen();
}

// Walks the pages in number order, so that the buttons line up as level N at index N - 1. A page
// that is absent stays null in AllPanels and adds no buttons, which moves the buttons of later
// pages to lower indexes; the count and name checks at the end report such a shift.
void LevelsHandling::collectPages() {
    AllPanels.assign(kPageCount, nullptr);
    for (int k = 1; k <= kPageCount; ++k) {
        Node* p = LevelScreen_panel ? LevelScreen_panel->find("**/panel" + std::to_string(k)) : nullptr;
        if (!p) {
            logError("LevelsHandling: the level screen has no page panel" + std::to_string(k));
            continue;
        }
        AllPanels[size_t(k - 1)] = p;
        // The rest position must be taken before a turn clip moves the page; resetPage() puts the
        // page back here.
        pageHome_[size_t(k - 1)] = p->transform.pos;
        // Every child but the last is a level button.
        for (size_t i = 0; i + 1 < p->childCount(); ++i) AllLevels.push_back(p->child(i));
        p->setActive(false);
    }
    if (AllLevels.size() != size_t(kLevelCount))
        logError("LevelsHandling: the pages hold " + std::to_string(AllLevels.size()) + " level buttons, expected " +
                 std::to_string(kLevelCount));
    for (size_t j = 0; j < AllLevels.size(); ++j)
        if (AllLevels[j]->name != std::to_string(j + 1))
            logWarn("LevelsHandling: level button " + std::to_string(j + 1) + " is named \"" + AllLevels[j]->name + "\"");
}

// Gives each button its won mark and colours, and picks the page the book opens on. A level that
// is open and won keeps the label colour the scene gave it.
void LevelsHandling::styleLevelButtons() {
    int newestPage = 0;
    for (size_t j = 0; j < AllLevels.size() && j < size_t(kLevelCount); ++j) {
        Node* b = AllLevels[j];
        const int level = int(j) + 1;
        Node* batch = b->findChild("batch");
        Node* no = b->findChild("level_no");
        if (!batch || !no || !no->label) {
            logWarn("LevelsHandling: level button " + b->path() + " lacks its \"batch\" or \"level_no\" label");
            continue;
        }
        const bool open = isLevelOpen(levelDetail, level), won = isLevelWon(levelBatch, level);
        // Needs both flags, so a won entry on a locked level shows no mark.
        batch->setActive(open && won);
        if (open && !won) {
            no->label->color = kOpenColour;
            // Levels are visited in rising order and a later hit overwrites an earlier one. With
            // levels 1 to 8 open and 1 to 6 won, both 7 and 8 hit, and the page of 8 remains.
            if (int k = pageNumberOf(b->parent())) newestPage = k;
        } else if (!open) {
            no->label->color = kLockedColour;
            no->label->effect = kLockedEffect;
        }
    }
    // The book opens on the page of the newest open level not yet won; when all are won, on page 1.
    currentPanelNo = newestPage;
    if (newestPage) showPage(newestPage);
    if (backBtn) backBtn->setActive(currentPanelNo > 1);
    if (nextBtn) nextBtn->setActive(currentPanelNo < kPageCount);
}

Node* LevelsHandling::page(int k) const {
    return k >= 1 && size_t(k) <= AllPanels.size() ? AllPanels[size_t(k - 1)] : nullptr;
}

int LevelsHandling::pageDepth(int k) const { return k >= 1 && k <= kPageCount ? pageDepth_[size_t(k - 1)] : 0; }

void LevelsHandling::resetPage(int k) {
    Node* p = page(k);
    if (!p) return;
    // A finished turn clip would keep writing its last pose; the page goes back to rest.
    if (p->animator) {
        p->animator->clip.clear();
        p->animator->playing = false;
    }
    p->transform.rot = 0;
    // page(k) returned a node, so k is within 1 to 12 and collectPages() has filled this entry.
    p->transform.pos = pageHome_[size_t(k - 1)];
    p->transform.scale = {1, 1, 1};
    p->alpha = 1;
}

// Resets the page before activating it, because a page turned away earlier was only hidden and may
// still hold the end pose of its clip.
void LevelsHandling::showPage(int k) {
    Node* p = page(k);
    if (!p) {
        logWarn("LevelsHandling: no page " + std::to_string(k) + " to show");
        return;
    }
    resetPage(k);
    p->setActive(true);
}

// Records the depth, then rebuilds the order of the pages under their parent to match it. The
// depth is kept even when the page node is absent.
void LevelsHandling::setPageDepth(int k, int depth) {
    if (k < 1 || k > kPageCount) return;
    pageDepth_[size_t(k - 1)] = depth;
    // Draw order follows scene order, so the pages are re-stacked among their siblings.
    Node* p = page(k);
    Node* parent = p ? p->parent() : nullptr;
    if (!parent) return;
    std::vector<Node*> pages;
    // The second test drops a child that has a page-like name but is not the node collected for
    // that number.
    for (auto& c : parent->children())
        if (pageNumberOf(c.get()) && page(pageNumberOf(c.get())) == c.get()) pages.push_back(c.get());
    // Sorted from low to high, so the deepest value is added last and draws on top. Pages of equal
    // depth keep their present order: with depths 0, 6, 5 for pages 1, 2, 3 the result is 1, 3, 2.
    std::stable_sort(pages.begin(), pages.end(),
                     [this](Node* a, Node* b) { return pageDepth(pageNumberOf(a)) < pageDepth(pageNumberOf(b)); });
    // Owns the pages between detach and addChild, so the nodes live on while they have no parent.
    // All of them are detached before the first is added back, which puts them in sorted order at
    // the end of the child list.
    std::vector<std::unique_ptr<Node>> held;
    for (Node* n : pages) held.push_back(parent->detach(n));
    for (auto& n : held) parent->addChild(std::move(n));
}

// Switches both page buttons, hidden or not, so that a second tap cannot start another turn while
// one is running.
void LevelsHandling::setPageButtonsInteractable(bool on) {
    for (Node* b : {nextBtn, backBtn}) {
        if (!b) continue;
        if (b->button) b->button->interactable = on;
        if (b->collider) b->collider->enabled = on;
    }
}

void LevelsHandling::openLevelScreen() {
    if (!LevelScreen_panel) {
        logWarn("LevelsHandling: no level screen to open");
        return;
    }
    openPrompt(*this, LevelScreen_panel);
    // The farm tutorial leads the player on to a level, so the screen cannot be closed then.
    setShown(LevelScreen_panel, kCrossBtn, !farmTutorialRuns());
    if (farmTutorialRuns()) outbound(engine()).farmTutorial().resetTutorial(false, true);
    // The page appears after a delay of 0.12, once the prompt has begun to open.
    invoke("panel_Active", float(kPanelDelay));
}

void LevelsHandling::panel_Active() {
    if (currentPanelNo < 1) currentPanelNo = 1;
    // styleLevelButtons() may have activated this page already; it is switched off and shown
    // afresh from its rest pose.
    if (Node* p = page(currentPanelNo)) p->setActive(false);
    showPage(currentPanelNo);
}

// The button's name is its level number. A locked level returns before selectedLevel changes, so
// the earlier choice stands.
void LevelsHandling::levelBtn_click(Node* button) {
    if (!button) return;
    auto n = parseInt32(button->name);
    if (!n) {
        logWarn("levelBtn_click: " + button->path() + " is not named by a level number");
        return;
    }
    // Reads the store again, so the test uses current progress and not what was loaded when the
    // farm opened.
    if (KeyValueStore* s = store()) levelDetail = readLevelDetail(*s);
    if (!isLevelOpen(levelDetail, *n)) return;
    selectedLevel = *n;
    // Must come before placeTargetLabels() and checkForLevelCondition(), which work from the
    // fields it fills.
    dataEntry(*n);
    if (!target_panel) {
        logWarn("LevelsHandling: no target_panel to show level " + std::to_string(*n));
        return;
    }
    openPrompt(*this, target_panel);
    setShown(target_panel, kItemBg, false);
    setShown(target_panel, kItemGrid, false);
    placeTargetLabels();
    if (Node* l = part(target_panel, kLevelNo)) l->setText("Level " + std::to_string(*n));
    setShown(target_panel, kFillBatch, isLevelWon(levelBatch, *n));
    checkForLevelCondition();
    // Choosing a level is the farm tutorial's last step; from here the player can only go on.
    bool tutorial = farmTutorialRuns();
    // Its last bubble (the target brief) is shown while the tutorial still runs.
    if (tutorial) outbound(engine()).farmTutorial().resetTutorial(false, true);
    if (tutorial) setFlag(*store(), keys::isTutorialActive, false);
    setShown(target_panel, kCrossBtn, !tutorial);
}

void LevelsHandling::placeTargetLabels() {
    const TargetLayout layout = targetLayout(levelTargetType);
    auto place = [](Node* label, const char* name, TargetLabelPlace where, const std::string& text) {
        if (!label) {
            logWarn(std::string("LevelsHandling: no ") + name);
            return;
        }
        label->setText(text);
        label->setActive(where.shown);
        label->transform.pos.x = where.x;
        label->transform.pos.y = kTargetLabelY;
    };
    place(customerLabel, "customerLabel", layout.customers, std::to_string(totalLevelCustomer));
    place(coinLabel, "coinLabel", layout.coins, std::to_string(levelTarget));
    // The same clock text the market counts down with.
    place(timeLabel, "timeLabel", layout.time, clockText(levelTime));
}

void LevelsHandling::dataEntry(int levelNo) {
    // Zeroed first, so a level without a preview asks for no items.
    countersItemRequestNo.assign(kItemCount, 0);
    auto preview = levelPreview(levelNo);
    if (!preview) {
        logWarn("LevelsHandling: level " + std::to_string(levelNo) + " is not on the ladder; nothing to preview");
        return;
    }
    levelTargetType = preview->targetType;
    levelTime = preview->time;
    totalLevelCustomer = preview->customers;
    levelTarget = preview->target;
    countersItemRequestNo.assign(preview->requests.begin(), preview->requests.end());
}

// Compares the level's requests with the market stock, shows the notice button if something is
// short and fills one grid slot per short item. The grid itself stays hidden until noti_btn()
// shows it.
void LevelsHandling::checkForLevelCondition() {
    sortageItem.clear();
    std::vector<int> stock;
    if (KeyValueStore* s = store()) stock = ItemStock::marketStore.read(*s);
    std::array<int, kItemCount> asked{};
    // Copies no more than either side holds, so a request list of another length cannot overrun
    // the array.
    std::copy_n(countersItemRequestNo.begin(), std::min(countersItemRequestNo.size(), asked.size()), asked.begin());
    sortageItem = shortageItems(asked, stock);

    Node* noti = part(target_panel, kNotiBtn);
    if (noti) noti->setActive(!sortageItem.empty());
    if (sortageItem.empty()) return;

    Node* grid = part(target_panel, kItemGrid);
    if (!grid) return;
    // Slots are named from "item1" and the loop ends at the first name not found. With four slots
    // and two short items, slots 1 and 2 are filled, 3 and 4 are hidden, and k ends at 5.
    size_t k = 1;
    for (;; ++k) {
        Node* slot = grid->findChild("item" + std::to_string(k));
        if (!slot) break;
        bool used = k <= sortageItem.size();
        slot->setActive(used);
        if (!used) continue;
        const int item = sortageItem[k - 1];
        if (slot->sprite && size_t(item) <= countersItem.size()) slot->sprite->id = countersItem[size_t(item - 1)];
        else logWarn("LevelsHandling: no picture for item " + std::to_string(item) + " in " + slot->path());
        // Item numbers start at 1, so item 3 reads index 2. With 2 in stock and 5 asked for the
        // text is "2/5"; an item beyond the end of the stock list counts as 0.
        const int have = size_t(item) <= stock.size() ? stock[size_t(item - 1)] : 0;
        const std::string count = std::to_string(have) + "/" + std::to_string(asked[size_t(item - 1)]);
        if (Node* c = slot->findChild("count")) c->setText(count);
        else logWarn("LevelsHandling: " + slot->path() + " has no \"count\" label");
    }
    if (k - 1 < sortageItem.size())
        logWarn("LevelsHandling: " + std::to_string(sortageItem.size()) + " short items but only " +
                std::to_string(k - 1) + " slots");
}

void LevelsHandling::noti_btn() {
    setShown(target_panel, kItemBg, true);
    setShown(target_panel, kItemGrid, true);
    SoundController::play("uibuttonClickSound");
}

void LevelsHandling::goBtn() {
    if (isSequenceRunning("barFill_anim")) return;  // go tapped again while loading
    if (loadingScreen_panel) {
        showLoadingTip(engine(), loadingScreen_panel);
        loadingScreen_panel->setActive(true);
    } else {
        logWarn("LevelsHandling: no loading panel");
    }
    if (farmTutorialRuns()) setFlag(*store(), keys::isTutorialActive, false);
    SoundController::play("targetStartButton");
    // Emptied before the sequence starts, so the bar does not show an earlier fill.
    if (barFill) barFill->setFill(0);
    startSequence("barFill_anim", runLoadingBar(barFill, [this] { loadGamePlay(); }));
}

const char* LevelsHandling::sceneAfterGo(bool marketTutorialPending) {
    return marketTutorialPending ? scenes::market_gameplayD : scenes::market_Upgrade;
}

// Without a store the market tutorial counts as not pending, which leads to market_Upgrade.
void LevelsHandling::loadGamePlay() {
    KeyValueStore* s = store();
    const std::string scene = sceneAfterGo(s && getFlag(*s, keys::isTutorial_MarketActive));
    logInfo("level " + std::to_string(selectedLevel) + ": opening " + scene);
    engine().loadScene(scene);
    startSequence("checkSceneLeft", checkSceneLeft(scene));
}

// Takes the scene name by value: the coroutine outlives the call in loadGamePlay(), whose local
// string is gone by the time the log line is built.
Task LevelsHandling::checkSceneLeft(std::string scene) {
    // A scene change ends this component with the farm; still here a frame later, it failed.
    co_await nextFrame();
    logError("LevelsHandling: " + scene + " did not open; back to the level screen");
    if (loadingScreen_panel) loadingScreen_panel->setActive(false);
}

// Moves the page number first, then animates from the old page to the new. From page 11 it becomes
// 12, the sequence gets 11 and 12, and the next button hides itself.
void LevelsHandling::levelNextBtn(Node* button) {
    if (currentPanelNo < kPageCount) {
        ++currentPanelNo;
        playPress(engine(), button);
        showPage(currentPanelNo);
        setPageButtonsInteractable(false);
        startSequence("falsePanel2", falsePanel2(currentPanelNo - 1, currentPanelNo));
        if (backBtn) backBtn->setActive(true);
        if (Node* self = button ? button : nextBtn; self && currentPanelNo == kPageCount) self->setActive(false);
    }
    SoundController::play("scrollSound");
}

// Turns the old page away. At depth 6 it covers the new page at 5 for the first half second, then
// drops to 4 so the new page lies on top, and is hidden after one second.
Task LevelsHandling::falsePanel2(int oldPage, int newPage) {
    if (Node* old = page(oldPage)) playAnimation(old, "turnNext", engine().anims());
    setPageDepth(newPage, 5);
    setPageDepth(oldPage, 6);
    co_await wait(0.5);
    setPageDepth(oldPage, 4);
    co_await wait(0.5);
    if (Node* old = page(oldPage)) old->setActive(false);
    setPageButtonsInteractable(true);
}

void LevelsHandling::levelbackBtn(Node* button) {
    if (currentPanelNo > 1) {
        --currentPanelNo;
        playPress(engine(), button);
        showPage(currentPanelNo);
        setPageButtonsInteractable(false);
        startSequence("falsePanel", falsePanel(currentPanelNo, currentPanelNo + 1));
        if (nextBtn) nextBtn->setActive(true);
        if (Node* self = button ? button : backBtn; self && currentPanelNo == 1) self->setActive(false);
    }
    SoundController::play("scrollSound");
}

// The reverse turn, with the new page first in the arguments. The returning page starts below the
// old one, 4 against 5, and rises to 6 after 0.4 seconds. At the end it is reset, since it stays
// in view and its clip must let go of it.
Task LevelsHandling::falsePanel(int newPage, int oldPage) {
    if (Node* now = page(newPage)) playAnimation(now, "turnBack", engine().anims());
    setPageDepth(newPage, 4);
    setPageDepth(oldPage, 5);
    co_await wait(0.4);
    setPageDepth(newPage, 6);
    co_await wait(0.6);
    if (Node* old = page(oldPage)) old->setActive(false);
    resetPage(newPage);
    setPageButtonsInteractable(true);
}

// A node named "noti" dismisses itself; any other target icon toggles its first child as a tip, so
// a second tap hides it again.
void LevelsHandling::targetBtn(Node* button) {
    if (!button) return;
    if (button->name == "noti") {
        button->setActive(false);
        return;
    }
    if (Node* tip = button->child(0)) {
        tip->setActive(!tip->activeSelf());
        playPress(engine(), button);
    }
}

} // namespace qm
