/*
 * These tests drive the engine through small JSON scenes and watch what reaches the components.
 * The fixture writes two scenes, loads the assets and registers Probe; a test then opens a scene,
 * advances it tick by tick and compares the recorded events, node state or log. Probe's event list
 * is shared by all probes, which shows the order between components but means a test clears it
 * before the part it measures. Tick counts rest on sixty ticks to a second. The animator tests at
 * the end need no engine and apply clips straight to a node.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"

using namespace qm;

namespace {

// A component that records what happens to it.
struct Probe : Component {
    // Static, so events of different probes fall into one ordered list. It outlives each test,
    // which is why SetUp clears it.
    static inline std::vector<std::string> events;
    std::string label = "p";
    Node* target = nullptr;
    int taps = 0, updates = 0;
    void describe(Fields& f) override {
        f.text("label", label);
        f.node("target", target, false);
    }
    // These names are how data reaches a component: the button in scene "one" names "hit", and a
    // timer started without a function names "tick".
    void ops(Ops& o) override {
        o.add("hit", [this](Node*) { events.push_back(label + ":hit"); });
        o.add("tick", [this](Node*) { events.push_back(label + ":tick"); });
    }
    void awake() override { events.push_back(label + ":awake"); }
    void onEnable() override { events.push_back(label + ":enable"); }
    void start() override { events.push_back(label + ":start"); }
    // Counted rather than recorded, so that ticking does not flood the event lists the tests
    // compare.
    void update(float) override { ++updates; }
    void onDisable() override { events.push_back(label + ":disable"); }
    void onDestroy() override { events.push_back(label + ":destroy"); }
    void onTap() override { ++taps; }
};

class EngineTest : public ::testing::Test {
protected:
    // Order matters: the scene files must exist before the assets load, and Probe must be
    // registered before a test opens a scene that uses it. Tests may still add scenes and prefabs
    // afterwards, since those are read when asked for.
    void SetUp() override {
        Probe::events.clear();
        // Probe "a" targets a node under "UI Root", a root that comes later in the text, so its
        // reference can't be resolved while "World" is being built. "Engine" is marked persistent
        // to survive scene changes.
        assets.scene("one", R"({"roots": [
          {"name": "World", "children": [
             {"name": "a", "components": [{"type": "Probe", "label": "a", "target": "UI Root/panel/ok"}],
              "children": [{"name": "deep", "active": false, "children": [{"name": "leaf"}]}]},
             {"name": "box", "pos": [100, 0], "collider": {"box": [50, 50]}, "components": [{"type": "Probe", "label": "box"}]}
          ]},
          {"name": "Engine", "persistent": true, "components": [{"type": "Probe", "label": "eng"}]},
          {"name": "UI Root", "children": [
             {"name": "panel", "sprite": {"shape": "round", "size": [400, 400]}, "children": [
                {"name": "ok", "pos": [0, -100], "sprite": {"shape": "rect", "size": [200, 80]},
                 "button": {"op": "hit", "target": "World/a"}, "children": [{"name": "Label", "label": {"text": "OK"}}]}
             ]}
          ]}
        ]})");
        assets.scene("two", R"({"roots": [{"name": "Other", "components": [{"type": "Probe", "label": "two"}]}]})");
        eng = std::make_unique<Engine>(assets.dir(), 5);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        eng->registry().add<Probe>("Probe");
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) eng->tick();
    }
    // The path must name an existing node, because a missing one gives null and is dereferenced
    // here.
    Probe* probe(const char* path) { return eng->find(path)->get<Probe>(); }

    TestAssets assets;
    // Declared after the assets so that it is destroyed before them, members being destroyed in
    // reverse order.
    std::unique_ptr<Engine> eng;
};

TEST_F(EngineTest, PathLookupFindsInactiveNodesAndAnswersNullForMissing) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    // Holds the path asked for and the full path of the node expected, or null where nothing may
    // be found.
    struct Case {
        const char* path;
        const char* found;
    } cases[] = {
        {"World/a/deep/leaf", "World/a/deep/leaf"},  // below an inactive node
        {"World/**/leaf", "World/a/deep/leaf"},
        {"**/ok", "UI Root/panel/ok"},
        {"**/World/a", "World/a"},  // "**" stands for zero levels too, at the roots
        {"**/a/deep", "World/a/deep"},
        {"World/**/a/deep/leaf", "World/a/deep/leaf"},
        {"**/Engine", "Engine"},  // a run-wide root
        {"UI Root/**/Label", "UI Root/panel/ok/Label"},
        {"Engine", "Engine"},
        {"World/missing", nullptr},
        {"Nope/a", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        Node* n = eng->find(c.path);
        if (!c.found) EXPECT_EQ(n, nullptr) << c.path;
        else {
            ASSERT_NE(n, nullptr) << c.path;
            EXPECT_EQ(n->path(), c.found);
        }
    }
}

