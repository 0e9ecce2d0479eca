#include <gtest/gtest.h>

#include <memory>

#include "TestAssets.h"
#include "app/TapInput.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/ShellComponents.h"
#include "shell/TextField.h"

using namespace qm;

// Keyboard text reaches only the field that holds the focus, character by character in UTF-8.
TEST(TextFieldTest, TypedTextAndBackspaceReachTheFocusedFieldOnly) {
    Log::setQuiet(true);
    TestAssets assets;
    assets.scene("form", R"({"roots": [{"name": "UI Root", "children": [
      {"name": "a", "pos": [0, 200], "sprite": {"shape": "rect", "size": [300, 80]}, "button": {"op": "select"},
       "label": {"text": ""}, "components": [{"type": "TextField", "maxLength": 4}]},
      {"name": "b", "pos": [0, -200], "sprite": {"shape": "rect", "size": [300, 80]}, "button": {"op": "select"},
       "label": {"text": "keep"}, "components": [{"type": "TextField"}]}
    ]}]})");
    Engine eng(assets.dir());
    std::string err;
    ASSERT_TRUE(eng.loadAssets(&err)) << err;
    registerShellComponents(eng.registry());
    ASSERT_TRUE(eng.loadSceneNow("form"));
    eng.tick();
    Node* a = eng.find("UI Root/a");
    Node* b = eng.find("UI Root/b");
    eng.pushText({"lost", 0});  // nothing has the keyboard yet
    eng.tick();
    EXPECT_EQ(a->text(), "");
    ASSERT_TRUE(tapNode(eng, a, &err)) << err;
    eng.tick();
    struct Step {
        TextInput in;
        const char* want;
    } steps[] = {
        {{"é", 0}, "é"},
        {{"\x01z", 0}, "éz"},       // control characters are no text
        {{"", 1}, "é"},             // backspace takes the whole character
        {{"abcdef", 0}, "éabc"},    // four characters at most
        {{"", 5}, ""},
        {{"ok", 0}, "ok"},
    };
    for (const Step& s : steps) {
        eng.pushText(s.in);
        eng.tick();
        EXPECT_EQ(a->text(), s.want) << s.in.text << " erase " << s.in.erase;
    }
    EXPECT_EQ(b->text(), "keep");
    a->setActive(false);  // a hidden field lets the keyboard go
    EXPECT_EQ(eng.textFocus(), nullptr);
}
