#include <gtest/gtest.h>

#include <string>

#include "state/SaveText.h"

using namespace qm;

namespace {

// Every value different, so a value written at the wrong position cannot read back right.
SaveValues numbered() {
    SaveValues v;
    v.farm[0] = 1;
    v.farm[1] = 0;
    // Position 2 gives 2 * 7 - 300 = -286 and position 3 gives -279, the first numbers the round
    // trip looks for. Starting below zero also covers the minus sign.
    for (size_t i = 2; i < v.farm.size(); ++i) v.farm[i] = int(i) * 7 - 300;
    for (size_t i = 0; i < v.market.size(); ++i) v.market[i] = int(i) + 1000;
    // Levels can only be 0 or 1 in play, so they alternate; position 139 is odd and ends the line
    // with "0,1,".
    for (size_t i = 0; i < v.level.size(); ++i) v.level[i] = int(i % 2);
    v.playerName = "Zoë's";
    return v;
}

std::string repeatValue(const std::string& value, int n) {
    std::string s;
    // The layout wants a comma after the last value too, so none is trimmed.
    for (int i = 0; i < n; ++i) s += value + ",";
    return s;
}

// A valid text built by hand, with one of its lines replaced.
std::string textWith(std::string farm, std::string market, std::string level, std::string tail = "\n") {
    // tail is whatever follows the last end marker, by default the single line feed of a normal
    // text.
    return "#FarmDataEntry#\n" + farm + "\n#end#\n#MarketData#\n" + market + "\n#end#\n#LevelData#\n" + level +
           "\n#end#" + tail;
}
// Two flags and 93 numbers make the 95 values.
const std::string kFarm = "True,False," + repeatValue("3", 93);
const std::string kMarket = repeatValue("4", 57) + "Maple,";
const std::string kLevel = repeatValue("1", 140);

} // namespace