TEST_F(EngineTest, FieldsResolveAfterTheWholeSceneIsBuilt) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    // The target lies in a root listed after "World", so it is set only if references wait until
    // every root is built.
    EXPECT_EQ(probe("World/a")->target, eng->find("UI Root/panel/ok"));
    EXPECT_EQ(probe("World/a")->label, "a");
}

TEST_F(EngineTest, LifecycleOrderAndStartBeforeFirstUpdate) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    // Every awake comes before the first enable, each round in scene order. No start appears yet,
    // since that waits for the first tick.
    EXPECT_EQ(Probe::events, (std::vector<std::string>{"a:awake", "box:awake", "eng:awake", "a:enable", "box:enable", "eng:enable"}));
    Probe::events.clear();
    ticks(1);
    EXPECT_EQ(Probe::events, (std::vector<std::string>{"a:start", "box:start", "eng:start"}));
    // The tick that started the component also updated it once.
    EXPECT_EQ(probe("World/a")->updates, 1);
    eng->find("World/a")->setActive(false);
    ticks(3);
    EXPECT_EQ(probe("World/a")->updates, 1);  // inactive nodes do not update
}

TEST_F(EngineTest, SceneChangeTakesEffectAtTheEndOfTheTickAndKeepsPersistentRoots) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    ticks(1);
    Probe::events.clear();
    // This only asks for the change: the name and nodes of "one" must stay usable until the tick
    // ends.
    eng->loadScene("two");
    EXPECT_EQ(eng->sceneName(), "one");
    EXPECT_NE(eng->find("World/a"), nullptr);
    ticks(1);
    EXPECT_EQ(eng->sceneName(), "two");
    EXPECT_EQ(eng->find("World"), nullptr);
    ASSERT_NE(eng->find("Engine"), nullptr);
    EXPECT_EQ(eng->find("Engine")->get<Probe>()->label, "eng");
    // The run-wide object is created once: coming back to the first scene keeps the same one.
    Node* engineNode = eng->find("Engine");
    // Scene "one" lists "Engine" again in its data, so loading it a second time could easily make
    // a duplicate.
    eng->loadScene("one");
    ticks(1);
    EXPECT_EQ(eng->find("Engine"), engineNode);
    // The events were cleared after the first load, so a count of zero covers both scene changes
    // since.
    EXPECT_EQ(std::count(Probe::events.begin(), Probe::events.end(), "eng:awake"), 0);
}

TEST_F(EngineTest, MissingSceneIsALoggedFailureThatKeepsTheOpenScene) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    LogCapture log;
    // The failure must show before the open scene is torn down, or the checks below would find it
    // gone.
    EXPECT_FALSE(eng->loadSceneNow("nowhere"));
    EXPECT_TRUE(log.contains("no scene nowhere"));
    EXPECT_EQ(eng->sceneName(), "one");
    EXPECT_NE(eng->find("World/a"), nullptr);
}

// Timers count game time, so at speed 0 they hold their place instead of expiring or being lost.
TEST_F(EngineTest, TimersStopAtGameSpeedZeroAndResume) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    Probe* a = probe("World/a");
    int fired = 0, repeats = 0;
    a->invoke("once", 0.5f, [&] { ++fired; });
    // The first delay is zero, yet the call still waits for game time to move: nothing fires
    // during the 120 stopped ticks.
    a->invokeRepeating("rep", 0.f, 1.f, [&] { ++repeats; });
    eng->timeScale = 0;
    ticks(120);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(repeats, 0);
    EXPECT_TRUE(a->isInvoking("once"));
    eng->timeScale = 1;
    // Half a second is 30 ticks; one more leaves room for rounding.
    ticks(31);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(a->isInvoking("once"));
    // Now 91 ticks have run, about 1.5 s of game time, so the repeats at 0 s and 1 s have come and
    // the one at 2 s has not.
    ticks(60);
    EXPECT_EQ(repeats, 2);  // at 0 s and 1 s of game time
    a->cancelInvoke("rep");
    ticks(120);
    EXPECT_EQ(repeats, 2);
}

