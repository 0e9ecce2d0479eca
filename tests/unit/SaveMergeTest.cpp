/*
 * Tests how mergeSaveText() brings a save text into a store that already holds progress. Tests
 * fill a store with known values, take them out as SaveValues, change some and merge the written
 * text back. Plain numbers only rise, item lists follow their totals, and a factory's code is
 * taken only where none is stored. A farm tutorial running on both sides stops the merge, and a
 * rejected text or failed write leaves the store as it was.
 */
#include <gtest/gtest.h>

#include "app/StateDump.h"
#include "platform/StateHelpers.h"
#include "platform/fake/MemoryStore.h"
#include "shell/SaveLayout.h"
#include "shell/SaveMerge.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

using namespace qm;

namespace {

// A store past the farm tutorial where every number of the layout is 5, both stores hold 5 of
// every item and every level is open and won.
void fillPlayedStore(KeyValueStore& s) {
    setFlag(s, keys::isTutorialActive, false);
    setFlag(s, keys::isTutorial_MarketActive, false);
    // Positions with an empty name are skipped, as they have no number key to set; lists and name
    // are written separately below.
    for (const auto& k : farmLineKeys())
        if (!k.empty()) s.setInt(k, 5);
    for (const auto& k : marketLineKeys())
        if (!k.empty()) s.setInt(k, 5);
    // Comes after the loops, so the lists have the last word: 15 items of 5 each make a total of
    // 75.
    ItemStock::farmStore.write(s, std::vector<int>(kItemCount, 5));
    ItemStock::marketStore.write(s, std::vector<int>(kItemCount, 5));
    setIntArray(s, keys::levelDetail, std::vector<int>(kLevelCount, 1));
    setIntArray(s, keys::levelBatch, std::vector<int>(kLevelCount, 1));
    s.setText(keys::PlayerName, "Maple");
    setFlag(s, keys::isLoadFromServer, true);
}

void merge(KeyValueStore& s, const SaveValues& v) {
    // Going through the written text means a value has to survive writing and parsing before it
    // can be merged.
    std::string why;
    ASSERT_TRUE(mergeSaveText(s, writeSaveText(v), &why)) << why;
}

} // namespace

TEST(SaveMerge, LowerTextChangesOnlyTheNameAndClearsTheOffer) {
    MemoryStore s;
    fillPlayedStore(s);
    nlohmann::json before = dumpState(s);
    SaveValues v = saveValuesOf(s);
    // Starts at 2 because positions 0 and 1 are tutorial flags. The others drop from 5 to 4, and
    // item lists and totals drop alike, so nothing here should win over the store.
    for (size_t i = 2; i < v.farm.size(); ++i) v.farm[i] -= 1;
    for (int& n : v.market) n -= 1;
    for (int& n : v.level) n = 0;
    v.farm[0] = v.farm[1] = 1;  // a tutorial over here is not started again
    v.playerName = "Birch";
    merge(s, v);
    nlohmann::json after = dumpState(s);
    EXPECT_EQ(s.getText(keys::PlayerName), "Birch");
    EXPECT_FALSE(getFlag(s, keys::isLoadFromServer));
    // Taken out of both dumps, so any third key that changed makes the comparison fail.
    for (auto* j : {&before, &after}) {
        j->erase(keys::PlayerName);
        j->erase(keys::isLoadFromServer);
    }
    EXPECT_EQ(before, after);
}

TEST(SaveMerge, RaisesEveryNumberOfTheLayout) {
    MemoryStore s;
    fillPlayedStore(s);
    SaveValues v = saveValuesOf(s);
    // 9 beats the stored 5 for plain numbers; the exceptions are sorted out in the loop below.
    for (size_t i = 2; i < v.farm.size(); ++i) v.farm[i] = 9;
    for (int& n : v.market) n = 9;
    merge(s, v);
    for (const auto& names : {farmLineKeys(), marketLineKeys()})
        for (size_t i = 0; i < names.size(); ++i) {
            // The item totals go with their lists, 75 each here.
            if (names[i].empty() || names[i].starts_with("isTutorial") || names[i].ends_with("StoreCurrentCount"))
                continue;
            // A factory bought here keeps its own code.
            const int want = names[i].starts_with("Factory") && names[i].ends_with("_Bought") ? 5 : 9;
            EXPECT_EQ(s.getInt(names[i]), want) << names[i];
        }
}

