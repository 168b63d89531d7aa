// Order keys: compared as bytes they order records as their values do, both ways, read back
// to the same values, and a key of fewer parts meets a full one on its own length.
#include "runtime/data/order_key.h"

#include <gtest/gtest.h>

namespace {

using rt::detail::SqlValue;

std::string KeyOf(const std::vector<SqlValue>& values, const std::vector<bool>& desc) {
    std::string key;
    for (std::size_t i = 0; i < values.size(); ++i)
        rt::detail::AppendOrderValue(values[i], desc[i], key);
    return key;
}

// The order the walk wants: numbers by value before texts, texts by their bytes.
int Expected(const SqlValue& a, const SqlValue& b) {
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;
    return a < b ? -1 : b < a ? 1 : 0;
}

TEST(OrderKeyTest, BytesOrderAsTheValuesDoBothWays) {
    using namespace std::string_literals;
    const std::vector<SqlValue> values = {
        std::int64_t{INT64_MIN},
        std::int64_t{-256},
        std::int64_t{-1},
        std::int64_t{0},
        std::int64_t{1},
        std::int64_t{255},
        std::int64_t{256},
        std::int64_t{INT64_MAX},
        ""s,
        "\0"s,
        "\0\0"s,
        "\0a"s,
        "a"s,
        "a\0"s,
        "a\0b"s,
        "a\x01"s,
        "ab"s,
        "abcdefgh"s,
        "abcdefghi"s,
        "\xc3\xa9"s,
        "\xff"s,
        "\xff\xff"s,
    };
    for (const bool desc : {false, true})
        for (const auto& a : values)
            for (const auto& b : values) {
                const std::string ka = KeyOf({a, std::int64_t{7}}, {desc, false});
                const std::string kb = KeyOf({b, std::int64_t{3}}, {desc, false});
                const int want = Expected(a, b) * (desc ? -1 : 1);
                // Equal first parts leave it to the second: 7 after 3.
                EXPECT_EQ(rt::detail::CompareOrderKeys(ka, kb), want == 0 ? 1 : want)
                    << a.index() << "/" << b.index() << (desc ? " descending" : "");
                // The leading bytes never contradict the whole key.
                const auto pa = rt::detail::OrderKeyPrefix(ka), pb = rt::detail::OrderKeyPrefix(kb);
                if (pa != pb) {
                    EXPECT_EQ(pa < pb ? -1 : 1, rt::detail::CompareOrderKeys(ka, kb));
                }
                EXPECT_EQ(rt::detail::OrderValues(ka, {desc, false}),
                          (std::vector<SqlValue>{a, std::int64_t{7}}));
            }
}

TEST(OrderKeyTest, AKeyOfFewerPartsMeetsAFullOneOnItsLength) {
    const std::vector<bool> desc = {false, true, false};
    const std::string full = KeyOf({std::string("CD"), std::int64_t{5}, std::string("X")}, desc);
    const struct {
        std::vector<SqlValue> anchor;
        int want;
    } cases[] = {
        {{std::string("CD")}, 0},
        {{std::string("C")}, 1},
        {{std::string("CD"), std::int64_t{5}}, 0},
        {{std::string("CD"), std::int64_t{6}}, 1}, // descending: 6 comes first
        {{std::string("CD"), std::int64_t{4}}, -1},
        {{std::string("CD"), std::int64_t{5}, std::string("Y")}, -1},
        {{}, 0},
    };
    for (const auto& c : cases) {
        const std::vector<bool> d(desc.begin(),
                                  desc.begin() + static_cast<std::ptrdiff_t>(c.anchor.size()));
        EXPECT_EQ(rt::detail::CompareOrderKeys(full, KeyOf(c.anchor, d)), c.want)
            << c.anchor.size();
    }
}

TEST(OrderKeyTest, TheStoreKeepsKeysInPlaceAcrossBlocks) {
    rt::detail::OrderKeyStore store;
    std::vector<std::pair<std::string, std::string_view>> kept;
    for (int i = 0; i < 3000; ++i) {
        const std::string key(700 + i % 5, static_cast<char>('a' + i % 26));
        kept.emplace_back(key, store.Add(key));
    }
    const std::string big(3u << 20, 'z'); // larger than a block
    const std::string_view bigView = store.Add(big);
    for (const auto& [key, view] : kept)
        ASSERT_EQ(view, key);
    EXPECT_EQ(bigView, big);
}

} // namespace
