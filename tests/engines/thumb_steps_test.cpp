// The scroll-thumb steps: number steps, text steps over keys of any characters, and where
// a key stands among them.
#include "engines/thumb_steps.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <cstdio>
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

std::vector<std::string> TextTable(long width, const char* first, const char* last, int flags = 1) {
    tdp::InitTextSteps(width, flags, 0, first, last);
    std::vector<std::string> table;
    for (int n = 1; n <= 100; ++n)
        table.push_back(tdp::NextTextStep());
    return table;
}

// The data layer's order: folded, by code point (UTF-8 bytes), trailing blanks ignored.
int KeyOrder(std::string_view a, std::string_view b) {
    return rt::FoldCase(rt::RTrim(a)).compare(rt::FoldCase(rt::RTrim(b)));
}

TEST(ThumbSteps, TextStepsSpreadBetweenTheKeysInKeyOrder) {
    struct Case {
        long width;
        const char* first;
        const char* last;
        const char* step1;
        const char* step50; // worked out by hand in base L + 1; "" = not checked
        const char* step100;
        std::size_t distinct; // different steps among the 100
    };
    const Case cases[] = {
        // a-z: base 27, "acid" = 22117 and "zyde" = 530096; step 50 = 273540.
        {20, "Acid Jazz", "Zydeco", "acid", "mxfc", "zyde", 100},
        {20, "ACID JAZZ", "zydeco", "acid", "mxfc", "zyde", 100}, // letter case folds away
        {20, "Reggae", "Rock", "regga", "", "rockz", 100},        // raised past "Rock..."
        {20, "Rock", "ROCK", "rock", "rock", "rock", 1},          // one key
        {3, "Acid Jazz", "Zydeco", "aci", "", "zyd", 100},        // keys cut to the width
        // Letters past the alphabet of a-z: they join it.
        {50, "Ann Bernard", "Łukasz Ødegaard", "ann", "", "łuka", 100},
        {20, "Édith Piaf", "Ólafur Arnalds", "édit", "", "ólaf", 100},
        // Keys of digits: the digits make the alphabet.
        {20, "F000001", "F083334", "f00000", "", "f08333", 100},
        {20, "1000", "9999", "1000", "", "9999", 100},
        // Digits, blanks, punctuation and letters mixed; letters of other scripts.
        {50, "(Hed) Planet Earth", "[Zydeco]", "(hed", "", "[zyd", 100},
        {50, "10cc", "ZZ Top", "10cc", "", "zz t", 100},
        {50, "Аквариум", "Ясность", "аква", "", "ясно", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " .. " + c.last);
        const std::vector<std::string> steps = TextTable(c.width, c.first, c.last);
        EXPECT_TRUE(rt::EqualPadded(steps[0], c.step1)) << steps[0];
        EXPECT_TRUE(rt::EqualPadded(steps[99], c.step100)) << steps[99];
        if (*c.step50) {
            EXPECT_TRUE(rt::EqualPadded(steps[49], c.step50)) << steps[49];
        }
        for (int n = 1; n < 100; ++n) {
            const int order = KeyOrder(steps[n - 1], steps[n]);
            EXPECT_TRUE(c.distinct == 1 ? order == 0 : order < 0)
                << "step " << n << " '" << steps[n - 1] << "' against '" << steps[n] << "'";
        }
        EXPECT_EQ(std::set<std::string>(steps.begin(), steps.end()).size(), c.distinct);
        // Steps are folded already: a browse locates at them as they are.
        for (const std::string& step : steps)
            EXPECT_EQ(rt::FoldCase(step), step);
    }
}

// Keys spread evenly through a range stand where they are in it: the thumb follows the
// list, and a key placed at step p is found at or after a drag to p.
TEST(ThumbSteps, KeysStandAmongTheStepsWhereTheyAreInTheirRange) {
    std::vector<std::string> fileNumbers;
    for (int i = 0; i <= 100; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "F%06d", 1 + i * 83333 / 100);
        fileNumbers.push_back(buf);
    }
    std::vector<std::string> names = {"Ann Bernard"};
    for (char initial = 'b'; initial <= 'z'; ++initial)
        for (const char* rest : {"ach Kim", "elle Ode", "ira Lund", "oro Hale"})
            names.push_back(std::string(1, initial) + rest);
    names.push_back("Łukasz Ødegaard");

    for (const auto* keys : {&fileNumbers, &names}) {
        SCOPED_TRACE(keys->front() + " .. " + keys->back());
        const std::vector<std::string> steps =
            TextTable(30, keys->front().c_str(), keys->back().c_str());
        const int count = static_cast<int>(keys->size());
        EXPECT_EQ(tdp::TextStepPosition(steps, keys->front()), 0);
        EXPECT_EQ(tdp::TextStepPosition(steps, keys->back()), 100);
        EXPECT_EQ(tdp::TextStepPosition(steps, rt::Upper(keys->back())), 100);
        int previous = 0;
        for (int i = 0; i < count; ++i) {
            const int at = tdp::TextStepPosition(steps, (*keys)[i]);
            EXPECT_GE(at, previous) << (*keys)[i];
            previous = at;
        }
        // Mid-way in the list is mid-way on the bar, and so are the quarters.
        for (int i : {count / 4, count / 2, count * 3 / 4}) {
            const int expected = 100 * i / (count - 1);
            EXPECT_NEAR(tdp::TextStepPosition(steps, (*keys)[i]), expected, 8) << (*keys)[i];
        }
        // The first key at or after step p stands at p or later.
        for (int p = 2; p < 100; ++p) {
            auto at = std::find_if(keys->begin(), keys->end(), [&](const std::string& k) {
                return KeyOrder(k, steps[p - 1]) >= 0;
            });
            if (at != keys->end()) {
                EXPECT_GE(tdp::TextStepPosition(steps, *at), p) << *at;
            }
        }
    }
}

TEST(ThumbSteps, AShortLastKeyStandsAboveEveryKeyBeginningWithIt) {
    const std::vector<std::string> steps = TextTable(20, "Reggae", "Rock");
    for (const char* key : {"Rock", "ROCK AND ROLL", "Rockabilly", "rockzzz", "Rock-Ölfest"})
        EXPECT_LE(tdp::TextStepPosition(steps, key), 100) << key;
    EXPECT_EQ(tdp::TextStepPosition(steps, "Salsa"), 101);
    for (const std::string& step : steps)
        EXPECT_EQ(step.substr(0, 1), "r");
}

} // namespace