TEST_F(EngineTest, InvokeWithoutFunctionCallsTheNamedOperation) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    ticks(1);
    Probe::events.clear();
    // No function is passed, so the name is looked up among the component's operations. 0.1 s is
    // six ticks: nothing after five, done after seven.
    probe("World/a")->invoke("tick", 0.1f);
    ticks(5);
    EXPECT_TRUE(Probe::events.empty());
    ticks(2);
    EXPECT_EQ(Probe::events, std::vector<std::string>{"a:tick"});
}

// Goes through the three kinds of wait in turn and logs after each. Log and engine are held by
// reference across the waits, so both must outlive the sequence.
Task countdown(std::vector<std::string>& log, Engine& e) {
    log.push_back("begin");
    co_await wait(1.0);
    // Game time in tenths of a second, rounded so that the small errors of summed ticks don't
    // change the text.
    log.push_back("game " + std::to_string(int(std::lround(e.gameTime() * 10))));
    co_await waitRealtime(0.5);
    log.push_back("real");
    co_await nextFrame();
    log.push_back("frame");
}

// Resumes once the child has run to its end, which shows that one sequence can wait for another.
Task parent(std::vector<std::string>& log, Engine& e) {
    log.push_back("parent");
    co_await countdown(log, e);
    log.push_back("after child");
}

TEST_F(EngineTest, SequencesRunUntilTheirFirstWaitAtOnceAndHonourGameSpeed) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    std::vector<std::string> log;
    Probe* a = probe("World/a");
    // Runs at once through the parent and into the child, up to the child's first wait, before the
    // call returns.
    a->startSequence("count", parent(log, *eng));
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "begin"}));
    eng->timeScale = 0;
    ticks(200);
    EXPECT_EQ(log.size(), 2u);  // game-time waits stop at speed 0
    eng->timeScale = 1;
    ticks(60);
    ASSERT_EQ(log.size(), 3u);
    // Ten tenths are one second: the 200 ticks at speed 0 added nothing to game time.
    EXPECT_EQ(log[2], "game 10");
    eng->timeScale = 0;
    // Thirty ticks are the 0.5 s of real time, enough for "real" but not yet for "frame".
    ticks(30);  // real-time waits go on
    ASSERT_EQ(log.size(), 4u);
    // One tick ends the wait for the next frame, and the parent goes on in that same tick.
    ticks(1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "begin", "game 10", "real", "frame", "after child"}));
    EXPECT_FALSE(a->isSequenceRunning("count"));
}

// Timers and sequences end with the component that started them, whether by an explicit stop, the
// destruction of a node above it or a scene change.
TEST_F(EngineTest, TimersAndSequencesBelongToTheirComponent) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    std::vector<std::string> log;
    int fired = 0;
    Probe* a = probe("World/a");
    a->startSequence("count", countdown(log, *eng));
    a->invoke("later", 0.5f, [&] { ++fired; });
    a->stopSequence("count");
    EXPECT_FALSE(a->isSequenceRunning("count"));
    Probe* box = probe("World/box");
    // The same name as on "a", which is allowed because names are kept per component.
    box->startSequence("count", countdown(log, *eng));
    box->invokeRepeating("rep", 0.1f, 0.1f, [&] { ++fired; });
    // Both probes sit below "World", so this must cancel the timer on "a" as well as the sequence
    // and the repeating timer on "box".
    eng->destroy(eng->find("World"));  // destroying the node cancels both
    ticks(200);
    EXPECT_EQ(fired, 0);
    // One "begin" from each start, and nothing from after the first wait.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin"}));

    // A scene change does the same for the scene's components.
    ASSERT_TRUE(eng->loadSceneNow("one"));
    log.clear();
    probe("World/a")->startSequence("count", countdown(log, *eng));
    probe("World/a")->invoke("later", 0.5f, [&] { ++fired; });
    // The change comes at the end of the first tick, well before the timer's 0.5 s or the
    // sequence's 1 s is up.
    eng->loadScene("two");
    ticks(200);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(log, std::vector<std::string>{"begin"});
}

