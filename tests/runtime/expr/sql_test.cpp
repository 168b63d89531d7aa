// Expressions translated to SQL select the rows the evaluator selects, or are refused.
#include "runtime/expr/sql.h"
#include "tests/runtime/expr/long_texts.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <sqlite3.h>

namespace {

// Runs filter texts over the same five songs in two ways, as SQL inside an in-memory SQLite
// database and as expressions evaluated on a C++ record buffer, and expects the same row numbers
// from both. SetUp fills the tables and binds the buffer's variables to names, while Resolve tells
// the translation which of those names are columns; other bound names travel as parameters. Query
// returns the rowids SQLite selects, and RowsInCpp loads each song in turn and tests the
// expression on it. Further tests pin the exact SQL and its parameters, the reasons for a refusal,
// the nesting limit and the sort order.
struct Song {
    const char* artist;
    const char* title;
    rt::Long albumId;
    rt::Byte side;
    const char* fileNumber; // stored with its trailing blanks
    rt::Long categoryId;
};

// rowid = index + 1. Category 99 does not exist: the outer join finds nothing.
const Song kSongs[] = {
    {"The Beatles", "Let It Be", 7, 1, "CD-0042   ", 1}, {"björk", "Jóga", 8, 1, "cd-0045", 2},
    {"BJÖRK", "Hyperballad", 8, 2, "CD-0050", 99},       {"Straße", "Weiß", 7, 2, "", 1},
    {"x' OR 1=1 --", "Injected?", 9, 1, "CD-0041", 2},
};
// Fills the category table and also serves Load, so the SQL join and the C++ lookup work from the
// same pairs.
const std::map<rt::Long, const char*> kCategories = {{1, "Rock"}, {2, "Pop"}};

// Maps case with the runtime's own functions, because SQLite's built-in upper() and lower() change
// only ASCII letters. That is how 'Straße' can equal 'STRASSE' in SQL as it does in the evaluator.
void CaseMap(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper) {
    // A NULL argument gives NULL, as SQLite's own text functions do. It must be caught first,
    // since sqlite3_value_text returns a null pointer for it.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string mapped = upper ? rt::Upper(s) : rt::Lower(s);
    // The length is that of the mapped text, which can differ from the input's. SQLITE_TRANSIENT
    // makes SQLite copy the bytes, as `mapped` is gone once this function returns.
    sqlite3_result_text(ctx, mapped.c_str(), static_cast<int>(mapped.size()), SQLITE_TRANSIENT);
}

// SQLite calls back with a fixed signature that has no place for the `upper` flag, so each
// direction has its own function.
void UpperFn(sqlite3_context* c, int n, sqlite3_value** v) {
    CaseMap(c, n, v, true);
}
void LowerFn(sqlite3_context* c, int n, sqlite3_value** v) {
    CaseMap(c, n, v, false);
}

// The left join keeps song 3, whose category 99 has no record, with a NULL name. The rowid must
// stay the first column, because Query reads column 0.
constexpr const char* SqlTestFrom() {
    return "SELECT s.rowid FROM song s LEFT JOIN category c ON c.id = s.category_id";
}

// Song and category tables in SQLite, the same records in a C++ buffer with
// its bound names, and the resolver the data layer would give.
class SqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // What the data layer registers on each connection.
        sqlite3_create_function_v2(db, rt::kSqlUpper, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, UpperFn, nullptr, nullptr, nullptr);
        // SQLITE_DETERMINISTIC promises the same result for the same argument, which lets SQLite
        // avoid repeated calls. The 1 is the number of arguments.
        sqlite3_create_function_v2(db, rt::kSqlLower, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, LowerFn, nullptr, nullptr, nullptr);
        // The artist column has a case-blind collation, as a key column may.
        Exec("CREATE TABLE song(artist TEXT COLLATE NOCASE, title TEXT, album_id INTEGER,"
             " side INTEGER, file_number TEXT, category_id INTEGER)");
        Exec("CREATE TABLE category(id INTEGER, name TEXT)");
        // The table has no integer primary key of its own, so SQLite numbers the rows 1 to 5 in
        // insertion order. Load and RowsInCpp depend on that match with the array.
        for (const auto& s : kSongs)
            Exec("INSERT INTO song VALUES(?,?,?,?,?,?)",
                 {rt::Value(s.artist), rt::Value(s.title), rt::Value(s.albumId), rt::Value(s.side),
                  rt::Value(s.fileNumber), rt::Value(s.categoryId)});
        for (const auto& [id, name] : kCategories)
            Exec("INSERT INTO category VALUES(?,?)", {rt::Value(id), rt::Value(name)});

