// Filter, range, locator and order texts over bound names.
//
// A text is parsed once into a tree and evaluated many times, each time
// reading the bound values as they are then. The grammar, loosest first:
//
//   expr    := and { OR and }
//   and     := not { AND not }
//   not     := NOT not | compare
//   compare := operand [ ( = | <> | < | > | <= | >= ) operand ]
//   operand := ( - | + ) operand | number | text | name | call | ( expr )
//   call    := UPPER(x) | LOWER(x) | CONTAINS(a, b) | BEGINSWITH(a, b)
//
// Keywords and function names ignore letter case; so do bound names
// ("TUN:Artist", "BRW1::Sort4:Reset:CAT:CategoryID": letters, digits, '_'
// and ':'). Texts are quoted 'like this' or "like this"; a quote of the same
// kind is written twice inside. Numbers are digits with an optional decimal
// point. NOT binds looser than a comparison: NOT a = b is NOT (a = b).
// Comparisons do not chain (a = b = c is refused; parenthesise instead).
//
// Limits: a text holds at most 4096 characters, opens at most 600 parentheses
// and calls at once, and its tree is at most 600 levels high; past them it is
// refused when parsed ("the text is longer than 4096 characters", "expression
// nested too deeply"). Any text of 1,024 characters (the longest query) stays
// within them: a chain of AND or of OR is one level however long, and runs of
// NOT or of signs count at most two.
//
// Values and comparisons:
// - text against text ignores trailing blanks and compares code points
//   (ComparePadded); letter case counts, so case-insensitive filters put
//   UPPER() on both sides;
// - number against number compares numerically;
// - text against number compares numerically when the text is a number
//   (IsNumericText: blanks around it allowed), otherwise as text against the
//   number's plain text;
// - a comparison gives 1 or 0. AND, OR and NOT take a number as true when it
//   is not 0 and a text as true when it is not blank.
// - CONTAINS(a, b): a holds b; BEGINSWITH(a, b): a starts with b. Both take
//   b without its trailing blanks (as a field of fixed width holds it), so a
//   blank b is found in every a. Letter case counts: the query builder wraps
//   both arguments in UPPER() for case-insensitive matching.
// - UPPER/LOWER use the full Unicode mapping of rt::Upper / rt::Lower.
//
// An order text is a comma-separated list of terms, each an expression with
// an optional leading '+' (ascending, the default) or '-' (descending):
// "UPPER(TUN:Artist),-TUN:ReleaseDate".
#pragma once

#include "runtime/base/value.h"
#include "runtime/expr/binding.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

namespace expr_detail {
struct Node;
}

// What went wrong in a text, and where: `offset` in bytes from the start,
// `column` the 1-based character position shown to users.
struct ExprError {
    std::string what;
    std::size_t offset = 0;
    std::size_t column = 1;

    // "<what> at character <column>".
    std::string Message() const;
};

struct EvalResult {
    Value value;
    std::optional<ExprError> error; // a name unbound since the text was parsed
    bool ok() const { return !error; }
};

class Expression {
public:
    // The empty expression: no filter, always true.
    Expression() = default;

    bool empty() const { return !root_; }
    const std::string& text() const { return text_; }

    // Evaluates with the values bound in `names` now.
    EvalResult Evaluate(const Bindings& names) const;

    // The filter test: true when the expression holds (always for an empty
    // one). A failed evaluation gives false and, when asked, the error.
    bool Test(const Bindings& names, std::optional<ExprError>* error = nullptr) const;

    const expr_detail::Node* root() const { return root_.get(); }

private:
    friend struct ExprParser;
    std::shared_ptr<const expr_detail::Node> root_;
    std::string text_;
};

struct ParseResult {
    Expression expr;
    std::optional<ExprError> error;
    bool ok() const { return !error; }
};

// Parses a filter text; every name must be bound in `names` now. A text that
// is empty or blank gives the empty expression (no filter).
ParseResult Parse(std::string_view text, const Bindings& names);

struct OrderTerm {
    Expression expr;
    bool descending = false;
};

struct OrderResult {
    std::vector<OrderTerm> terms;
    std::optional<ExprError> error;
    bool ok() const { return !error; }
};

// Parses an order text; blank gives no terms (the view's own key order).
OrderResult ParseOrder(std::string_view text, const Bindings& names);

// The values of the terms for the record now bound (unbound names give blank
// text), and the comparison of two such keys honouring each direction.
std::vector<Value> OrderKey(const std::vector<OrderTerm>& terms, const Bindings& names);
int CompareOrderKeys(const std::vector<OrderTerm>& terms, const std::vector<Value>& a,
                     const std::vector<Value>& b);

// A text literal that parses back to exactly `text`: in single quotes, each
// single quote doubled. Builders of filter texts quote every value with it.
std::string QuoteText(std::string_view text);

// The comparison rules above: <0, 0, >0.
int CompareValues(const Value& a, const Value& b);
// The truth rule above.
bool IsTrue(const Value& v);
// Text that is one number: optional blanks, an optional sign, digits with an
// optional decimal point (at least one digit), optional blanks.
bool IsNumericText(std::string_view s);

} // namespace rt