TEST_F(EngineTest, DeactivationStopsSequencesButNotTimers) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    std::vector<std::string> log;
    int fired = 0;
    Probe* a = probe("World/a");
    a->startSequence("count", countdown(log, *eng));
    a->invoke("later", 0.5f, [&] { ++fired; });
    // The parent is switched off, not "a" itself, so being inactive through an ancestor is enough
    // to stop the sequence.
    eng->find("World")->setActive(false);
    // Two seconds, longer than both the 1 s wait and the 0.5 s timer, so each had time to go on.
    ticks(120);
    EXPECT_EQ(log, std::vector<std::string>{"begin"});
    EXPECT_EQ(fired, 1);
    LogCapture capture;
    a->startSequence("again", countdown(log, *eng));  // an inactive component cannot start one
    EXPECT_TRUE(capture.contains("not started"));
}

TEST_F(EngineTest, TapsReachUIButtonsBeforeWorldColliders) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    ticks(1);
    Probe::events.clear();
    // The point is taken from the label inside the button, and the hit still answers the button's
    // node.
    Node* ok = eng->find("UI Root/panel/ok/Label");
    Vec2 p = eng->screenPositionOf(ok);
    EXPECT_EQ(eng->hitTest(p)->path(), "UI Root/panel/ok");
    // Pointer events queue up until the next tick, and a press and release handled in one tick
    // still make a tap.
    eng->pushPointer({PointerPhase::Press, 0, p});
    eng->pushPointer({PointerPhase::Release, 0, p});
    ticks(1);
    // The button sits in the UI, but its operation runs on the target it names, "World/a".
    EXPECT_EQ(Probe::events, std::vector<std::string>{"a:hit"});

    // A second finger turns it into a pinch: lifting the first clicks nothing.
    Probe::events.clear();
    eng->pushPointer({PointerPhase::Press, 0, p});
    eng->pushPointer({PointerPhase::Press, 1, {p.x + 200, p.y}});
    eng->pushPointer({PointerPhase::Release, 0, p});
    eng->pushPointer({PointerPhase::Release, 1, {p.x + 200, p.y}});
    ticks(1);
    EXPECT_TRUE(Probe::events.empty());

    // The world box lies under the UI panel: the panel takes the tap.
    Node* box = eng->find("World/box");
    Vec2 bp = eng->screenPositionOf(box);
    bool overUI = false;
    // The flag reports that UI covers the point, even though the panel itself has no button.
    eng->hitTest(bp, &overUI);
    EXPECT_TRUE(overUI);
    eng->find("UI Root/panel")->setActive(false);
    // With the panel inactive the same point falls through to the world collider, and the flag is
    // written back to false.
    EXPECT_EQ(eng->hitTest(bp, &overUI), box);
    EXPECT_FALSE(overUI);
    eng->pushPointer({PointerPhase::Press, 0, bp});
    eng->pushPointer({PointerPhase::Release, 0, bp});
    ticks(1);
    EXPECT_EQ(box->get<Probe>()->taps, 1);
    // Press on the box, release elsewhere: no tap.
    eng->pushPointer({PointerPhase::Press, 0, bp});
    // Press and release must land on the same node, so the count below stays at 1.
    eng->pushPointer({PointerPhase::Release, 0, {bp.x + 300, bp.y}});
    ticks(1);
    EXPECT_EQ(box->get<Probe>()->taps, 1);
}

// A prefab is copied by "repeat", with {i} counting from 1 in names and texts, and "set" is merged
// over each copy by child name.
TEST_F(EngineTest, PrefabsMergeOverridesAndRepeatNumbersCopies) {
    assets.prefab("counter", R"({"name": "counter", "sprite": {"shape": "rect", "size": [80, 80]},
        "children": [{"name": "item1", "sprite": {"id": "carrot"}}, {"name": "counterLabel", "label": {"text": "0"}}]})");
    assets.scene("grid", R"({"roots": [{"name": "Counters", "children": [
        {"prefab": "counter", "name": "counter{i}", "repeat": 6, "pos": [0, 0], "grid": {"cols": 3, "dx": 100, "dy": -100},
         "set": {"counterLabel": {"label": {"text": "#{i}"}}}}]}]})");
    ASSERT_TRUE(eng->loadSceneNow("grid"));
    Node* c5 = eng->find("Counters/counter5");
    ASSERT_NE(c5, nullptr);
    // The fifth copy has index 4; with 3 columns that is column 1, row 1, so 1 × 100 and 1 × -100.
    EXPECT_EQ(c5->transform.pos, (Vec3{100, -100, 0}));
    EXPECT_EQ(eng->find("Counters/counter5/counterLabel")->text(), "#5");
    // An override for one child leaves its siblings as the prefab made them.
    EXPECT_EQ(eng->find("Counters/counter1/item1")->sprite->id, "carrot");
    EXPECT_EQ(eng->find("Counters/counter7"), nullptr);
}

