/*
 * Writes small JSON assets with a known mistake and checks that the engine reports each one with
 * its file, node path and field. The fixture loads a sound scene and two prefabs. A table row is
 * then wrapped into the scene "bad", validated, and opened over "good", so the same wanted text is
 * looked for both in the validator's answer and in the log. Later tests cover binding by name,
 * several faults in one node, a faulty clip file, and a validation run over a copy of the game's
 * own assets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestAssets.h"
#include "app/Validator.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"

using namespace qm;

namespace {

// A component with one field of each kind the faults below get wrong.
struct FaultProbe : Component {
    std::string label;
    float speed = 1;
    Node* target = nullptr;
    Node* fill = nullptr;
    void describe(Fields& f) override {
        f.text("label", label);
        f.number("speed", speed);
        // With false the field may be left out: the scenes "good" and "deep" name no target and
        // have no problem. A target that is given must still be a path to an existing node, as two
        // rows of the table show.
        f.node("target", target, false);
        f.node("fill", fill);  // left out of the scene: bound by name below the component's node
    }
};

// Matches by part of a line, so a table row may leave out the file name or the end of the message.
// It tells that a line is there, not that it is the sole one.
bool anyHas(const std::vector<std::string>& lines, const std::string& part) {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

class SceneDataFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // The child "fill" is needed here: the probe leaves that field out, and without a node of
        // that name below it the scene would have a problem of its own.
        assets.scene("good", R"({"roots": [{"name": "Good", "children": [{"name": "fill"}],
            "components": [{"type": "FaultProbe"}]}]})");
        // The wrong alpha does not make loadAssets fail below. It comes up as a problem of the
        // scene that uses the prefab, which is what the row "wrong type inside a prefab" relies
        // on.
        assets.prefab("box", R"({"name": "box", "alpha": "half", "children": [{"name": "lid"}]})");
        assets.prefab("plain", R"({"name": "plain", "children": [{"name": "lid"}]})");
        eng = std::make_unique<Engine>(assets.dir(), 1);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        eng->registry().add<FaultProbe>("FaultProbe");
    }
    TestAssets assets;
    std::unique_ptr<Engine> eng;
};

// One wrong or missing value per scene, each with the problem line it must yield (file, node
// path, field). `opens`: the running game still opens it (a missing node is the code's to handle).
struct Fault {
    const char* what;
    // Pasted as text into the scene by sceneWith, so it has to be one complete JSON object.
    const char* node;  // the definition of World's one child
    // Looked for as part of a line, first in what validateScene returns and then in the log of the
    // load.
    const char* line;
    bool opens = false;
};

// The paths in the wanted lines follow the definition as far as it can be read. A name that is not
// a text gives "node", a prefab without a name of its own gives the prefab's name (World/box), and
// a repeated node keeps its pattern (World/r{i}) because the fault belongs to the definition, not
// to one copy. List positions count from 0, so the text "p" in second place is points[1].
const Fault kFaults[] = {
    {"rotation as text", R"({"name": "a", "rot": "90"})", R"(scenes/bad.json: World/a: rot is not a number: "90")"},
    {"position with a text", R"({"name": "a", "pos": [1, "x"]})",
     "scenes/bad.json: World/a: pos is not a number or a list of up to three numbers"},
    {"activity as text", R"({"name": "a", "active": "yes"})", R"(World/a: active is not true or false: "yes")"},
    {"name as number", R"({"name": 5})", "World/node: name is not a text: 5"},
    {"sprite size as text", R"({"name": "a", "sprite": {"size": "big"}})", "World/a: sprite.size is not a number or a list"},
    {"sprite as list", R"({"name": "a", "sprite": [1]})", "World/a: sprite is not an object: [1]"},
    {"missing sprite", R"({"name": "a", "sprite": {"id": "unicorn"}})", "World/a: sprite.id names a missing sprite: unicorn"},
    {"label text as number", R"({"name": "a", "label": {"text": 5}})", "World/a: label.text is not a text: 5"},
    {"bad colour", R"({"name": "a", "label": {"color": "#zz"}})", R"(World/a: label.color is not a colour: "#zz")"},
    {"polygon point as text", R"({"name": "a", "sprite": {"shape": "polygon", "points": [[0, 0], "p"]}})",
     "World/a: sprite.points[1] is not a number or a list"},
    {"unknown prefab", R"({"name": "g", "prefab": "ghost"})", "World/g (prefab ghost): prefab names a missing prefab: ghost"},
    {"wrong type inside a prefab", R"({"prefab": "box"})", R"(World/box (prefab box): alpha is not a number: "half")"},
    {"prefab patch of a missing child", R"({"prefab": "plain", "set": {"nope": {"active": false}}})",
     "World/plain (prefab plain): set.nope names no child of prefab plain"},
    {"unknown clip", R"({"name": "a", "animator": {"states": {"idle": "wobble"}}})",
     "World/a: animator.states.idle names a missing animation clip: wobble"},
    {"unknown default clip", R"({"name": "a", "animator": {"default": "dance"}})",
     "World/a: animator.default names a missing animation clip: dance"},
    {"repeat count as text", R"({"name": "r{i}", "repeat": "3"})", R"(World/r{i}: repeat is not a number: "3")"},
    {"repeat count far too large", R"({"name": "r{i}", "repeat": 100000000})",
     "World/r{i}: repeat is outside 0..1000: 100000000"},
    {"grid step as text", R"({"name": "r{i}", "repeat": 2, "grid": {"cols": 2, "dx": "wide"}})",
     R"(World/r{i}: grid.dx is not a number: "wide")"},
    {"child not an object", R"({"name": "a", "children": [3]})", "World/a: a node definition is not an object: 3"},
    {"children not a list", R"({"name": "a", "children": {"b": {}}})", "World/a: children is not a list"},
    {"component without a type", R"({"name": "a", "components": [{"label": "x"}]})", "World/a: components[0].type is missing"},
    {"component field of the wrong type", R"({"name": "a", "children": [{"name": "fill"}],
        "components": [{"type": "FaultProbe", "speed": "fast"}]})",
     R"(World/a: FaultProbe: field speed is not a number: "fast")"},
    {"node path as number", R"({"name": "a", "children": [{"name": "fill"}],
        "components": [{"type": "FaultProbe", "target": 7}]})",
     "World/a: FaultProbe: node field target is not a node path: 7"},
    {"missing node", R"({"name": "a", "children": [{"name": "fill"}],
        "components": [{"type": "FaultProbe", "target": "Gone/away"}]})",
     "World/a: FaultProbe: node field target names a missing node: Gone/away", true},
    // "fill" exists elsewhere in the scene, not below the component: no scene-wide fallback.
    {"left-out node field found only elsewhere", R"({"name": "a", "components": [{"type": "FaultProbe"}]})",
     "World/a: FaultProbe: node field fill names a missing node: ./**/fill", true},
};

