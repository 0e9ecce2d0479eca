/*
 * Checks that a prompt's button pays only while the prompt is open, not while it closes. SetUp
 * builds the nodes by hand: a counting component on the root, and a hidden panel holding the
 * button. The test opens and closes that panel, with tap() and run() moving time on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/TapInput.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/Prompts.h"

using namespace qm;

namespace {

class Till : public Component {
public:
    int paid = 0;
    void ops(Ops& o) override {
        o.add("pay", [this](Node*) { ++paid; });
    }
};

// A prompt with a pay button, owned by a component that counts the payments.
class PromptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        eng->registry().add<Till>("Till");
        Node* ui = eng->createNode("UI Root");
        till = eng->addComponent<Till>(ui);
        panel = eng->createNode("panel", ui);
        Node* prompt = eng->createNode("prompt", panel);
        button = eng->createNode("payBtn", prompt);
        button->sprite.emplace();
        button->sprite->size = {200, 100};
        button->button.emplace();
        // The op is looked up on the target node, so "UI Root" must be the node that carries the
        // Till.
        button->button->op = "pay";
        button->button->target = "UI Root";
        panel->setActive(false);
    }
    bool tap() {
        std::string why;
        bool ok = tapNode(*eng, button, &why);
        eng->tick();
        return ok;
    }
    void run(double s) {
        // Counts 60 ticks to a second, rounded: 0.3 s gives 18.
        for (int i = 0; i < int(s * 60 + 0.5); ++i) eng->tick();
    }
    std::unique_ptr<Engine> eng;
    Till* till = nullptr;
    Node* panel = nullptr;
    Node* button = nullptr;
};

TEST_F(PromptsTest, AClosingPromptIgnoresItsButtonsAndAnswersAgainWhenReopened) {
    openPrompt(*till, panel);
    tap();
    EXPECT_EQ(till->paid, 1);
    closePrompt(*till, panel);
    tap();  // a second tap while it closes
    // Still closing after 0.3 s, so the next tap must not pay; the further 0.5 s lets the panel
    // switch off.
    run(0.3);
    tap();
    EXPECT_EQ(till->paid, 1);
    run(0.5);
    EXPECT_FALSE(panel->activeSelf());
    openPrompt(*till, panel);
    tap();
    EXPECT_EQ(till->paid, 2);
    // Reopened during its close, it answers at once.
    closePrompt(*till, panel);
    openPrompt(*till, panel);
    tap();
    EXPECT_EQ(till->paid, 3);
}

} // namespace
