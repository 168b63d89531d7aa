// The kept row: values as they were at the fetch, bindings that change meanwhile, and the
// source's own values.
#include "reports/kept_row.h"

#include <gtest/gtest.h>

namespace {

TEST(KeptRowTest, KeepsTheFetchedValuesAndFollowsChangedBindings) {
    rt::Bindings names;
    std::string artist = "Abba";
    double rating = 3;
    names.Bind("TUN:Artist", artist, 0);
    names.Bind("TUN:Rating", rating);
    tdp::KeptRow row(names);
    EXPECT_EQ(row.Get("tun:artist").ToText(), "Abba"); // kept from the first ask on
    row.Keep("TUN:Rating");
    row.Take();
    artist = "Blur"; // another window reads another record into the buffers
    rating = 5;
    EXPECT_EQ(row.Get("TUN:ARTIST").ToText(), "Abba");
    EXPECT_EQ(row.Get("TUN:Rating").ToInt(), 3);
    row.Take();
    EXPECT_EQ(row.Get("TUN:Artist").ToText(), "Blur");
    EXPECT_EQ(row.Get("TUN:Rating").ToInt(), 5);

    // A name bound anew (or unbound) after it was kept reads what is bound at the next Take.
    std::string other = "Cher";
    names.Bind("TUN:Artist", other, 0);
    names.Unbind("TUN:Rating");
    row.Take();
    EXPECT_EQ(row.Get("TUN:Artist").ToText(), "Cher");
    EXPECT_EQ(row.Get("TUN:Rating").ToText(), "");
    EXPECT_EQ(row.Get("TUN:Nothing").ToText(), "");

    // The source's own value wins over the binding, and Take leaves it.
    row.Put("TUN:Artist", rt::Value(std::string("Own")));
    row.Put("Year", rt::Value(std::int64_t{1999}));
    row.Take();
    EXPECT_EQ(row.Get("tun:artist").ToText(), "Own");
    EXPECT_EQ(row.Get("YEAR").ToInt(), 1999);
}

} // namespace