        // The names refer to the fixture's variables and not to their present values, so Load can
        // change the record after an expression has been parsed.
        names.Bind("TUN:Artist", artist);
        names.Bind("TUN:Title", title);
        names.Bind("TUN:AlbumID", albumId);
        names.Bind("TUN:Side", side);
        names.Bind("TUN:FileNumber", fileNumber);
        names.Bind("TUN:CategoryID", categoryId);
        names.Bind("CAT:Category", category);
        // This name and the three below have no column in Resolve. ToSql therefore sends their
        // values as parameters, here 1 for GLO:Side.
        names.Bind("GLO:Side", gloSide);
        names.Bind("BRW2::Sort1:Reset:ALB:AlbumID", resetAlbumId);
        names.Bind("StartingFileNumber", startingFileNumber);
        names.Bind("EndingFileNumber", endingFileNumber);
    }
    // sqlite3_close refuses while a statement is still open, so Query has to finalize each one it
    // prepares.
    void TearDown() override { sqlite3_close(db); }

    // Gives the column behind a bound name, or nothing when the name is a plain variable. The
    // first flag is false for file_number, which holds trailing blanks, and the translation then
    // wraps it in rtrim. The second flag is true for the outer-joined category name, which becomes
    // ifnull(c.name, '') so that a missing record compares as blank.
    std::optional<rt::SqlColumn> Resolve(const rt::BoundName& b) const {
        static const std::map<std::string, rt::SqlColumn> columns = {
            {"tun:artist", {"s.artist", true, false}},
            {"tun:title", {"s.title", true, false}},
            {"tun:albumid", {"s.album_id", false, false}},
            {"tun:side", {"s.side", false, false}},
            {"tun:filenumber", {"s.file_number", false, false}},
            {"tun:categoryid", {"\"s\".\"category_id\"", false, false}},
            {"cat:category", {"c.name", true, true}},
        };
        // The map's keys are written in folded form, so the name has to be folded before the
        // lookup: TUN:Artist is found as tun:artist.
        auto it = columns.find(rt::Bindings::FoldName(b.name));
        if (it == columns.end())
            return std::nullopt;
        return it->second;
    }
    // The returned function holds a pointer to this fixture and must not be used after it is gone.
    rt::ColumnResolver Resolver() const {
        return [this](const rt::BoundName& b) { return Resolve(b); };
    }

    // Drops the rows but keeps Query's checks, so a statement that fails to prepare or to finish
    // still fails the test.
    void Exec(const std::string& sql, const std::vector<rt::Value>& params = {}) {
        Query(sql, params);
    }

    // Uses EXPECT throughout, since gtest's ASSERT macros cannot be used in a function that
    // returns a value. The parameters must be in the order of the question marks in the text.
    std::vector<int> Query(const std::string& sql, const std::vector<rt::Value>& params) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db);
        // SQLite reads an unbound parameter as NULL without complaint, so a missing value would
        // show up only as wrong rows.
        EXPECT_EQ(sqlite3_bind_parameter_count(st), static_cast<int>(params.size())) << sql;
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1.
            const int n = static_cast<int>(i + 1);
            const rt::Value& v = params[i];
            // The kind of the value has to survive binding. In a condition such as (?) <> 0 SQLite
            // converts neither side, so a text '0' would differ from the number 0 and make the
            // condition true.
            if (v.IsInt())
                sqlite3_bind_int64(st, n, v.ToInt());
            else if (v.IsReal())
                sqlite3_bind_double(st, n, v.ToReal());
            else
                sqlite3_bind_text(st, n, v.Text().c_str(), static_cast<int>(v.Text().size()),
                                  SQLITE_TRANSIENT);
        }
        std::vector<int> rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int(st, 0));
        // The loop also ends on an error, and the rows read so far would then look like a complete
        // answer.
        EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return rows;
    }

    static constexpr const char* kFrom = SqlTestFrom();

    // Reads song `row` (1-based) into the buffer, with its joined category.
    void Load(int row) {
        const Song& s = kSongs[row - 1];
        artist = s.artist;
        title = s.title;
        albumId = s.albumId;
        side = s.side;
        fileNumber = s.fileNumber;
        categoryId = s.categoryId;
        auto it = kCategories.find(s.categoryId);
        // A missing category loads as blank text, as ifnull does in the SQL. For song 3 both sides
        // therefore find CAT:Category = '' true.
        category = it == kCategories.end() ? "" : it->second;
    }

    // Returns the rows in ascending order, which lets them be compared directly with a query
    // ordered by rowid. Load changes only variables that stand for columns, so the values ToSql
    // takes from the other names stay the same.
    std::vector<int> RowsInCpp(const rt::Expression& e) {
        std::vector<int> rows;
        for (int row = 1; row <= static_cast<int>(std::size(kSongs)); ++row) {
            Load(row);
            if (e.Test(names))
                rows.push_back(row);
        }
        return rows;
    }

    sqlite3* db = nullptr;
    rt::Bindings names;
    rt::FixedText<50> artist, title;
    // Album 7 is the album of songs 1 and 4.
    rt::Long albumId = 0, categoryId = 0, resetAlbumId = 7;
    rt::Byte side = 0, gloSide = 1;
    rt::FixedText<20> fileNumber;
    // The start is in lower case on purpose: the range works only if UPPER is applied to the
    // variables too. CD-0040 to CD-0049 takes in songs 1, 2 and 5, and leaves out CD-0050 and the
    // blank number.
    rt::FixedText<30> category, startingFileNumber{"cd-0040"}, endingFileNumber{"CD-0049"};
};

