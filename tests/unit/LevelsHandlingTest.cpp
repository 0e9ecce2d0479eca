/*
 * Plays the level screen of the home scene from arrival to departure: stored progress is read and
 * repaired, the book opens on a page, a level is chosen, its target prompt shows figures and
 * shortages, and the loading bar leads to a market scene. Most tests write progress to the store,
 * call openHome to boot the scene, then tap nodes or call LevelsHandling directly and run the
 * clock long enough for each animation. Progress is two arrays with an entry per level, one for
 * open levels and one for won ones. The remaining tests check the unlock, preview and progress
 * functions without a scene.
 */
#include <filesystem>

#include "AnnouncementMarks.h"
#include "ShellFixture.h"
#include "TempDir.h"
#include "platform/StateHelpers.h"
#include "progression/ItemUnlock.h"
#include "progression/LevelPreview.h"
#include "progression/LevelProgress.h"
#include "progression/LevelsHandling.h"
#include "progression/ProgressionComponents.h"
#include "shell/Prompts.h"
#include "state/AlStateKey.h"

using namespace qm;

namespace {

const std::string kBook = "UI Root/LevelScreen_panel/prompt/";
const std::string kPages = kBook + "pages/";
const std::string kTarget = "UI Root/target_panel/prompt/";

// Gives the stored form of progress: firstN(2) is 1, 1 and then zeros up to kLevelCount. The count
// must not exceed kLevelCount, as the loop writes by index without a check.
std::vector<int> firstN(int n) {
    std::vector<int> v(size_t(kLevelCount), 0);
    for (int i = 0; i < n; ++i) v[size_t(i)] = 1;
    return v;
}

// The farm opened straight from the run-wide objects, as `--scene home` does.
class LevelsHandlingTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // LevelsHandling keeps static values such as selectedLevel, which outlive an engine, so
        // each test begins a run of its own.
        LevelsHandling::beginRun(0);
        freshRun = false;  // each openHome is an arrival at the farm within one run
        // These flags go into the store before a test boots the scene, so each arrival finds both
        // tutorials finished unless the test sets one again.
        store.setText("privacyPolicy", "true");
        store.setInt("isTutorialActive", 0);
        store.setInt("isTutorial_MarketActive", 0);
        markAnnouncementsShown(store);
    }

    // Boots the farm from what the store holds now, so progress must be written first. The story
    // panel is put away before the first tick, and sounds of the arrival are dropped so that later
    // counts start from zero.
    void openHome(const std::string& assets = QM_SOURCE_DIR "/assets") {
        assetDir = assets;
        bootInto("home");
        eng->find("UI Root/storyPanel")->setActive(false);
        // The name of a pending scene is copied during ticks, so a test can still read it after
        // the engine has dealt with the request.
        eng->setTickListener([this] {
            if (!eng->pendingScene().empty()) requested = eng->pendingScene();
        });
        run(Engine::kTick);
        played.clear();
    }

    // Writes the store alone. The book shows the new progress after the next openHome, while
    // isItemUnlock sees it at once.
    void progress(int open, int won) {
        setIntArray(store, keys::levelDetail, firstN(open));
        setIntArray(store, keys::levelBatch, firstN(won));
    }

    LevelsHandling& levels() { return *eng->find("UI Root")->get<LevelsHandling>(); }

    void openScreen() {
        levels().openLevelScreen();
        run(0.5);
    }

    // Opens the target prompt of a level from the book's page it sits on.
    void chooseLevel(int level) {
        openScreen();
        // A page holds six levels: level 6 gives 5 / 6 + 1 = 1, level 7 gives 6 / 6 + 1 = 2 and
        // level 28 gives 27 / 6 + 1 = 5.
        int page = (level - 1) / 6 + 1;
        while (levels().currentPanelNo != page) {
            if (levels().currentPanelNo < page) levels().levelNextBtn(nullptr);
            else levels().levelbackBtn(nullptr);
            // A turn takes about a second and a new one is refused meanwhile, so the wait must
            // outlast it before the next call.
            run(1.1);
        }
        // Forgets the sounds of the page turns, leaving those of the choice itself to be counted.
        played.clear();
        tap(kPages + "panel" + std::to_string(page) + "/" + std::to_string(level));
        run(0.5);
    }

    Node* node(const std::string& path) { return eng->find(path); }
    // Levels count from 1 and AllLevels from 0, hence the step back by one.
    Color labelColour(int level) {
        Node* n = levels().AllLevels[size_t(level - 1)]->findChild("level_no");
        return n->label->color;
    }

    // The last scene asked for. It stays over a new openHome, so a test that boots more than once
    // has to clear it.
    std::string requested;
};

