/*
 * Checks that parseDecorationName reads names made of a number, a word and a level, and gives
 * nothing for a name that breaks the form.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "farm/DecorationName.h"

using namespace qm;

struct NameCase {
    const char* name;
    std::optional<DecorationName> want;
};

TEST(DecorationName, ReadsTheNumberWordAndLevel) {
    // Leading zeros are read as decimal: 07 gives 7 and 010 gives 10. Among the refused names,
    // 99999999999 does not fit a 32-bit int, 1__level2 has an empty word, and +1 and 2x show that
    // signs and trailing text are not passed over.
    const NameCase cases[] = {
        {"1_BigHeart_level2", DecorationName{1, "BigHeart", 2}},
        {"28_MainEntrance_level1", DecorationName{28, "MainEntrance", 1}},
        {"13_SunFlower3_level7", DecorationName{13, "SunFlower3", 7}},
        {"4_CrabStatue_level20", DecorationName{4, "CrabStatue", 20}},
        {"07_Drum_level010", DecorationName{7, "Drum", 10}},
        // Not of the form: each is refused rather than read as decoration 0 or level 0.
        {"FarmName", std::nullopt},
        {"", std::nullopt},
        {"1_BigHeart", std::nullopt},
        {"1_BigHeart_level", std::nullopt},
        {"1_BigHeart_lvl2", std::nullopt},
        {"1_BigHeart_level0", std::nullopt},
        {"1_BigHeart_level-2", std::nullopt},
        {"1_BigHeart_level2x", std::nullopt},
        {"1_BigHeart_level2_extra", std::nullopt},
        {"0_BigHeart_level2", std::nullopt},
        {"x_BigHeart_level2", std::nullopt},
        {"+1_BigHeart_level2", std::nullopt},
        {"_BigHeart_level2", std::nullopt},
        {"1__level2", std::nullopt},
        {"99999999999_BigHeart_level2", std::nullopt},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = parseDecorationName(c.name);
        // Once both sides agree on having a value, c.want can be dereferenced below whenever got
        // is set.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_EQ(got->number, c.want->number);
        EXPECT_EQ(got->word, c.want->word);
        EXPECT_EQ(got->level, c.want->level);
    }
}