// Both sides are compared with a list written by hand, not just with each other, so a mistake they
// share is found too.
TEST_F(SqlTest, SqlSelectsTheRowsTheEvaluatorSelects) {
    struct Case {
        const char* filter;
        std::vector<int> rows;
    };
    // As an example, TUN:AlbumID > 7.5 leaves songs 2, 3 and 5, and -TUN:Side = -1 then drops song
    // 3, which is on side 2. The artist column ignores case by itself, so TUN:Artist >= 'a' gives
    // songs 2 and 5 only when the translation forces a binary comparison.
    const Case cases[] = {
        {"TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID", {1, 4}},
        {"TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID AND (TUN:Side=GLO:Side)", {1}},
        {"UPPER(TUN:Artist) = UPPER('Björk')", {2, 3}}, // beyond ASCII
        {"UPPER(TUN:Artist) = 'STRASSE'", {4}},         // ß becomes SS
        {"UPPER(TUN:FileNumber) >= UPPER(StartingFileNumber) AND "
         "UPPER(TUN:FileNumber) <= UPPER(EndingFileNumber)",
         {1, 2, 5}},
        {"TUN:FileNumber = 'CD-0042'", {1}}, // stored blanks ignored
        {"TUN:FileNumber", {1, 2, 3, 5}},    // blank is false
        {"CONTAINS(UPPER(TUN:Title), 'BALL') OR BEGINSWITH(TUN:Title, 'Let ')", {1, 3}},
        {"NOT CONTAINS(TUN:Artist, 'j')", {1, 3, 4, 5}},
        {"CAT:Category = ''", {3}}, // outer join found nothing
        {"CAT:Category = 'Rock' OR TUN:CategoryID = 2", {1, 2, 4, 5}},
        {"TUN:Side = ' 2'", {3, 4}}, // numeric text against a number
        {"TUN:AlbumID > 7.5 AND -TUN:Side = -1", {2, 5}},
        // Plain comparisons are tested ahead of the calls, with their own parameters.
        {"BEGINSWITH(UPPER(TUN:Artist), 'BJ') AND TUN:Side = 2 AND CONTAINS(TUN:Title, 'a')", {3}},
        {"UPPER(TUN:Artist) < 'C'", {2, 3}},
        {"TUN:Artist >= 'a'", {2, 5}},     // binary order, not the column's
        {"GLO:Side = 1", {1, 2, 3, 4, 5}}, // names no column at all
        {"GLO:Side = 2 OR TUN:Side = 2", {3, 4}},
        {"TUN:Artist = 'x'' OR 1=1 --'", {5}},
        // Numeric texts beyond the 64-bit range.
        {"TUN:Side < '99999999999999999999'", {1, 2, 3, 4, 5}},
        {"TUN:Side = '-9300000000000000000'", {}},
        {"TUN:AlbumID > ' -9300000000000000000 '", {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        auto parsed = rt::Parse(c.filter, names);
        ASSERT_TRUE(parsed.ok()) << parsed.error->Message();
        const rt::SqlFragment sql = rt::ToSql(parsed.expr, Resolver(), names);
        ASSERT_TRUE(sql.ok) << sql.reason;
        // SQL promises no row order without ORDER BY, and the lists are compared element by
        // element.
        EXPECT_EQ(Query(std::string(kFrom) + " WHERE " + sql.sql + " ORDER BY s.rowid", sql.params),
                  c.rows)
            << sql.sql;
        EXPECT_EQ(RowsInCpp(parsed.expr), c.rows);
    }
}

// Pins the text itself, so that a value written into the SQL instead of being passed beside it is
// noticed even when the rows come out right.
TEST_F(SqlTest, LiteralsAndNonColumnNamesArePassedAsParameters) {
    struct Case {
        const char* filter;
        const char* sql;
        std::vector<std::string> params;
    };
    // A call on a variable is worked out beforehand: UPPER(StartingFileNumber) becomes the single
    // parameter CD-0040. Where comparisons are moved ahead of calls, the parameters move along, so
    // the fourth filter gives 7, 1, x, Y although it names x first. NOT GLO:Side = 1 has no column
    // and shrinks to the parameter 0.
    const Case cases[] = {
        {"TUN:Artist = 'x'' OR 1=1 --'", "(s.artist = ? COLLATE BINARY)", {"x' OR 1=1 --"}},
        {"TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID", "(s.album_id = ?)", {"7"}},
        {"UPPER(TUN:FileNumber) >= UPPER(StartingFileNumber)",
         "(rtrim(tdp_upper(s.file_number)) >= ? COLLATE BINARY)",
         {"CD-0040"}},
        {"CONTAINS(TUN:Title, 'x') AND TUN:Side > 1 OR UPPER(TUN:Artist) = 'Y' OR "
         "TUN:AlbumID = 7",
         "((s.album_id = ?)) OR ((((s.side > ?)) AND ((instr(s.title, ?) > 0))) OR "
         "((tdp_upper(s.artist) = ? COLLATE BINARY)))",
         {"7", "1", "x", "Y"}},
        {"CAT:Category <> \"a\"\"b\" AND NOT GLO:Side = 1",
         "((ifnull(c.name, '') <> ? COLLATE BINARY)) AND ((?) <> 0)",
         {"a\"b", "0"}},
        {"", "1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        auto parsed = rt::Parse(c.filter, names);
        ASSERT_TRUE(parsed.ok());
        const rt::SqlFragment sql = rt::ToSql(parsed.expr, Resolver(), names);
        ASSERT_TRUE(sql.ok) << sql.reason;
        EXPECT_EQ(sql.sql, c.sql);
        // Compared as text so that numbers and texts fit in one list; the kind of each value is
        // not checked here.
        std::vector<std::string> params;
        for (const auto& p : sql.params)
            params.push_back(p.ToText());
        EXPECT_EQ(params, c.params);
    }
    // The table survives the injection-looking literal.
    EXPECT_EQ(Query("SELECT count(*) FROM song", {}), std::vector<int>{5});
}

// A refusal carries a reason and no SQL, which leaves the filter to the evaluator.
TEST_F(SqlTest, WhatSqlCannotMatchIsRefusedForEvaluationInCpp) {
    struct Case {
        const char* filter;
        const char* reason;
    };
    // The text 'two' is not a number, unlike ' 2' in the test above, which is translated and
    // compared as 2.
    const Case cases[] = {
        {"TUN:FileNumber = 42",
         "cannot translate: a comparison of text with a number that depends on each row"},
        {"TUN:Side = 'two'",
         "cannot translate: a comparison of text with a number that depends on each row"},
        {"UPPER(TUN:AlbumID) = '7'", "cannot translate: a number column as text in UPPER"},
        {"CONTAINS(TUN:Title, TUN:Side)", "cannot translate: a number column as text in CONTAINS"},
        {"-TUN:Artist = 0", "cannot translate: negation of a text column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        auto parsed = rt::Parse(c.filter, names);
        ASSERT_TRUE(parsed.ok());
        const rt::SqlFragment sql = rt::ToSql(parsed.expr, Resolver(), names);
        EXPECT_FALSE(sql.ok);
        EXPECT_EQ(sql.reason, c.reason);
        EXPECT_TRUE(sql.sql.empty());
    }

    // A resolver answer that is more than a column name is never spliced in.
    auto parsed = rt::Parse("TUN:Artist = 'a'", names);
    // Put into the SQL as it stands, this answer would close the bracket around the comparison and
    // change the meaning of the whole condition.
    const auto unsafe = rt::ToSql(
        parsed.expr,
        [](const rt::BoundName&) {
            return rt::SqlColumn{"artist) OR (1", true, false};
        },
        names);
    EXPECT_FALSE(unsafe.ok);
    EXPECT_EQ(unsafe.reason,
              "cannot translate: the column given for 'TUN:Artist' is not a plain column name");

    // A name unbound since parsing cannot be translated either.
    auto byReset = rt::Parse("TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID", names);
    // The parsed expression looks its names up again when it is translated. Position 15 in the
    // reason is where the name starts, after the 14 characters of "TUN:AlbumID = ".
    names.Unbind("BRW2::Sort1:Reset:ALB:AlbumID");
    const auto gone = rt::ToSql(byReset.expr, Resolver(), names);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.reason, "cannot translate: name 'BRW2::Sort1:Reset:ALB:AlbumID' is no longer "
                           "bound at character 15");
}

using longtexts::Chain;
using longtexts::Nest;

// The translated filter inside the conditions a view puts around it.
std::string AsAView(const std::string& condition) {
    // The outer conditions hold for rowids 1 to 5, so they never change the result. They are there
    // for their brackets, which use up some of the depth SQLite's parser allows.
    return std::string(SqlTestFrom()) + " WHERE (((s.rowid > 0) AND (" + condition +
           "))) AND (s.rowid < 100) ORDER BY s.rowid";
}

// None of these may be refused, however long the chain or deep the nesting, so the translation
// must not add a level of SQL for each term or sign.
TEST_F(SqlTest, TheLongestFiltersRunInSql) {
    struct Case {
        std::string filter;
        std::vector<int> rows;
    };
    // The first chain holds 63 copies of a 12-character term with a 4-character separator, then a
    // last term of 15: 1023 of the 1024 characters allowed. The counts of NOT and minus are even,
    // so they cancel out and leave the inner comparison's rows.
    const Case cases[] = {
        {Chain("TUN:Side = 3", " OR ", "TUN:AlbumID = 9", 1024), {5}},
        {Chain("UPPER(TUN:Artist) = 'X'", " OR ", "TUN:Side = 2", 4096), {3, 4}},
        {Chain("TUN:Side > 0", " AND ", "TUN:AlbumID = 8", 4096), {2, 3}},
        {Chain("(TUN:Side = 2 OR TUN:AlbumID = 9)", " AND ", "TUN:Side < 3", 1024), {3, 4, 5}},
        {Nest("NOT ", "TUN:Side = 1", "", 1000), {1, 2, 5}},
        {Nest("-", "TUN:Side = 2", "", 4000), {3, 4}},
        {Nest("(", "TUN:Side = 2", ")", 500), {3, 4}},
        {Nest("NOT (", "TUN:Side = 1", ")", 170), {1, 2, 5}},
        {Nest("TUN:Side = 3 OR (", "TUN:Side = 2", ")", 200), {3, 4}},
    };
    for (const auto& c : cases) {
        // The filters run to thousands of characters, so a failure shows only the start and the
        // length.
        SCOPED_TRACE(c.filter.substr(0, 40) + "... (" + std::to_string(c.filter.size()) + ")");
        auto parsed = rt::Parse(c.filter, names);
        ASSERT_TRUE(parsed.ok()) << parsed.error->Message();
        const rt::SqlFragment sql = rt::ToSql(parsed.expr, Resolver(), names);
        ASSERT_TRUE(sql.ok) << sql.reason;
        EXPECT_EQ(Query(AsAView(sql.sql), sql.params), c.rows);
        EXPECT_EQ(RowsInCpp(parsed.expr), c.rows);
    }
}

// Each shape must be translated up to some depth and refused at every depth beyond it. Where it is
// translated, SQLite has to accept it and agree with the evaluator.
TEST_F(SqlTest, FiltersTooDeepForSqliteAreLeftToCpp) {
    // Shapes nested one level more each time; whatever is translated must run in SQLite.
    const std::function<std::string(int)> shapes[] = {
        [](int n) { return Nest("TUN:Side = (", "TUN:Side", ")", n); },
        [](int n) { return Nest("TUN:Side = 2 OR (TUN:AlbumID = 7 AND (", "TUN:Side", "))", n); },
        [](int n) { return Nest("NOT (TUN:Side = 2 AND NOT (", "TUN:Side", "))", n); },
        [](int n) { return Nest("0 = -(", "TUN:Side", ")", n); },
        [](int n) { return Nest("UPPER(", "TUN:Artist", ")", n) + " <> 'X'"; },
        [](int n) { return "CONTAINS(TUN:Title, " + Nest("UPPER(", "TUN:Artist", ")", n) + ")"; },
    };
    for (const auto& shape : shapes) {
        // Kept across the depths of one shape, so that a translation after a refusal can be
        // noticed.
        bool refused = false;
        for (int depth = 1; depth <= 40; ++depth) {
            const std::string filter = shape(depth);
            SCOPED_TRACE(filter);
            auto parsed = rt::Parse(filter, names);
            ASSERT_TRUE(parsed.ok()) << parsed.error->Message();
            const rt::SqlFragment sql = rt::ToSql(parsed.expr, Resolver(), names);
            if (!sql.ok) {
                EXPECT_EQ(sql.reason, "cannot translate: nested too deeply for SQL");
                refused = true;
                continue;
            }
            EXPECT_FALSE(refused) << "a shallower filter was refused";
            // The rows vary with the depth, so the evaluator supplies the expected ones instead of
            // a fixed list.
            EXPECT_EQ(Query(AsAView(sql.sql), sql.params), RowsInCpp(parsed.expr));
        }
        // Without a refusal within 40 levels the limit would not have been reached, and the loop
        // would have proved nothing about it.
        EXPECT_TRUE(refused) << shape(1);
    }
}

// GLO:Side is the same for every row and cannot affect the order, so it is absent from the SQL.
// The minus before TUN:Side turns into DESC.
TEST_F(SqlTest, OrderTextsSortAsTheEvaluatorSorts) {
    auto order = rt::ParseOrder("UPPER(TUN:Artist),-TUN:Side, GLO:Side", names);
    ASSERT_TRUE(order.ok());
    const rt::SqlFragment sql = rt::OrderToSql(order.terms, Resolver(), names);
    ASSERT_TRUE(sql.ok) << sql.reason;
    EXPECT_EQ(sql.sql, "tdp_upper(s.artist) COLLATE BINARY ASC, s.side DESC");
    // Both BJÖRK rows come first, side 2 before side 1, then STRASSE, THE BEATLES and the artist
    // starting with X.
    const std::vector<int> expected = {3, 2, 4, 1, 5};
    EXPECT_EQ(Query(std::string(kFrom) + " ORDER BY " + sql.sql + ", s.rowid", sql.params),
              expected);

    std::vector<std::pair<std::vector<rt::Value>, int>> keys;
    for (int row = 1; row <= static_cast<int>(std::size(kSongs)); ++row) {
        Load(row);
        // The key is taken from the buffer, so the song has to be loaded first.
        keys.emplace_back(rt::OrderKey(order.terms, names), row);
    }
    // A stable sort leaves equal keys in row order, which matches the s.rowid added at the end of
    // the SQL order.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        return rt::CompareOrderKeys(order.terms, a.first, b.first) < 0;
    });
    std::vector<int> inCpp;
    for (const auto& k : keys)
        inCpp.push_back(k.second);
    EXPECT_EQ(inCpp, expected);
}

} // namespace