// With neither key in the store, the arrival itself must write both arrays, with level 1 open and
// nothing won.
TEST_F(LevelsHandlingTest, FirstStartOpensLevelOneOnPageOne) {
    store.deleteKey(keys::levelDetail);
    store.deleteKey(keys::levelBatch);
    openHome();
    EXPECT_EQ(getIntArray(store, keys::levelDetail), firstN(1));
    EXPECT_EQ(getIntArray(store, keys::levelBatch), firstN(0));
    EXPECT_EQ(LevelsHandling::maxOpenLevel, 1);
    ASSERT_EQ(levels().AllLevels.size(), size_t(kLevelCount));
    // The names must follow the index order, since other code here finds a level's node by its
    // number less one.
    for (int level = 1; level <= kLevelCount; ++level)
        EXPECT_EQ(levels().AllLevels[size_t(level - 1)]->name, std::to_string(level));
    EXPECT_EQ(labelColour(1), LevelsHandling::kOpenColour);
    EXPECT_EQ(labelColour(2), LevelsHandling::kLockedColour);
    EXPECT_EQ(levels().AllLevels[1]->findChild("level_no")->label->effect, LevelsHandling::kLockedEffect);
    EXPECT_FALSE(shown("UI Root/LevelScreen_panel"));
    EXPECT_FALSE(shown("UI Root/loadingScreen_panel"));

    openScreen();
    EXPECT_EQ(levels().currentPanelNo, 1);
    EXPECT_TRUE(shown(kPages + "panel1"));
    EXPECT_FALSE(shown(kPages + "panel2"));
    EXPECT_FALSE(shown(kBook + "backBtn"));
    EXPECT_TRUE(shown(kBook + "nextBtn"));
    EXPECT_TRUE(shown(kBook + "crossBtn"));
}

// The newest open level picks the page: 13 open and 12 won gives (13 - 1) / 6 + 1 = 3. The first
// and last pages lack the back and the next button.
TEST_F(LevelsHandlingTest, TheBookOpensOnThePageOfTheNewestOpenUnwonLevel) {
    struct Case {
        int open, won, page;
        bool back, next;
    } cases[] = {
        {1, 0, 1, false, true},   {3, 2, 1, false, true},    {7, 6, 2, true, true},
        {13, 12, 3, true, true},  {70, 69, 12, true, false}, {70, 70, 1, false, true},  // all won: page 1
    };
    for (const Case& c : cases) {
        progress(c.open, c.won);
        openHome();
        EXPECT_EQ(LevelsHandling::maxOpenLevel, c.open);
        openScreen();
        EXPECT_EQ(levels().currentPanelNo, c.page) << c.open << " open";
        // All pages are looked at, so a second page left visible fails as well.
        for (int k = 1; k <= LevelsHandling::kPageCount; ++k)
            EXPECT_EQ(shown(kPages + "panel" + std::to_string(k)), k == c.page) << c.open << " open, page " << k;
        EXPECT_EQ(shown(kBook + "backBtn"), c.back) << c.open << " open";
        EXPECT_EQ(shown(kBook + "nextBtn"), c.next) << c.open << " open";
        // Reads the node's own flag, because page 1 may be hidden while its badge is still
        // switched on.
        EXPECT_EQ(node(kPages + "panel1/1/batch")->activeSelf(), c.won >= 1) << c.open << " open";
    }
}

// Item 4 is the tomato. Its lock follows the stored array directly, so it opens before the scene
// is booted again, whereas the label colour and the badge are checked after a new arrival.
TEST_F(LevelsHandlingTest, WinningLevelTwoOpensLevelThreeAndTheTomato) {
    progress(2, 1);
    openHome();
    EXPECT_FALSE(isItemUnlock(*eng, 4));
    // What the market writes when level 2 is won.
    progress(3, 2);
    EXPECT_TRUE(isItemUnlock(*eng, 4));
    openHome();
    EXPECT_EQ(LevelsHandling::maxOpenLevel, 3);
    EXPECT_EQ(labelColour(3), LevelsHandling::kOpenColour);
    EXPECT_TRUE(node(kPages + "panel1/2/batch")->activeSelf());
    EXPECT_FALSE(node(kPages + "panel1/3/batch")->activeSelf());
}