TEST(SaveText, WritesThreeSectionsOfFixedLengthsThatReadBack) {
    SaveValues v = numbered();
    const std::string text = writeSaveText(v);
    // rfind() with position 0 looks only at the start, so this is a prefix check.
    EXPECT_EQ(text.rfind("#FarmDataEntry#\nTrue,False,-286,-279,", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find(",Zoë's,\n#end#\n#LevelData#\n0,1,0,1,"), std::string::npos);
    // "0,1," and "#end#" with their two line feeds are 11 characters.
    EXPECT_EQ(text.substr(text.size() - 11), "0,1,\n#end#\n");
    std::string why;
    auto back = parseSaveText(text, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->farm, v.farm);
    EXPECT_EQ(back->market, v.market);
    EXPECT_EQ(back->level, v.level);
    EXPECT_EQ(back->playerName, v.playerName);
}

TEST(SaveText, ShortOrLongListsAreWrittenAtTheirFullLength) {
    SaveValues v;
    // 20 values are filled up with zeros and 80 are cut to 57. Position 0 holds 9 here and must
    // still be written as a flag word, or the parse would fail.
    v.farm = std::vector<int>(20, 9);
    v.market = std::vector<int>(80, 5);
    v.level = {1};
    std::string why;
    auto back = parseSaveText(writeSaveText(v), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->farm[19], 9);
    EXPECT_EQ(back->farm[20], 0);
    EXPECT_EQ(back->market.size(), size_t(kMarketValues - 1));
    EXPECT_EQ(back->level[0], 1);
    EXPECT_EQ(back->level[139], 0);
}

TEST(SaveText, NameComesBackCutAtItsFirstCommaAndOnOneLine) {
    struct Case {
        // The name shares the market line with the numbers, so a comma or line feed inside it
        // would upset the layout. It is shortened or flattened instead of making the text
        // unreadable.
        const char* stored;
        const char* readBack;
    } cases[] = {{"Ma,ple", "Ma"}, {"a,b,c", "a"}, {",lead", ""}, {"", ""}, {"two\nlines", "two lines"}};
    for (const auto& c : cases) {
        SaveValues v;
        v.playerName = c.stored;
        std::string why;
        auto back = parseSaveText(writeSaveText(v), &why);
        ASSERT_TRUE(back) << c.stored << ": " << why;
        EXPECT_EQ(back->playerName, c.readBack) << c.stored;
    }
}

TEST(SaveText, AcceptsWindowsLineEndsAndNoLastLineFeed) {
    // The first text ends right after the last marker. The second has a carriage return on each
    // value line and on the last marker, but not on the other markers, so line ends may be mixed.
    for (const std::string& text :
         {textWith(kFarm, kMarket, kLevel, ""), textWith(kFarm + "\r", kMarket + "\r", kLevel + "\r", "\r\n")}) {
        std::string why;
        auto v = parseSaveText(text, &why);
        ASSERT_TRUE(v) << why;
        EXPECT_EQ(v->farm[0], 1);
        // The last of the 95 values, next to the carriage return in the second text.
        EXPECT_EQ(v->farm[94], 3);
        EXPECT_EQ(v->playerName, "Maple");
    }
}

TEST(SaveText, RejectsAnyTextOutsideTheLayoutWhole) {
    // 94 values in all, two flags and 92 numbers, one short of a full farm line.
    const std::string farm93 = "True,False," + repeatValue("3", 92);
    // Each case breaks one thing. Where a value is malformed the count is kept right, as in "abc"
    // with 92 numbers and two flags making 95, so a wrong length cannot be what rejects it. The
    // first marker has 15 characters, so substr(16) drops it with its line feed and substr(15)
    // keeps the line feed for the misspelt one.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"missing farm marker", textWith(kFarm, kMarket, kLevel).substr(16)},
        {"marker misspelt", "#FarmData#" + textWith(kFarm, kMarket, kLevel).substr(15)},
        {"sections swapped",
         "#MarketData#\n" + kMarket + "\n#end#\n#FarmDataEntry#\n" + kFarm + "\n#end#\n#LevelData#\n" + kLevel + "\n#end#\n"},
        {"no #end#", "#FarmDataEntry#\n" + kFarm + "\n#MarketData#\n" + kMarket + "\n#end#\n#LevelData#\n" + kLevel + "\n#end#\n"},
        {"lines before the marker", "junk\n" + textWith(kFarm, kMarket, kLevel)},
        {"a blank line at the end", textWith(kFarm, kMarket, kLevel, "\n\n")},
        {"94 farm values", textWith(farm93.substr(0, farm93.size()) , kMarket, kLevel)},
        {"96 farm values", textWith(kFarm + "3,", kMarket, kLevel)},
        {"57 market values", textWith(kFarm, repeatValue("4", 57), kLevel)},
        {"139 level values", textWith(kFarm, kMarket, repeatValue("1", 139))},
        {"141 level values", textWith(kFarm, kMarket, repeatValue("1", 141))},
        {"no comma after the last value", textWith(kFarm.substr(0, kFarm.size() - 1), kMarket, kLevel)},
        {"a word for a number", textWith("True,False,abc," + repeatValue("3", 92), kMarket, kLevel)},
        {"an empty number", textWith("True,False,," + repeatValue("3", 92), kMarket, kLevel)},
        {"2^31", textWith("True,False,2147483648," + repeatValue("3", 92), kMarket, kLevel)},
        {"-2^31 - 1", textWith(kFarm, repeatValue("4", 56) + "-2147483649,Maple,", kLevel)},
        {"a plus sign", textWith(kFarm, kMarket, "+1," + repeatValue("1", 139))},
        {"a space", textWith(kFarm, kMarket, " 1," + repeatValue("1", 139))},
        {"a decimal point", textWith(kFarm, kMarket, "1.0," + repeatValue("1", 139))},
        {"true lower-case", textWith("true,False," + repeatValue("3", 93), kMarket, kLevel)},
        {"FALSE upper-case", textWith("True,FALSE," + repeatValue("3", 93), kMarket, kLevel)},
        {"a number for a flag", textWith("1,False," + repeatValue("3", 93), kMarket, kLevel)},
        {"a name that is not UTF-8", textWith(kFarm, repeatValue("4", 57) + "Zo\xeb,", kLevel)},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parseSaveText(c.text, &why)) << c.what;
        // Every refusal has to come with a reason, since callers show or log it.
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // The smallest and largest 32-bit numbers are numbers.
    std::string why;
    // Two flags, the two limits and 91 numbers give 95, so the limits sit in an otherwise valid
    // line.
    EXPECT_TRUE(parseSaveText(textWith("True,False,2147483647,-2147483648," + repeatValue("3", 91), kMarket, kLevel), &why))
        << why;
}

TEST(SaveText, CloudCopyHasOneQuestionMarkPerCharacterOutsideAscii) {
    struct Case {
        // A whole character gives one mark however many bytes it has, but broken bytes give one
        // each: the two stray bytes before x become two marks and the x is kept.
        std::string in, out;
    } cases[] = {
        {"Maple's,42\n", "Maple's,42\n"},
        {"Zoë", "Zo?"},
        {"日本", "??"},
        {"a\xF0\x9F\x98\x80z", "a?z"},   // one character of four bytes
        {"\xFF\xFE", "??"},               // bytes that start no character
        {"\xC3", "?"},                    // cut short at the end
        {"\xE6\x97x", "??x"},             // cut short before an ASCII letter
    };
    for (const auto& c : cases) EXPECT_EQ(asciiCopy(c.in), c.out) << c.in;
}
