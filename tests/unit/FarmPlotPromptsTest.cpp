#include <string>
#include <vector>

#include "GameFixture.h"
#include "farm/Farm_UIHandling.h"
#include "farm/cameraMovement.h"

using namespace qm;

// The crop and factory prompts stand in the farm scene before their fields and factories use
// them: each under "UI Root", hidden, with every child the code will look up by name.
class FarmPlotPromptsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        store.setInt("isTutorialActive", 0);
        bootInto("home");
        run(0.1);
    }
};

struct PromptCase {
    const char* path;
    std::vector<const char*> children;
    const char* label;  // a child's starting text, or nullptr
    const char* text;
};

static const std::vector<PromptCase> kPrompts = {
    {"UI Root/BaseTapPrompt", {"item1", "item1/no", "item2", "item2/no"}, nullptr, nullptr},
    {"UI Root/TimePrompt", {"bar", "bar/no", "instantBtn", "instantBtn/no"}, nullptr, nullptr},
    {"UI Root/LockItem_panel", {"dim", "prompt", "prompt/item_name", "prompt/crossBtn"},
     "prompt/unlockNo", "Unlock at level 5"},
    {"UI Root/FactoryTapPrompt", {"collector", "repair", "upgrade"}, nullptr, nullptr},
    {"UI Root/UpgradeFactory_panel",
     {"dim", "prompt", "prompt/item_name", "prompt/currentImg", "prompt/upgradeBtn", "prompt/crossBtn"},
     "prompt/upgradeBtn/amount", "10"},
};

TEST_F(FarmPlotPromptsTest, EachPromptIsHiddenWithItsNamedChildren) {
    for (const PromptCase& c : kPrompts) {
        SCOPED_TRACE(c.path);
        Node* p = eng->find(c.path);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->activeSelf());
        for (const char* child : c.children) EXPECT_NE(p->find(child), nullptr) << child;
        if (c.label) {
            EXPECT_EQ(text(std::string(c.path) + "/" + c.label), c.text);
        }
    }
}

TEST_F(FarmPlotPromptsTest, TheHubAndCameraHoldTheirPrompts) {
    ASSERT_NE(Farm_UIHandling::FUM, nullptr);
    EXPECT_EQ(Farm_UIHandling::FUM->LockItem_panel, eng->find("UI Root/LockItem_panel"));
    EXPECT_EQ(Farm_UIHandling::FUM->UpgradeFactory_panel, eng->find("UI Root/UpgradeFactory_panel"));
    // Hiding the tap prompts (any drag or other tap) reaches all three.
    ASSERT_NE(cameraMovement::current, nullptr);
    std::vector<Node*> taps = {eng->find("UI Root/BaseTapPrompt"), eng->find("UI Root/TimePrompt"),
                               eng->find("UI Root/FactoryTapPrompt")};
    for (Node* p : taps) p->setActive(true);
    cameraMovement::current->falseBasicPrompt();
    for (Node* p : taps) EXPECT_FALSE(p->activeSelf()) << p->path();
}

TEST_F(FarmPlotPromptsTest, TheUpgradeCrossClosesTheUpgradePrompt) {
    Node* panel = eng->find("UI Root/UpgradeFactory_panel");
    panel->setActive(true);
    tap("UI Root/UpgradeFactory_panel/prompt/crossBtn");
    run(0.7);
    EXPECT_FALSE(panel->activeSelf());
}