TEST(ItemUnlock, EachItemOpensWithItsLevel) {
    MemoryStore store;
    for (const ItemUnlockRow& row : kItemUnlocks) {
        // One level short of the row must still be locked, which pins the exact level and not
        // merely some level at or below it.
        setIntArray(store, keys::levelDetail, firstN(row.level - 1));
        EXPECT_FALSE(isItemUnlock(store, row.item)) << "item " << row.item;
        setIntArray(store, keys::levelDetail, firstN(row.level));
        EXPECT_TRUE(isItemUnlock(store, row.item)) << "item " << row.item;
    }
    setIntArray(store, keys::levelDetail, firstN(1));
    // Items without a row count as unlocked, and so do numbers outside 1 to 15.
    for (int item : {1, 7, 10, 0, 16, -3}) EXPECT_TRUE(isItemUnlock(store, item)) << "item " << item;
    int locked = 0;
    for (int item = 1; item <= 15; ++item) locked += !isItemUnlock(store, item);
    // With level 1 alone open, items 1, 7 and 10 are free, which leaves 15 - 3 = 12 locked.
    EXPECT_EQ(locked, 12);
}

TEST_F(LevelsHandlingTest, ALockedLevelDoesNothing) {
    progress(1, 0);
    openHome();
    openScreen();
    played.clear();
    tap(kPages + "panel1/2");
    run(0.5);
    EXPECT_FALSE(shown("UI Root/target_panel"));
    EXPECT_EQ(LevelsHandling::selectedLevel, 0);
    // Not even a click sound may come from a locked level.
    EXPECT_TRUE(played.empty());
}

// Two visible labels sit at -70 and 70, three at -100, 0 and 100. The 0 given for a hidden label
// is a filler, as its position is not compared.
TEST_F(LevelsHandlingTest, TheTargetPromptPlacesItsLabelsByType) {
    struct Case {
        int level;
        const char *customers, *coins, *time;  // null: hidden
        float customerX, coinX, timeX;
    } cases[] = {
        {28, "13", nullptr, "02:20", -70, 0, 70},  // its own row: type 1
        {20, nullptr, "300", "02:00", 0, -70, 70}, // shown with a 300 target
        {1, "2", "10", nullptr, -70, 70, 0},     // type 3: no clock
        {7, "7", "120", "01:24", -100, 0, 100},     // type 4
    };
    // Every level is open and none is won, so the book opens on page 12 each time and chooseLevel
    // turns back from there, seven pages for level 28.
    progress(70, 0);
    openHome();
    for (const Case& c : cases) {
        chooseLevel(c.level);
        EXPECT_EQ(LevelsHandling::selectedLevel, c.level);
        EXPECT_EQ(text(kTarget + "level_no"), "Level " + std::to_string(c.level));
        struct Label {
            const char* path;
            const char* want;
            float x;
        } labels[] = {{"customerLabel", c.customers, c.customerX},
                      {"coinLabel", c.coins, c.coinX},
                      {"timeLabel", c.time, c.timeX}};
        for (const Label& l : labels) {
            Node* n = node(kTarget + "targets/" + l.path);
            EXPECT_EQ(n->activeSelf(), l.want != nullptr) << "level " << c.level << " " << l.path;
            if (!l.want) continue;
            EXPECT_EQ(n->text(), l.want) << "level " << c.level << " " << l.path;
            EXPECT_EQ(n->transform.pos.x, l.x) << "level " << c.level << " " << l.path;
            EXPECT_EQ(n->transform.pos.y, kTargetLabelY);
        }
        EXPECT_EQ(count("promptInSound"), 1) << "level " << c.level;
        played.clear();
        // Both prompts are closed so that the next case starts again from the farm.
        closePrompt(levels(), node("UI Root/target_panel"), 0);
        closePrompt(levels(), node("UI Root/LevelScreen_panel"), 0);
        run(0.1);
    }
}

// Requests are indexed by item number less one, so index 6 is item 7. The preview shows the bare
// time of the row: 45 for level 1 and 44 for level 2, where the market's own data entry gives 55
// and 54.
TEST(LevelPreview, TwoRowsDifferFromTheMarketTable) {
    auto one = levelPreview(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->requests[0], 1);  // carrot
    EXPECT_EQ(one->requests[6], 1);  // banana
    EXPECT_EQ(one->requests[9], 1);  // and one milk
    EXPECT_EQ(one->time, 45);        // as the table states it
    EXPECT_EQ(levelPreview(20)->target, 300);
    EXPECT_EQ(levelPreview(19)->target, 0);
    EXPECT_EQ(levelPreview(2)->requests[9], 1);
    EXPECT_EQ(levelPreview(2)->time, 44);  // no seconds added for the preview
    EXPECT_FALSE(levelPreview(0));
    EXPECT_FALSE(levelPreview(71));
}