// The second root is there for the last table row: it holds a "fill" that a search through the
// whole scene would find. With {"name": "a"} the scene has World/a and Elsewhere/fill.
std::string sceneWith(const char* node) {
    return std::string(R"({"roots": [{"name": "World", "children": [)") + node +
           R"(]}, {"name": "Elsewhere", "children": [{"name": "fill"}]}]})";
}

TEST_F(SceneDataFaults, EachBadValueIsOneProblemLineAndTheGameRefusesTheScene) {
    for (auto& f : kFaults) {
        SCOPED_TRACE(f.what);
        // The same file is written anew for each row, after the assets were loaded, so validating
        // and opening have to read what it holds now.
        assets.scene("bad", sceneWith(f.node));
        // A row that opens leaves "bad" as the current scene, so "good" is opened again to give
        // the next row the same start.
        ASSERT_TRUE(eng->loadSceneNow("good"));
        auto problems = eng->validateScene("bad");
        EXPECT_TRUE(anyHas(problems, f.line)) << "wanted: " << f.line << "\ngot:\n" << joined(problems);

        // Begins after the validation, so a line found here was logged by opening the scene.
        LogCapture log;
        bool opened = eng->loadSceneNow("bad");
        EXPECT_EQ(opened, f.opens);
        EXPECT_TRUE(log.contains(f.line)) << "wanted in the log: " << f.line << "\ngot:\n" << joined(log.lines());
        if (!f.opens) {
            // Refused whole: the open scene stays, nothing of the refused one is left.
            EXPECT_EQ(eng->sceneName(), "good");
            // ASSERT, because the lines below go through this pointer.
            ASSERT_NE(eng->find("Good"), nullptr);
            EXPECT_EQ(eng->find("World"), nullptr);
            EXPECT_EQ(eng->find("Good")->get<FaultProbe>()->fill, eng->find("Good/fill"));
            // Runs the kept scene one step further, so damage done by the refused load has a
            // chance to show.
            eng->tick();
        }
    }
}

