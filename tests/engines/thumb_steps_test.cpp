// The 100-step tables that place a browse's scroll thumb over numbers and texts.
#include "engines/thumb_steps.h"
#include "runtime/base/text.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<long> NumberTable(double high, double low) {
    tdp::InitNumberSteps(high, low);
    std::vector<long> table;
    for (int n = 1; n <= 100; ++n)
        table.push_back(static_cast<long>(tdp::NextNumberStep())); // a LONG table cuts
    return table;
}

TEST(ThumbSteps, NumberSteps) {
    const std::vector<long> hundred = NumberTable(100, 1);
    for (int n = 1; n <= 100; ++n)
        EXPECT_EQ(hundred[n - 1], n);

    const std::vector<long> fifty = NumberTable(50, 1);
    EXPECT_EQ(std::vector<long>(fifty.begin(), fifty.begin() + 8),
              (std::vector<long>{1, 1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(std::vector<long>(fifty.end() - 5, fifty.end()),
              (std::vector<long>{48, 48, 49, 49, 50}));

    EXPECT_EQ(NumberTable(7, 7), std::vector<long>(100, 7));

    // The last step is the high value itself, whatever the rounding.
    tdp::InitNumberSteps(1e9 + 0.3, 0.1);
    double previous = -1;
    double value = 0;
    for (int n = 1; n <= 100; ++n) {
        value = tdp::NextNumberStep();
        EXPECT_GE(value, previous);
        previous = value;
    }
    EXPECT_EQ(value, 1e9 + 0.3);
}

std::vector<std::string> TextTable(long width, int flags, rt::Byte force, const char* first,
                                   const char* last) {
    tdp::InitTextSteps(width, flags, force, first, last);
    std::vector<std::string> table;
    for (int n = 1; n <= 100; ++n)
        table.push_back(tdp::NextTextStep());
    return table;
}

TEST(ThumbSteps, TextStepsSpreadBetweenTheKeysInKeyOrder) {
    struct Case {
        long width;
        int flags;
        rt::Byte force;
        const char* first;
        const char* last;
        const char* step1;
        const char* step50; // worked out by hand in base L + 1; "" = not checked
        const char* step100;
        std::size_t distinct; // different steps among the 100
    };
    const Case cases[] = {
        {20, 1, 0, "Acid Jazz", "Zydeco", "ACID", "MÈQÂ", "ZYDE", 100},
        {20, 1, 0, "acid jazz", "zydeco", "ACID", "MÈQÂ", "ZYDE", 100}, // tails upper-cased
        {20, 1, 0, "Reggae", "Rock", "REGGA", "RJBPÎ", "ROCKÞ", 100},
        {20, 1, 0, "Rock", "Rock", "Rock", "Rock", "Rock", 1},       // one record
        {3, 1, 0, "Acid Jazz", "Zydeco", "ACI", "MÈQY", "ZYD", 100}, // keys cut to the width
        {20, 7, 0, "(Hed) Planet Earth", "[Zydeco]", "(HED", "", "[ZYD", 100},
        {20, 7, 0, "Acid Jazz", "Zydeco", "ACID", "", "ZYDE", 100},
        {20, 5, 0, "2 Unlimited", "ZZ Top", "2 UN", "", "ZZ T", 100},
        {20, 7, 1, "2 Unlimited", "ZZ Top", "2 UN", "", "ZZ T", 0}, // force: letters only
        {20, 1, 0, "Édith Piaf", "Ólafur Arnalds", "ÉDIT", "", "ÓLAF", 100},
        {20, 9, 0, "Acid Jazz", "Zydeco", "Acid", "", "Zyde", 0}, // 8: cases kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " .. " + c.last + " flags " + std::to_string(c.flags));
        const std::vector<std::string> steps =
            TextTable(c.width, c.flags, c.force, c.first, c.last);
        EXPECT_TRUE(rt::EqualPadded(steps[0], c.step1)) << steps[0];
        EXPECT_TRUE(rt::EqualPadded(steps[99], c.step100)) << steps[99];
        if (*c.step50) {
            EXPECT_TRUE(rt::EqualPadded(steps[49], c.step50)) << steps[49];
        }
        for (int n = 1; n < 100; ++n)
            EXPECT_LE(rt::CompareFolded(steps[n - 1], steps[n]), 0)
                << "step " << n << " '" << steps[n - 1] << "' > '" << steps[n] << "'";
        if (c.distinct) {
            EXPECT_EQ(std::set<std::string>(steps.begin(), steps.end()).size(), c.distinct);
        }
    }
}

TEST(ThumbSteps, AShortLastKeyStandsAboveEveryKeyBeginningWithIt) {
    const std::vector<std::string> steps = TextTable(20, 1, 0, "Reggae", "Rock");
    for (const char* key : {"Rock", "ROCK AND ROLL", "Rockabilly", "rockzzz", "Rock-Ölfest"})
        EXPECT_LE(rt::CompareFolded(rt::Upper(key), steps[99]), 0) << key;
    for (const std::string& step : steps)
        EXPECT_EQ(step.substr(0, 1), "R");
}

} // namespace