TEST_F(EngineTest, AnimatorPlaysClipsRelativeToTheNode) {
    ASSERT_TRUE(eng->loadSceneNow("one"));
    Node* panel = eng->find("UI Root/panel");
    ASSERT_TRUE(playAnimation(panel, "Prompt_come", eng->anims()));
    // Starting a clip writes its first values at once, before any tick, so the panel doesn't flash
    // at full size.
    EXPECT_FLOAT_EQ(panel->transform.scale.x, 0.f);
    eng->timeScale = 0;  // the clip runs on real time
    // Nine ticks are 0.15 s, about halfway through the growth; 29 in all are enough to finish it.
    ticks(9);
    EXPECT_NEAR(panel->transform.scale.x, 0.5f, 0.02f);
    ticks(20);
    EXPECT_FLOAT_EQ(panel->transform.scale.x, 1.f);
    EXPECT_FALSE(animationPlaying(panel));
    LogCapture log;
    EXPECT_FALSE(playAnimation(panel, "nope", eng->anims()));
    EXPECT_TRUE(log.contains("animation clip missing: nope"));
}

// Validation collects every problem instead of stopping at the first, so one bad scene can hold
// all six kinds.
TEST_F(EngineTest, ValidationReportsWhatTheDataNamesAndDoesNotExist) {
    assets.scene("bad", R"({"roots": [
        {"name": "x", "sprite": {"id": "unicorn"}, "components": [{"type": "Probe", "target": "Gone/away"}, {"type": "Nope"}],
         "children": [{"prefab": "missingPrefab"}, {"name": "b", "button": {"op": "nothing", "target": "x"}},
                      {"name": "anim", "animator": {"default": "dance"}}]}]})");
    auto problems = eng->validateScene("bad");
    auto has = [&](const std::string& part) {
        for (auto& p : problems)
            if (p.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("missing sprite: unicorn"));
    EXPECT_TRUE(has("missing node: Gone/away"));
    EXPECT_TRUE(has("unknown component type Nope"));
    EXPECT_TRUE(has("missing prefab: missingPrefab"));
    // The target "x" exists and carries a Probe, but that offers just "hit" and "tick", so the
    // operation "nothing" is reported.
    EXPECT_TRUE(has("no component on x has nothing"));
    EXPECT_TRUE(has("missing animation clip: dance"));
    // A sound scene must give no reports, or the list would be useless as a check.
    EXPECT_TRUE(eng->validateScene("one").empty());
}


// Instances of one prefab made one after another (customers): each is built afresh from the
// prefab, whatever was done to the one before, and a prefab that expands with a problem says so
// every time.
TEST_F(EngineTest, EachInstanceOfAPrefabIsBuiltAfresh) {
    // Nests the prefab "lid" with an override of its own, so a fresh build must redo the nested
    // merge as well.
    assets.prefab("crate", R"({"name": "crate", "pos": [5, 0], "children": [{"name": "tag", "label": {"text": "new"}},
        {"prefab": "lid", "set": {"knob": {"scale": 2}}}],
        "components": [{"type": "Probe", "label": "crate"}]})");
    assets.prefab("lid", R"({"name": "lid", "children": [{"name": "knob"}]})");
    // Overrides a child that "lid" doesn't have, which is the problem expected in the log below.
    assets.prefab("broken", R"({"prefab": "lid", "set": {"gone": {"active": false}}})");
    ASSERT_TRUE(eng->loadSceneNow("one"));
    Node* world = eng->find("World");
    Node* first = eng->instantiatePrefab("crate", world);
    ASSERT_NE(first, nullptr);
    // Alters the first instance in each way the second is checked for: position, text, the nested
    // child's name, a destroyed grandchild and a component field. If instances shared data with
    // the prefab, one of these would show up in the second.
    first->transform.pos = {9, 9, 0};
    first->findChild("tag")->setText("used");
    first->findChild("lid")->name = "renamed";
    eng->destroy(first->findChild("renamed")->findChild("knob"));
    first->get<Probe>()->label = "changed";
    ticks(1);
    Node* second = eng->instantiatePrefab("crate", world);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->transform.pos, (Vec3{5, 0, 0}));
    EXPECT_EQ(second->findChild("tag")->text(), "new");
    ASSERT_NE(second->find("lid/knob"), nullptr);
    EXPECT_FLOAT_EQ(second->find("lid/knob")->transform.scale.x, 2.f);
    EXPECT_EQ(second->get<Probe>()->label, "crate");
    // Each round has its own capture, so the second must log the problem again. The instance is
    // still built in spite of it.
    for (int i = 0; i < 2; ++i) {
        LogCapture log;
        EXPECT_NE(eng->instantiatePrefab("broken", world), nullptr);
        EXPECT_TRUE(log.contains("set.gone names no child of prefab lid")) << "instance " << i;
    }
}

} // namespace