// "fill" stands both at the root and two levels below the panel. The bound node must be the deeper
// one, so the search covers all levels under the component's node and does not take the root that
// comes first in the file.
TEST_F(SceneDataFaults, ALeftOutNodeFieldBindsByItsNameBelowItsComponent) {
    assets.scene("deep", R"({"roots": [{"name": "fill"},
        {"name": "panel", "components": [{"type": "FaultProbe"}], "children": [{"name": "bar", "children": [{"name": "fill"}]}]}]})");
    ASSERT_TRUE(eng->loadSceneNow("deep"));
    EXPECT_EQ(eng->find("panel")->get<FaultProbe>()->fill, eng->find("panel/bar/fill"));
    EXPECT_TRUE(eng->validateScene("deep").empty());
}

// One node carries three faults, and the first must not hide the others.
TEST_F(SceneDataFaults, EveryProblemOfASceneIsListed) {
    assets.scene("bad", sceneWith(R"({"name": "a", "rot": "90", "alpha": [1], "prefab": "ghost"})"));
    auto problems = eng->validateScene("bad");
    EXPECT_TRUE(anyHas(problems, "rot is not a number")) << joined(problems);
    EXPECT_TRUE(anyHas(problems, "alpha is not a number")) << joined(problems);
    EXPECT_TRUE(anyHas(problems, "missing prefab: ghost")) << joined(problems);
    LogCapture log;
    EXPECT_FALSE(eng->loadSceneNow("bad"));
    // The count is exact: rot, alpha and prefab make 3, so the missing prefab may not add further
    // lines of its own.
    EXPECT_TRUE(log.contains("scene bad refused: 3 problem(s)")) << joined(log.lines());
}

// All four faults must be in the one error text. In "pop" the first key is right, the second has
// no t and the third has a text there, hence keys[1] and keys[2]; "spin" is a list where an object
// is needed.
TEST_F(SceneDataFaults, ABadClipFileNamesTheClipAndKeyAndIsNotTaken) {
    assets.write("anims.json", R"({"pop": {"duration": "long", "keys": [{"t": 0, "scale": 0}, {"scale": 1}, {"t": "end"}]},
        "spin": [1]})");
    // The fixture's engine loaded its assets before this file was written, so a second engine
    // reads the directory again.
    Engine e(assets.dir(), 1);
    std::string err;
    EXPECT_FALSE(e.loadAssets(&err));
    for (const char* line : {R"(anims.json: clip pop: duration is not a number: "long")", "anims.json: clip pop: keys[1].t is missing",
                             R"(anims.json: clip pop: keys[2].t is not a number: "end")", "anims.json: clip spin: is not an object"})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\ngot: " << err;
}

// --validate on a copy of the game's assets with one value of the wrong type.
TEST(ValidatorFaults, AWrongTypeInTheGameDataIsListedAndFailsTheRun) {
    TempDir tmp("qm-validate");
    std::filesystem::copy(QM_SOURCE_DIR "/assets", tmp.path, std::filesystem::copy_options::recursive);
    std::string scene = tmp.file("scenes/market_Upgrade.json");
    std::string text = readBytes(scene);
    // The ordered kind keeps the keys as they stand in the file, so the copy written back differs
    // in the added value and the spacing, not in the order.
    auto doc = nlohmann::ordered_json::parse(text);
    ASSERT_TRUE(doc["roots"][0].is_object());
    doc["roots"][0]["rot"] = "90";
    // A root without a name is reported as "node", so the fallback must be the same word for the
    // wanted line to match.
    std::string rootName = doc["roots"][0].value("name", "node");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // validateAll reads it.
    std::ofstream(scene) << doc.dump(1);
    Log::setQuiet(true);
    std::ostringstream out;
    // EXPECT goes on after a failure, so the log is still switched back on below for the tests
    // that follow.
    EXPECT_EQ(validateAll(tmp.path, out), 1);
    Log::setQuiet(false);
    EXPECT_NE(out.str().find("scenes/market_Upgrade.json: " + rootName + ": rot is not a number: \"90\""), std::string::npos)
        << out.str();
}

} // namespace
