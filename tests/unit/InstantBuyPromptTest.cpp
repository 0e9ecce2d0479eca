/*
 * Plays the farm's prompt that sells missing items for gems, from its opening by an owner to the
 * payment. The owner hands over the item, the amount needed, a check that it still wants the
 * purchase, its own store writes and a callback for the end. On OK the prompt works out the
 * shortfall again and checks that the purchase still holds. Then it takes the gems and the items
 * and makes the owner's writes, once.
 */
#include <functional>
#include <string>

#include "FarmFixture.h"
#include "engine/Node.h"
#include "farm/InstantBuyPrompt.h"
#include "state/ItemStock.h"

using namespace qm;

namespace {
constexpr int kCorn = 2;  // 2 gems a missing unit
constexpr const char* kPanel = "UI Root/instantBuy_panel";
constexpr const char* kOk = "UI Root/instantBuy_panel/prompt/okBtn";
} // namespace

// The farm with 4 corn in store and 10 gems; an owner that needs 6 corn opens the prompt.
class InstantBuyPromptTest : public FarmFixture {
protected:
    int done = 0;
    bool wanted = true;

    void SetUp() override {
        FarmFixture::SetUp();
        store.setInt("Total_gem", 10);
        std::vector<int> units(15, 0);
        units[kCorn - 1] = 4;
        // Three units of another item make the store's total differ from the corn: 7 before the
        // purchase and 3 after it.
        units[0] = 3;
        ItemStock::farmStore.write(store, units);
    }
    InstantBuyPrompt& prompt() {
        InstantBuyPrompt* p = InstantBuyPrompt::of(*eng);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    void openForSixCorn() {
        enter();
        // The third argument is asked whether the owner still wants the purchase, the fourth makes
        // the owner's writes during the payment, and the last counts finished purchases.
        prompt().open({kCorn, 6, [this] { return wanted; }, [](KeyValueStore& s) { s.setInt("ownerMark", 1); },
                       [this] { ++done; }});
        run(0.7);
        ASSERT_TRUE(shown(kPanel));
    }
    int corn() { return ItemStock::farmStore.read(store)[kCorn - 1]; }
    struct Held {
        int gems, corn, total;
        bool operator==(const Held&) const = default;
    };
    Held held() { return {store.getInt("Total_gem"), corn(), store.getInt("FarmStoreCurrentCount")}; }
};

// Six needed and four held leave two missing, at 2 gems each: 4 gems, so 10 become 6. The four
// units in store go to the owner too, which leaves no corn.
TEST_F(InstantBuyPromptTest, ShowsTheShortfallAndPaysItOnceWithTheOwnersWrites) {
    openForSixCorn();
    EXPECT_EQ(text("UI Root/instantBuy_panel/prompt/gem_amount"), "4");
    EXPECT_EQ(text("UI Root/instantBuy_panel/prompt/item_amount"), "2");
    EXPECT_EQ(eng->find("UI Root/instantBuy_panel/prompt/itemImg")->sprite->id, "corn");
    tap(kOk);
    EXPECT_EQ(store.getInt("Total_gem"), 6);
    EXPECT_EQ(corn(), 0);
    EXPECT_EQ(store.getInt("FarmStoreCurrentCount"), 3);
    EXPECT_EQ(store.getInt("ownerMark"), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(count("instantBuySound"), 1);
    // The prompt is closing: a second tap on OK, or a direct call, pays nothing more.
    prompt().buyInstantItem();
    run(1);
    EXPECT_FALSE(shown(kPanel));
    prompt().buyInstantItem();
    EXPECT_EQ(store.getInt("Total_gem"), 6);
    EXPECT_EQ(done, 1);
}

// Each case changes one thing between the opening and OK; none of them pays.
TEST_F(InstantBuyPromptTest, PaysNothingWhenThePurchaseNoLongerHolds) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool staysOpen;
        bool errorSound;
    } cases[] = {
        {"three gems for four", [this] { store.setInt("Total_gem", 3); }, true, true},
        {"the owner no longer wants it", [this] { wanted = false; }, false, false},
        {"the store holds six now", [this] { ItemStock::farmStore.change(store, kCorn, 2); }, false, false},
        {"the store cannot be written", [this] { store.setWritable(false); }, true, true},
        {"the prompt is closing", [this] { tap("UI Root/instantBuy_panel/prompt/crossBtn"); }, false, false},
    };
    for (auto& c : cases) {
        // The cases share one fixture, so each starts by clearing the store. Writing is allowed
        // again before SetUp, which has to store the gems and the units.
        store.deleteAll();
        store.setWritable(true);
        SetUp();
        done = 0;
        wanted = true;
        openForSixCorn();
        c.change();
        // Taken after the change, so the comparison shows only what the purchase did and not the
        // change itself.
        Held before = held();
        count("errorSound");
        // Forgets the sounds made so far, so an error sound counted below comes from the purchase.
        played.clear();
        prompt().buyInstantItem();
        EXPECT_TRUE(held() == before) << c.name;
        EXPECT_FALSE(store.hasKey("ownerMark")) << c.name;
        EXPECT_EQ(done, 0) << c.name;
        EXPECT_EQ(count("instantBuySound"), 0) << c.name;
        EXPECT_EQ(count("errorSound") > 0, c.errorSound) << c.name;
        // Only the payment itself had to meet the locked store; the rest of the case runs with
        // writing allowed.
        store.setWritable(true);
        run(1);
        EXPECT_EQ(shown(kPanel), c.staysOpen) << c.name;
        // Drops this case's engine, and its open or closed prompt with it, before the next SetUp.
        eng.reset();
    }
}

// The store changed under the open prompt: it shows the new shortfall instead of paying the old one.
TEST_F(InstantBuyPromptTest, AChangedShortfallIsShownAgainAndPaidOnTheNextOk) {
    // The prompt opens with 2 missing for 4 gems. One more corn makes that 1 for 2 gems, so the
    // first OK only updates the numbers and the second pays, leaving 8 gems. The player never pays
    // a price that was not on show.
    openForSixCorn();
    ItemStock::farmStore.change(store, kCorn, 1);
    tap(kOk);
    EXPECT_EQ(store.getInt("Total_gem"), 10);
    EXPECT_EQ(corn(), 5);
    EXPECT_EQ(text("UI Root/instantBuy_panel/prompt/gem_amount"), "2");
    EXPECT_EQ(text("UI Root/instantBuy_panel/prompt/item_amount"), "1");
    EXPECT_EQ(done, 0);
    tap(kOk);
    EXPECT_EQ(store.getInt("Total_gem"), 8);
    EXPECT_EQ(corn(), 0);
    EXPECT_EQ(done, 1);
}