TEST(SaveMerge, ItemListIsTakenWholeOnlyWhenItsTotalIsLarger) {
    MemoryStore s;
    fillPlayedStore(s);
    ItemStock::farmStore.write(s, {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    SaveValues v = saveValuesOf(s);
    // The farm store's larger total brings its entries, the 40 carrots' smaller count included;
    // the market store's equal total keeps the stored list.
    for (int i = 0; i < kItemCount; ++i) v.farm[kFarmListAt + size_t(i)] = i + 1;
    // The sum of 1 to 15, against a stored total of 40. Item 0 must fall from 40 to 1, which
    // taking the larger count item by item would not do.
    v.farm[kFarmTotalAt] = 120;
    // All 75 sit in the first item, so the totals tie at 75 while the entries differ. A tie must
    // keep the stored fives.
    for (int i = 0; i < kItemCount; ++i) v.market[kMarketListAt + size_t(i)] = i == 0 ? 75 : 0;
    v.market[kMarketTotalAt] = 75;
    merge(s, v);
    std::vector<int> want(kItemCount);
    for (int i = 0; i < kItemCount; ++i) want[size_t(i)] = i + 1;
    EXPECT_EQ(ItemStock::farmStore.read(s), want);
    EXPECT_EQ(s.getInt(keys::FarmStoreCurrentCount), 120);
    EXPECT_EQ(ItemStock::marketStore.read(s), std::vector<int>(kItemCount, 5));
}

TEST(SaveMerge, FactoryIsBoughtByAnyCodeButZeroAndKeepsItsCodeWhenBoughtHere) {
    struct Case {
        // With 0 stored the text's code is taken as it is, -1 included, so this is no maximum. Any
        // other stored code stays: 1 against 3 remains 1.
        int stored, text, want;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 3, 3}, {1, 3, 1}, {3, 1, 3}, {2, 0, 2}, {0, -1, -1}};
    for (const auto& c : cases) {
        MemoryStore s;
        fillPlayedStore(s);
        s.setInt(keys::factoryBought(4), c.stored);
        SaveValues v = saveValuesOf(s);
        // Each factory takes three values with the bought code second, so factory 4 starts at 3 *
        // 3 and its code is one further.
        v.farm[kFactoriesAt + 3 * 3 + 1] = c.text;
        merge(s, v);
        EXPECT_EQ(s.getInt(keys::factoryBought(4)), c.want) << c.stored << " merged with " << c.text;
    }
}

TEST(SaveMerge, FarmTutorialRunningOnBothSidesKeepsEverything) {
    struct Case {
        bool storeTutorial, textTutorial, merged;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        MemoryStore s;
        fillPlayedStore(s);
        setFlag(s, keys::isTutorialActive, c.storeTutorial);
        SaveValues v = saveValuesOf(s);
        v.farm[0] = c.textTutorial;
        v.farm[2] = 900;  // coins
        v.playerName = "Birch";
        merge(s, v);
        // The flag stays on only when both sides have it, so a tutorial finished on either side
        // counts as finished.
        EXPECT_EQ(getFlag(s, keys::isTutorialActive), c.storeTutorial && c.textTutorial);
        // With both tutorials running the stored 5 coins and "Maple" stay, yet the offer is still
        // cleared.
        EXPECT_EQ(s.getInt(keys::Total_cash), c.merged ? 900 : 5);
        EXPECT_EQ(s.getText(keys::PlayerName), c.merged ? "Birch" : "Maple");
        EXPECT_FALSE(getFlag(s, keys::isLoadFromServer));
    }
}

TEST(SaveMerge, LevelListsOfAnyStoredLengthMeetTheTextsSeventy) {
    MemoryStore s;
    fillPlayedStore(s);
    // One list has two entries and the other no key at all; saveValuesOf() must still give full
    // lengths, or the indexes below would run past the end.
    s.setText(keys::levelDetail, "1,1");
    s.deleteKey(keys::levelBatch);
    SaveValues v = saveValuesOf(s);
    for (int i = 0; i < kLevelCount; ++i) v.level[size_t(i)] = i < 5;
    // Batch entries start at kLevelCount, so this is entry 68 of levelBatch and the next line its
    // last.
    v.level[kLevelCount + 68] = 1;
    v.level[kLevelCount + 69] = 7;  // read as won, never as another number
    merge(s, v);
    std::vector<int> detail = getIntArray(s, keys::levelDetail), batch = getIntArray(s, keys::levelBatch);
    ASSERT_EQ(detail.size(), size_t(kLevelCount));
    ASSERT_EQ(batch.size(), size_t(kLevelCount));
    EXPECT_EQ(detail[4], 1);
    EXPECT_EQ(detail[5], 0);
    EXPECT_EQ(batch[0], 0);
    EXPECT_EQ(batch[68], 1);
    EXPECT_EQ(batch[69], 1);
}

TEST(SaveMerge, RejectedTextWritesNothing) {
    MemoryStore s;
    fillPlayedStore(s);
    nlohmann::json before = dumpState(s);
    std::string text = writeSaveText(saveValuesOf(s));
    // Same length and only the first end marker, so the rest of the text stays valid. The check
    // has to finish before anything is written.
    text.replace(text.find("#end#"), 5, "#END#");
    std::string why;
    EXPECT_FALSE(mergeSaveText(s, text, &why));
    EXPECT_NE(why.find("#end#"), std::string::npos) << why;
    EXPECT_EQ(dumpState(s), before);
}

TEST(SaveMerge, FailedWriteKeepsNothing) {
    MemoryStore s;
    fillPlayedStore(s);
    nlohmann::json before = dumpState(s);
    SaveValues v = saveValuesOf(s);
    // A rise from 5 that the merge would store if writing worked, so an unchanged dump shows that
    // the failed write left nothing behind.
    v.farm[2] = 900;
    s.setWritable(false);
    std::string why;
    EXPECT_FALSE(mergeSaveText(s, writeSaveText(v), &why));
    s.setWritable(true);
    EXPECT_EQ(dumpState(s), before);
}