TEST_F(LevelsHandlingTest, ALevelOutsideTheLadderKeepsTheFiguresAndAsksForNothing) {
    openHome();
    levels().dataEntry(28);
    // Level 28 first leaves figures to keep: type 1 and 13 customers. The bad level then clears
    // just the requests, so a stale list of wanted items can't remain.
    levels().dataEntry(71);
    EXPECT_EQ(levels().levelTargetType, 1);
    EXPECT_EQ(levels().totalLevelCustomer, 13);
    EXPECT_EQ(levels().countersItemRequestNo, std::vector<int>(15, 0));
}

// Shortages are item numbers in rising order, each with a text of stock over demand: one milk in
// stock against two asked for reads "1/2". With enough of everything the list is empty and the
// notice button stays hidden.
TEST_F(LevelsHandlingTest, TheShortageViewShowsWhatTheMarketStoreLacks) {
    // Level 3 asks for 1 carrot, 1 tomato, 1 banana and 2 milk.
    struct Case {
        std::vector<int> stock;
        std::vector<int> short_;
        std::vector<std::string> counts;
    } cases[] = {
        {{5, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0}, {}, {}},
        {{5, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}, {10}, {"1/2"}},
        {std::vector<int>(15, 0), {1, 4, 7, 10}, {"0/1", "0/1", "0/1", "0/2"}},
        {{1, 0, 0, 1}, {7, 10}, {"0/1", "0/2"}},  // a short array: missing entries read as 0
    };
    progress(3, 2);
    // Indexed by item number, so the first place is a filler. The list can end at milk, as level 3
    // asks for nothing beyond item 10.
    const char* pictures[] = {"", "carrot", "corn", "pumpkin", "tomato", "eggplant", "lemon", "banana",
                              "apple", "orange", "milk"};
    for (const Case& c : cases) {
        setIntArray(store, "MarketStoreItemsCount", c.stock);
        openHome();
        chooseLevel(3);
        EXPECT_EQ(levels().sortageItem, c.short_);
        EXPECT_EQ(shown(kTarget + "noti_btn"), !c.short_.empty());
        // The list stays closed until the notice button is tapped.
        EXPECT_FALSE(shown(kTarget + "Scroll View"));
        if (c.short_.empty()) continue;
        tap(kTarget + "noti_btn");
        EXPECT_TRUE(shown(kTarget + "item_bg"));
        EXPECT_EQ(count("uibuttonClickSound"), 1);
        for (size_t k = 1; k <= 15; ++k) {
            std::string slot = kTarget + "Scroll View/item" + std::to_string(k);
            // Slots fill from the front without gaps, and those past the last shortage must be
            // hidden. The test stops on a mismatch, since the lines below read the slot's
            // contents.
            ASSERT_EQ(shown(slot), k <= c.short_.size()) << slot;
            if (k > c.short_.size()) continue;
            EXPECT_EQ(node(slot)->sprite->id, pictures[c.short_[k - 1]]);
            EXPECT_EQ(text(slot + "/count"), c.counts[k - 1]);
        }
        // The shortage only informs: go still runs.
        tap(kTarget + "goBtn");
        EXPECT_TRUE(shown("UI Root/loadingScreen_panel"));
    }
}

// The stored market tutorial flag picks the destination: 1 leads straight into play and 0 to the
// upgrade scene.
TEST_F(LevelsHandlingTest, GoRunsTheLoadingBarIntoTheMarket) {
    struct Case {
        int marketTutorial;
        const char* scene;
    } cases[] = {{1, "market_gameplayD"}, {0, "market_Upgrade"}};
    for (const Case& c : cases) {
        store.setInt("isTutorial_MarketActive", c.marketTutorial);
        progress(5, 4);
        openHome();
        chooseLevel(5);
        // Without this the second case would still hold the scene name of the first.
        requested.clear();
        played.clear();
        tap(kTarget + "goBtn");
        // A second tap there lands on the loading panel, which covers the button, and changes nothing.
        Vec2 go = eng->screenPositionOf(node(kTarget + "goBtn"));
        eng->pushPointer({PointerPhase::Press, 0, go});
        eng->pushPointer({PointerPhase::Release, 0, go});
        run(Engine::kTick);
        EXPECT_TRUE(shown("UI Root/loadingScreen_panel"));
        std::string tip = text("UI Root/loadingScreen_panel/text");
        // Any of the known tips will do, so the check is for membership and not for one text.
        EXPECT_NE(std::find(AlStateKey::loadingTips.begin(), AlStateKey::loadingTips.end(), tip),
                  AlStateKey::loadingTips.end())
            << tip;
        // A second run of the button would have played its sound twice.
        EXPECT_EQ(count("targetStartButton"), 1);
        // Brackets the length of the loading bar: nothing is requested after about 3.3 seconds,
        // and the scene has been asked for some 0.3 seconds later.
        run(3.3);
        EXPECT_EQ(requested, "");
        EXPECT_LT(node("UI Root/loadingScreen_panel/bar/barFill")->sprite->fill, 1.f);
        run(0.3);
        EXPECT_EQ(requested, c.scene) << "market tutorial " << c.marketTutorial;
        EXPECT_EQ(LevelsHandling::selectedLevel, 5);
    }
}

