// Translation of parsed filter and order texts into SQLite SQL for the data
// layer, so that filtered views run inside the database.
//
// Nothing from the text is ever spliced into SQL: every literal, and every
// part of the expression that names no column (a global, a window local,
// UPPER of one, a whole comparison of two of them), is evaluated here with
// the values bound now and passed as a `?` parameter. Names that are columns
// come from the resolver, which answers from the data layer's own
// declarations; its answer must be a plain (optionally qualified, optionally
// double-quoted) identifier, anything else is refused. The SQL therefore has
// to be translated again when a bound non-column value changes (a view is
// re-set then anyway).
//
// The SQL keeps the evaluator's rules:
// - texts compare without trailing blanks: rtrim() on each side (left out for
//   columns the data layer declares stored without trailing blanks, so that
//   an index can serve them), with COLLATE BINARY whatever the column's own
//   collation, which is the code point order of ComparePadded;
// - UPPER and LOWER become the SQL functions named kSqlUpper ("tdp_upper")
//   and kSqlLower ("tdp_lower"), which the data layer registers on each
//   connection as deterministic one-argument functions calling rt::Upper and
//   rt::Lower; SQLite's own upper() only maps ASCII letters, so "björk" and
//   "BJÖRK" would differ and 'ß' would not become "SS";
// - CONTAINS and BEGINSWITH use instr() against the rtrimmed second argument;
// - a column from an outer join may be NULL when no record matched; with
//   `nullable` set it reads as blank text or 0, as the joined buffer would.
//
// What SQL cannot do exactly is refused with a reason, and the caller
// evaluates the filter in C++ instead: a comparison of a text column with a
// number unless the number side is a constant numeric text (the text's being
// numeric decides per row), UPPER/LOWER/CONTAINS/BEGINSWITH of a number
// column, and negation of a text column. So is a filter whose SQL would nest
// its parentheses deeper than SQLite's parser takes (its stack is fixed):
// chains of AND and OR are written in balanced halves, so a chain of
// hundreds of terms nests only a few levels, but deeply nested comparisons
// or calls over columns are left to the evaluator.
#pragma once

#include "runtime/base/value.h"
#include "runtime/expr/binding.h"
#include "runtime/expr/expr.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {

inline constexpr const char* kSqlUpper = "tdp_upper";
inline constexpr const char* kSqlLower = "tdp_lower";

struct SqlColumn {
    std::string sql;            // column reference, e.g. t0."Artist"
    bool storedTrimmed = false; // its texts never end in blanks
    bool nullable = false;      // NULL when an outer join found no record
};

// Maps a bound name to its column, or nullopt when the name is not a column
// (its current value then becomes a parameter).
using ColumnResolver = std::function<std::optional<SqlColumn>(const BoundName& name)>;

struct SqlFragment {
    bool ok = false;
    std::string sql;           // a condition (filter) or an ORDER BY list (order)
    std::vector<Value> params; // for the `?` in order
    std::string reason;        // why not, when !ok
};

// The WHERE condition of a filter; an empty expression gives "1".
SqlFragment ToSql(const Expression& filter, const ColumnResolver& columns, const Bindings& names);

// The ORDER BY list of order terms (without the words ORDER BY); terms that
// name no column are left out, and no terms give an empty list.
SqlFragment OrderToSql(const std::vector<OrderTerm>& terms, const ColumnResolver& columns,
                       const Bindings& names);

} // namespace rt
