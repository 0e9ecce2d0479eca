/*
 * Plays the guided first market level in the engine's scene and checks its hint cards, highlighted
 * counter, game speed and stock. A test first stocks the store and opens level 1, then taps
 * buttons by their scene path or calls the rules directly, and reads the result back from the
 * panel, the level state and the store. Some tests walk the steps in order; others switch the
 * hints by hand to start in the middle of the chain. Looped cases share one fixture, so each round
 * sets again whatever the round before may have changed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "MarketFixture.h"
#include "market/MarketTutorialRules.h"
#include "market/cartHandling.h"

using namespace qm;

// The guided first market level on a new player's store (the state defaults start it).
class MarketTutorial : public MarketFixture {
protected:
    // Stock has to be in the store before the level opens. Slot 0 holds carrots and slot 6
    // bananas, and the total is stored separately, so both are written together. The ASSERT leaves
    // only this helper: a calling test records the failure but carries on.
    void openTutorial(int carrots = 3, int bananas = 3) {
        std::vector<int> stock(15, 0);
        stock[0] = carrots;
        stock[6] = bananas;
        setIntArray(store, "MarketStoreItemsCount", stock);
        store.setInt("MarketStoreCurrentCount", carrots + bananas);
        open(1);
        run(0.1);
        ASSERT_TRUE(level().isTutorial);
    }
    Node* panel() { return eng->find("UI Root/tutorial_panel"); }
    std::set<std::string> shownHints() {
        std::set<std::string> names;
        for (const std::string& h : MarketTutorialRules::hints())
            if (shown("UI Root/tutorial_panel/" + h)) names.insert(h);
        return names;
    }
    // Puts the panel into a chosen step without playing up to it. Only the hints' active flags
    // change; the highlighted counter, the game speed and the level's flags stay as they were, so
    // a test that depends on those sets them itself.
    void showOnly(const std::set<std::string>& hints) {
        for (const std::string& h : MarketTutorialRules::hints())
            eng->find("UI Root/tutorial_panel/" + h)->setActive(hints.count(h) > 0);
    }
};

namespace {

// Walks depth first, the node itself included, and ignores whether nodes are active, so buttons on
// hidden cards are found too.
void collectButtons(const Node* n, std::vector<const Node*>& out) {
    if (n->button) out.push_back(n);
    for (auto& c : n->children()) collectButtons(c.get(), out);
}

} // namespace

// Which hint a player moves on from by a button is scene data; a button on a hint that waits for
// a tap on the floor would let the player skip the step it teaches.
TEST_F(MarketTutorial, HintCardsCarryTheButtonsTheirStepsNeed) {
    openTutorial();
    const std::map<std::string, std::string> expected = {{"Tut1", "tut_Btn"},   {"Tut2", "tut_Btn"},  {"Tut7", "tut_Btn2"},
                                                         {"Tut8", "tut_Btn2"},  {"Tut10", "tut_Btn2"}, {"Tut12", "tut_Btn"}};
    const auto& hints = MarketTutorialRules::hints();
    for (size_t i = 0; i < hints.size(); ++i) {
        // Looks the hint up by position, so the hints must be the panel's first children, in the
        // order of the rules' list; the panel's other nodes, such as the pointer, have to come
        // after them.
        Node* hint = panel()->child(i);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->name, hints[i]) << "hint order under the panel";
        std::vector<const Node*> buttons;
        collectButtons(hint, buttons);
        auto it = expected.find(hints[i]);
        if (it == expected.end()) {
            EXPECT_TRUE(buttons.empty()) << hints[i] << " waits for the floor and has a button";
            continue;
        }
        ASSERT_EQ(buttons.size(), 1u) << hints[i];
        EXPECT_EQ(buttons[0]->button->op, it->second) << hints[i];
        EXPECT_EQ(buttons[0]->parent()->parent(), hint) << hints[i] << ": the hint is the button's grandparent";
    }
}

TEST_F(MarketTutorial, NextButtonsWalkTheChain) {
    openTutorial();
    struct Case {
        std::set<std::string> before;
        std::string button;
        std::set<std::string> after;
        // A counter number, or 0 when the step must leave no counter highlighted.
        int highlighted;
    } cases[] = {
        {{"Tut1"}, "Tut1/card/tut_Btn", {"Tut2"}, 0},
        {{"Tut2"}, "Tut2/card/tut_Btn", {"Tut3"}, 18},
        // From "Tut7" on the hint before goes too.
        {{"Tut11", "Tut12"}, "Tut12/card/tut_Btn", {"Tut13"}, 0},
    };
    for (const Case& c : cases) {
        showOnly(c.before);
        // The Tut2 case leaves counter 18 highlighted; without this reset the Tut12 case, which
        // expects none, would see that old value.
        level().tutorialCounter = nullptr;
        tap("UI Root/tutorial_panel/" + c.button);
        EXPECT_EQ(shownHints(), c.after) << c.button;
        EXPECT_EQ(level().tutorialCounter, c.highlighted ? counter(c.highlighted) : nullptr) << c.button;
    }
}

TEST_F(MarketTutorial, CloseButtonsHideTheirHintAndRestoreTheGameSpeed) {
    openTutorial();
    for (const char* hint : {"Tut7", "Tut8", "Tut10"}) {
        showOnly({hint});
        // Stopped by hand, since showOnly skips the rules that would freeze the game; otherwise
        // the check for 1 would pass without the button doing anything.
        eng->timeScale = 0;
        tap(std::string("UI Root/tutorial_panel/") + hint + "/card/tut_Btn2");
        EXPECT_TRUE(shownHints().empty()) << hint;
        EXPECT_EQ(eng->timeScale, 1.f) << hint;
    }
}

// The hints that explain a customer's walk stop the whole floor, once a run, until closed. Closing
// leaves counter taps as they were: the tutorial hands them out through its highlight.
TEST_F(MarketTutorial, WalkHintsFreezeTheFloorOnceARunUntilClosed) {
    openTutorial();
    // Comes before the cases on purpose: Tut8 must still appear for counter 1 below, so a call
    // that shows nothing must not use up the hint's one showing.
    MarketTutorialRules::customerMovesOn(*eng, counter(16));
    EXPECT_EQ(shownHints().count("Tut8"), 0u) << "a customer on its way to pay needs no hint";
    struct Case {
        const char* hint;
        std::function<void()> happens;
    } cases[] = {
        {"Tut7", [&] { MarketTutorialRules::customerAtBaskets(*eng); }},
        {"Tut8", [&] { MarketTutorialRules::customerMovesOn(*eng, counter(1)); }},
    };
    for (const Case& c : cases) {
        showOnly({});
        c.happens();
        EXPECT_EQ(shownHints(), std::set<std::string>{c.hint});
        EXPECT_EQ(eng->timeScale, 0.f) << c.hint;
        EXPECT_TRUE(level().isStopEverything) << c.hint;
        EXPECT_FALSE(level().isCountersClickAble) << c.hint;
        tap(std::string("UI Root/tutorial_panel/") + c.hint + "/card/tut_Btn2");
        EXPECT_TRUE(shownHints().empty()) << c.hint;
        EXPECT_EQ(eng->timeScale, 1.f) << c.hint;
        EXPECT_FALSE(level().isStopEverything) << c.hint;
        EXPECT_FALSE(level().isCountersClickAble) << c.hint;
        // The same event again in the same level: the hint stays hidden and time keeps running, so
        // the floor cannot freeze with no card to close.
        c.happens();
        EXPECT_TRUE(shownHints().empty()) << c.hint << " a second time in the run";
        EXPECT_EQ(eng->timeScale, 1.f) << c.hint << " a second time in the run";
    }
}

TEST_F(MarketTutorial, AButtonOffTheHintCardsIsLoggedAndChangesNothing) {
    openTutorial();
    showOnly({"Tut3"});
    LogCapture log;
    // Three ways to miss a hint: the card itself, whose grandparent is the panel and not a hint; a
    // node outside the panel; and null. The cast gives the list a single element type, which a
    // bare nullptr would prevent.
    for (Node* stray : {eng->find("UI Root/tutorial_panel/Tut3/card"), eng->find("UI Root/pause_btn"), (Node*)nullptr}) {
        MarketTutorialRules::nextButton(*eng, stray);
        EXPECT_EQ(shownHints(), std::set<std::string>{"Tut3"});
        eng->timeScale = 0;
        MarketTutorialRules::closeButton(*eng, stray);
        EXPECT_EQ(shownHints(), std::set<std::string>{"Tut3"});
        EXPECT_EQ(eng->timeScale, 1.f) << "a close button never leaves the game stopped";
    }
    EXPECT_TRUE(log.contains("is not on a hint card"));
}

// The tutorial's customers ask for one carrot and then bananas; a store without them would give
// the player nothing to sell.
TEST_F(MarketTutorial, TheStoreGetsWhatTheTutorialsCustomersAskFor) {
    struct Case {
        // Only an empty slot is raised, and only to 1: 4 carrots and 0 bananas become 4 and 1, so
        // the stored total must become 5. With 2 and 2 nothing changes and no line is logged.
        int carrots, bananas, carrotsAfter, bananasAfter;
    } cases[] = {{0, 0, 1, 1}, {0, 5, 1, 5}, {4, 0, 4, 1}, {2, 2, 2, 2}};
    for (const Case& c : cases) {
        // Created before the level opens, because the stock is topped up during opening, and anew
        // each round so an earlier round's line cannot count.
        LogCapture log;
        openTutorial(c.carrots, c.bananas);
        const std::vector<int> stock = getIntArray(store, "MarketStoreItemsCount");
        EXPECT_EQ(stock[0], c.carrotsAfter) << c.carrots << "/" << c.bananas;
        EXPECT_EQ(stock[6], c.bananasAfter) << c.carrots << "/" << c.bananas;
        EXPECT_EQ(store.getInt("MarketStoreCurrentCount"), c.carrotsAfter + c.bananasAfter);
        EXPECT_EQ(level().MarketStoreItemsCount_temp, stock);
        const bool given = c.carrotsAfter != c.carrots || c.bananasAfter != c.bananas;
        EXPECT_EQ(log.contains("market tutorial: the store holds"), given) << c.carrots << "/" << c.bananas;
    }
}

TEST_F(MarketTutorial, TheStoreRoomKeepsTheCartUntilItHoldsWhatTheHintAsks) {
    openTutorial();
    tap("UI Root/tutorial_panel/Tut2/card/tut_Btn");
    tap("Counters/counter18");
    // The highlight moves on to counter 17 only some time after the tap on 18, so the test waits
    // for it before tapping again.
    ASSERT_TRUE(runUntil([&] { return level().tutorialCounter == counter(17); }, 15));
    tap("Counters/counter17");
    ASSERT_TRUE(runUntil([&] { return shown("UI Root/MarketStore_panel"); }, 15));
    EXPECT_EQ(shownHints(), std::set<std::string>{"Tut5"});

    const int errors = count("errorSound");
    // Closing too early is refused: the panel stays open and one error sound plays. After item1 is
    // tapped the same button closes it and the highlight goes to counter 1.
    tap("UI Root/MarketStore_panel/prompt/crossBtn");
    run(1);
    EXPECT_TRUE(shown("UI Root/MarketStore_panel"));
    EXPECT_EQ(count("errorSound"), errors + 1);
    EXPECT_EQ(level().tutorialCounter, nullptr);

    tap("UI Root/MarketStore_panel/prompt/storeItem/UIGrid/item1");
    EXPECT_EQ(shownHints(), std::set<std::string>{"Tut6"});
    tap("UI Root/MarketStore_panel/prompt/crossBtn");
    run(1);
    EXPECT_FALSE(shown("UI Root/MarketStore_panel"));
    EXPECT_EQ(shownHints(), std::set<std::string>{"Tut6_2"});
    EXPECT_EQ(level().tutorialCounter, counter(1));
}

TEST_F(MarketTutorial, ThePointerHoversOverTheHighlightedCounterOnly) {
    openTutorial();
    Node* pointer = eng->find("UI Root/tutorial_panel/tutorialPointer");
    ASSERT_NE(pointer, nullptr);
    EXPECT_FALSE(pointer->activeInHierarchy());
    tap("UI Root/tutorial_panel/Tut2/card/tut_Btn");
    run(0.1);
    ASSERT_TRUE(pointer->activeInHierarchy());
    const Vec2 at = eng->screenPositionOf(pointer), baskets = eng->screenPositionOf(counter(18)->node());
    EXPECT_NEAR(at.x, baskets.x, 1.f);
    EXPECT_LT(at.y, baskets.y) << "above the counter (screen y grows downwards)";

    // Counter 18 is still highlighted here, so only the open panel can be what hides the pointer.
    // Below, the panel is closed again before the highlight is cleared, to test that cause alone.
    eng->find("UI Root/MarketStore_panel")->setActive(true);
    run(0.1);
    EXPECT_FALSE(pointer->activeInHierarchy()) << "hidden while the store room is open";
    eng->find("UI Root/MarketStore_panel")->setActive(false);
    level().tutorialCounter = nullptr;
    run(0.1);
    EXPECT_FALSE(pointer->activeInHierarchy());
}

TEST_F(MarketTutorial, EndingTheLevelWonOrLostEndsTheTutorial) {
    struct Case {
        int earnings;
        const char* panel;
    } cases[] = {{26, "level_win"}, {0, "level_fail"}};
    for (const Case& c : cases) {
        // The first round ends with this flag at 0, so it must be set again or the second level
        // would not open as a tutorial.
        store.setInt("isTutorial_MarketActive", 1);
        openTutorial();
        level().levelCurrentEarnings = c.earnings;
        controller()->checkForLevelOver();
        EXPECT_EQ(store.getInt("isTutorial_MarketActive"), 0) << c.panel;
        EXPECT_FALSE(level().isTutorial) << c.panel;
        EXPECT_FALSE(shown("UI Root/tutorial_panel")) << c.panel;
        EXPECT_TRUE(shown(std::string("UI Root/LevelOverPanel/prompt/") + c.panel));
    }
}