TEST_F(LevelsHandlingTest, AMarketSceneThatDoesNotOpenReturnsToTheLevelScreen) {
    TempDir assets("qm-levels");
    // Works on a copy of the assets, because the scene files are deleted below and the real ones
    // must stay.
    std::filesystem::copy(QM_SOURCE_DIR "/assets", assets.path, std::filesystem::copy_options::recursive);
    for (const char* s : {"market_Upgrade", "market_gameplayD"})
        std::filesystem::remove(assets.path + "/scenes/" + s + ".json");
    openHome(assets.path);
    chooseLevel(1);
    LogCapture log;
    tap(kTarget + "goBtn");
    // Longer than the loading bar needs, so the failed opening has happened by the time of the
    // checks. The player must be back at the prompt with the loading panel gone.
    run(4);
    EXPECT_EQ(eng->sceneName(), "home");
    EXPECT_TRUE(log.contains("market_Upgrade did not open"));
    EXPECT_FALSE(shown("UI Root/loadingScreen_panel"));
    EXPECT_TRUE(shown("UI Root/target_panel"));
}

// While the tutorial runs the book can't be closed. Choosing a level stores the end of the
// tutorial, yet the prompt opened by that same tap still has no cross button.
TEST_F(LevelsHandlingTest, TheFarmTutorialEndsWhenALevelIsChosen) {
    store.setInt("isTutorialActive", 1);
    openHome();
    openScreen();
    EXPECT_FALSE(shown(kBook + "crossBtn"));
    tap(kPages + "panel1/1");
    run(0.5);
    EXPECT_EQ(store.getInt("isTutorialActive"), 0);
    EXPECT_FALSE(shown(kTarget + "crossBtn"));
}