namespace {

// A clip that has stopped is written again each tick at its last values, and sampled again when
// game code sets its time.
TEST(AnimatorClipTest, AStoppedClipKeepsWritingItsValuesAtItsTime) {
    AnimationLibrary lib;
    std::string err;
    ASSERT_TRUE(lib.loadText(R"({"rise": {"duration": 1, "keys": [{"t": 0, "y": 0}, {"t": 1, "y": 10}]}})", &err)) << err;
    Node node("n");
    ASSERT_TRUE(playAnimation(&node, "rise", lib));
    // The steps run in order on one node, each starting from what the last one left. The first
    // uses 2 s on a 1 s clip, so it ends at y = 10. Setting the time to 0.5 gives 0.5 × 10 = 5,
    // and the 2 s passed in that step don't move a stopped clip on.
    struct Step {
        const char* what;
        std::function<void()> change;
        float y;
    } steps[] = {
        {"played past its end", [] {}, 10},
        {"moved by game code", [&] { node.transform.pos.y = 3; }, 10},
        {"its time set back", [&] { node.animator->time = 0.5f; }, 5},
        {"moved again", [&] { node.transform.pos.y = -1; }, 5},
    };
    for (auto& s : steps) {
        s.change();
        applyAnimator(node, lib, 2.f, 2.f);
        // Setting the time back does not start the clip again; it just changes the point where it
        // is sampled.
        EXPECT_FALSE(node.animator->playing) << s.what;
        EXPECT_FLOAT_EQ(node.transform.pos.y, s.y) << s.what;
    }
}

// Game code renames a node's clip in place and the clips may be loaded again: what plays is
// always the clip the name holds now, in the library the tick is given.
TEST(AnimatorClipTest, FollowsTheClipNameAndTheLibraryLoad) {
    // Builds a library of two clips: "up" writes y alone and "side" writes x alone. With a single
    // key each, the value is the same at any time, so the steps below depend on which clip is used
    // and not on how long it ran.
    auto clips = [](float upY, float sideX) {
        auto key = [](const char* field, float v) {
            return std::string(R"({"t": 0, ")") + field + R"(": )" + std::to_string(v) + "}";
        };
        return R"({"up": {"duration": 1, "keys": [)" + key("y", upY) + R"(]}, "side": {"duration": 1, "keys": [)" +
               key("x", sideX) + "]}}";
    };
    AnimationLibrary lib, other;
    std::string err;
    ASSERT_TRUE(lib.loadText(clips(10, 5), &err)) << err;
    ASSERT_TRUE(other.loadText(clips(30, 7), &err)) << err;
    Node node("n");
    ASSERT_TRUE(playAnimation(&node, "up", lib));
    // An axis the current clip doesn't write keeps its last value: after the rename to "side", x
    // becomes 5 while y stays 10 from "up". A missing name writes nothing, so the position set by
    // hand, 1 and 2, remains.
    struct Step {
        const char* what;
        std::function<void()> change;
        // The library handed to that step's tick; the node must not hold on to clips from an
        // earlier one.
        const AnimationLibrary* with;
        float x, y;
    } steps[] = {
        {"the clip played", [] {}, &lib, 0, 10},
        {"renamed in place", [&] { node.animator->clip = "side"; }, &lib, 5, 10},
        {"the clips loaded again", [&] { ASSERT_TRUE(lib.loadText(clips(10, 50), &err)); }, &lib, 50, 10},
        {"another library", [] {}, &other, 7, 10},
        {"renamed back", [&] { node.animator->clip = "up"; }, &other, 7, 30},
        {"a missing name", [&] { node.animator->clip = "gone"; node.transform.pos = {1, 2, 0}; }, &other, 1, 2},
    };
    for (auto& s : steps) {
        s.change();
        applyAnimator(node, *s.with, 0.1f, 0.1f);
        EXPECT_FLOAT_EQ(node.transform.pos.x, s.x) << s.what;
        EXPECT_FLOAT_EQ(node.transform.pos.y, s.y) << s.what;
    }
}

} // namespace
