// Bound names: scopes, shared globals, and the kind and width of bound fields.
#include "runtime/expr/binding.h"

#include <gtest/gtest.h>

namespace {

// Lookup ignores case and goes from the innermost scope outwards. Get reads the variable at that
// moment, so a bound variable has to outlive its binding.
TEST(Bindings, InnerScopesHideOuterNamesUntilTheyEnd) {
    rt::Bindings names;
    rt::Long outer = 1, inner = 2;
    names.Bind("TUN:AlbumID", outer);
    {
        rt::Bindings::Scope window(names);
        names.Bind("tun:albumid", inner);
        EXPECT_EQ(names.Get("TUN:ALBUMID").ToInt(), 2);
        // Its destructor runs at the closing brace, before that of window, so the scopes end
        // innermost first.
        rt::Bindings::Scope nested(names);
        EXPECT_EQ(names.Get("Tun:AlbumId").ToInt(), 2) << "visible through an empty inner scope";
    }
    EXPECT_EQ(names.Get("TUN:AlbumID").ToInt(), 1);

    // Binding again in the same scope replaces; Unbind uncovers the outer one.
    names.PushScope();
    rt::Long again = 3;
    names.Bind("TUN:AlbumID", inner);
    names.Bind("TUN:AlbumID", again);
    EXPECT_EQ(names.Get("TUN:AlbumID").ToInt(), 3);
    // Takes away the binding of the inner scope alone. The answer falls back to the outer 1 and
    // not to 2, which the second Bind had replaced.
    EXPECT_TRUE(names.Unbind("TUN:AlbumID"));
    EXPECT_EQ(names.Get("TUN:AlbumID").ToInt(), 1);
    names.PopScope();
    EXPECT_EQ(names.Get("TUN:AlbumID").ToInt(), 1) << "popping after an unbind keeps the outer";
    EXPECT_TRUE(names.Unbind("TUN:AlbumID"));
    EXPECT_FALSE(names.IsBound("TUN:AlbumID"));
    EXPECT_FALSE(names.Unbind("TUN:AlbumID"));
    names.PopScope(); // more pops than pushes do nothing
}

TEST(Bindings, RunsShareGlobalsButNotEachOthersScopes) {
    rt::Bindings globals;
    rt::Byte side = 1;
    globals.Bind("GLO:Side", side);
    // Each run has scopes of its own and falls back on globals for names it does not hold, so both
    // can bind the same name to different variables.
    rt::Bindings runA(&globals), runB(&globals);
    rt::Long a = 10, b = 20;
    runA.PushScope();
    runA.Bind("BRW2::Sort1:Reset:ALB:AlbumID", a);
    runB.PushScope();
    runB.Bind("BRW2::Sort1:Reset:ALB:AlbumID", b);
    // Taken before the change to globals. Nothing is bound in runB after this, so a different
    // number can only come from its parent.
    const auto generation = runB.Generation();
    runA.PopScope();
    EXPECT_EQ(runB.Get("brw2::sort1:reset:alb:albumid").ToInt(), 20);
    EXPECT_EQ(runB.Get("GLO:SIDE").ToInt(), 1);
    globals.Bind("ThreadInstance", a);
    EXPECT_NE(runB.Generation(), generation) << "a change in the parent is seen";
}

TEST(Bindings, FieldsKeepTheirKindAndWidth) {
    rt::Bindings names;
    rt::FixedText<5> media;
    rt::Byte chart = 0;
    rt::Decimal<11, 0> categoryId;
    rt::Decimal<5, 2> price;
    std::string notes;
    names.Bind("MED:Media", media);
    names.Bind("TUN:ChartNumber", chart);
    names.Bind("CAT:CategoryID", categoryId);
    names.Bind("Price", price);
    // A std::string has no width of its own, so Bind is told one; FixedText<5> brings its width
    // with it.
    names.Bind("TUN:Notes", notes, 4);
    // There is a getter and no setter, so Set is refused. The getter returns the text "42", which
    // the declared kind turns into a number on reading.
    names.Bind("ReadOnly", rt::NameKind::Number(), [] { return rt::Value("42"); });

    struct Case {
        const char* name;
        rt::Value assigned;
        rt::Kind kind;
        std::size_t width;
        std::string read; // as text
        bool isText;
    };
    // A byte holds 300 as 300 - 256 = 44, and 12345 becomes text before it is cut to four
    // characters. Set returns true for these as well: true means the name could be assigned, not
    // that the value was kept whole.
    const Case cases[] = {
        {"MED:Media", rt::Value("Cassette"), rt::Kind::kText, 5, "Casse", true},
        {"TUN:ChartNumber", rt::Value(300), rt::Kind::kNumber, 0, "44", false}, // wraps
        {"CAT:CategoryID", rt::Value("17"), rt::Kind::kNumber, 0, "17", false},
        {"Price", rt::Value(12.5), rt::Kind::kNumber, 0, "12.5", false},
        {"TUN:Notes", rt::Value("abcdef"), rt::Kind::kText, 4, "abcd", true},
        {"TUN:Notes", rt::Value(12345), rt::Kind::kText, 4, "1234", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.Set(c.name, c.assigned));
        const rt::BoundName* b = names.Find(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind.kind, c.kind);
        EXPECT_EQ(b->kind.width, c.width);
        const rt::Value v = names.Get(c.name);
        EXPECT_EQ(v.IsText(), c.isText);
        EXPECT_EQ(v.ToText(), c.read);
    }
    EXPECT_FALSE(names.Set("ReadOnly", rt::Value(1)));
    EXPECT_TRUE(names.Get("ReadOnly").IsNumber()) << "a number binding never yields text";
    EXPECT_FALSE(names.Set("Nobody", rt::Value(1)));
}

} // namespace