// Sibling order decides which page lies on top, the higher index being above. A turn moves the
// index about halfway through, and the page being covered is hidden only at the end, so both pages
// are active in between.
TEST_F(LevelsHandlingTest, PageTurnsStackThePagesAndLeaveTheButtonsInertMeanwhile) {
    progress(1, 0);
    openHome();
    openScreen();
    Node* next = node(kBook + "nextBtn");
    Node* p1 = node(kPages + "panel1");
    Node* p2 = node(kPages + "panel2");

    tap(kBook + "nextBtn");
    EXPECT_EQ(levels().currentPanelNo, 2);
    EXPECT_EQ(count("scrollSound"), 1);
    EXPECT_FALSE(next->button->interactable);
    EXPECT_TRUE(shown(kBook + "backBtn"));
    // The page left behind turns over the new one, then lies under it.
    EXPECT_GT(p1->siblingIndex(), p2->siblingIndex());
    // Falls within the running turn, so the page number must stay at 2 and not go on to 3.
    tap(kBook + "nextBtn");
    EXPECT_EQ(levels().currentPanelNo, 2);
    run(0.5);
    EXPECT_LT(p1->siblingIndex(), p2->siblingIndex());
    EXPECT_TRUE(p1->activeSelf());
    run(0.5);
    EXPECT_FALSE(p1->activeSelf());
    EXPECT_TRUE(next->button->interactable);

    tap(kBook + "backBtn");
    EXPECT_EQ(levels().currentPanelNo, 1);
    EXPECT_FALSE(shown(kBook + "backBtn"));
    // The page coming back starts under the one it covers, and comes on top before the end.
    EXPECT_LT(p1->siblingIndex(), p2->siblingIndex());
    // The swap on the way back has to happen within the first 0.45 seconds; the rest of the wait
    // sees the turn out.
    run(0.45);
    EXPECT_GT(p1->siblingIndex(), p2->siblingIndex());
    run(0.6);
    EXPECT_FALSE(p2->activeSelf());
    EXPECT_TRUE(p1->activeSelf());
    // The page must return to its exact resting place, size and angle, or small errors would add
    // up over many turns.
    EXPECT_EQ(p1->transform.pos, (Vec3{-241, -188, 0}));
    EXPECT_EQ(p1->transform.scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(p1->transform.rot, 0.f);
}

TEST_F(LevelsHandlingTest, PageTurnsStopAtTheCovers) {
    progress(70, 69);
    openHome();
    openScreen();
    ASSERT_EQ(levels().currentPanelNo, 12);
    played.clear();
    // The next button is hidden on the last page, so the method is called directly. It plays the
    // scroll sound but turns nothing.
    levels().levelNextBtn(nullptr);
    run(Engine::kTick);
    EXPECT_EQ(levels().currentPanelNo, 12);
    EXPECT_EQ(count("scrollSound"), 1);
    for (int k = 11; k >= 1; --k) {
        tap(kBook + "backBtn");
        run(1.05);
        EXPECT_EQ(levels().currentPanelNo, k);
    }
    EXPECT_FALSE(shown(kBook + "backBtn"));
    levels().levelbackBtn(nullptr);
    run(Engine::kTick);
    EXPECT_EQ(levels().currentPanelNo, 1);
    // One sound from the refused turn forward, eleven from pages 12 to 1 and one from the refused
    // turn back make 13.
    EXPECT_EQ(count("scrollSound"), 13);
}

// The flag works once: the arrival that uses it also clears it, so the second openHome finds the
// screen closed.
TEST_F(LevelsHandlingTest, ReturningFromAMarketLevelOpensTheScreenAtOnce) {
    progress(4, 3);
    LevelsHandling::openOnArrival = true;
    openHome();
    EXPECT_TRUE(shown("UI Root/LevelScreen_panel"));
    EXPECT_FALSE(LevelsHandling::openOnArrival);
    run(0.2);
    EXPECT_TRUE(shown(kPages + "panel1"));
    openHome();
    EXPECT_FALSE(shown("UI Root/LevelScreen_panel"));
}

TEST_F(LevelsHandlingTest, ThePlayBuildingOpensTheLevelScreen) {
    openHome();
    tap("MarketHandling/play");
    EXPECT_TRUE(shown("UI Root/LevelScreen_panel"));
}

// Arrival must leave two arrays of full length in the store whatever was there. "1,1,1" keeps its
// three open levels, an entry beyond the seventieth is dropped, and text that is no array falls
// back to level 1.
TEST_F(LevelsHandlingTest, BadStoredProgressIsRepairedWithALogLine) {
    struct Case {
        std::string detail;  // stored text
        int open;            // levels open afterwards
    } cases[] = {
        {"not,an,array", 1},
        {"1,1,1", 3},  // too short: the rest read as locked
        {encodeIntArray(firstN(70)) + ",1", 70},
        {encodeIntArray(std::vector<int>(70, 0)), 1},  // level 1 is always open
    };
    for (const Case& c : cases) {
        store.setText(keys::levelDetail, c.detail);
        // A plain 4 is too short for an array of won levels, so each case also has this second key
        // repaired to all zeros.
        store.setInt(keys::levelBatch, 4);
        LogCapture log;
        openHome();
        EXPECT_TRUE(log.contains("levelDetail")) << c.detail;
        EXPECT_TRUE(log.contains("levelBatch")) << c.detail;
        EXPECT_EQ(getIntArray(store, keys::levelDetail), firstN(c.open)) << c.detail;
        EXPECT_EQ(getIntArray(store, keys::levelBatch), firstN(0)) << c.detail;
        EXPECT_EQ(LevelsHandling::maxOpenLevel, c.open) << c.detail;
    }
}

TEST(LevelProgress, MaxOpenLevelIsOnePastTheLastOpenIndex) {
    EXPECT_EQ(maxOpenLevelOf(firstN(0)), 0);
    EXPECT_EQ(maxOpenLevelOf(firstN(1)), 1);
    std::vector<int> gap = firstN(2);
    // Index 40 is level 41. The locked levels between 2 and 41 don't lower the result, because the
    // last open entry decides.
    gap[40] = 1;
    EXPECT_EQ(maxOpenLevelOf(gap), 41);
    EXPECT_EQ(maxOpenLevelOf(firstN(70)), 70);
}

} // namespace
