// A query as the wizard builds it: conditions over the offered fields, joined by AND and OR,
// turned into a filter text of the expression layer (runtime/expr) over the fields' bound
// names. Values always enter the filter as quoted texts or plain numbers, so what the user
// types never becomes part of the filter's syntax.
#pragma once

#include "runtime/querywiz/fields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::querywiz {

// Numbered as their display texts (texts.h).
enum class Op {
    Equal = 1,
    NotEqual,
    Greater,
    Less,
    GreaterEqual,
    LessEqual,
    BeginsWith,
    Contains,
    NotBeginsWith,
    NotContains,
    Checked,
    NotChecked,
};

// How a condition joins the ones before it; AND binds more tightly than OR.
enum class Link { And, Or };

struct Condition {
    Link link = Link::And; // ignored on the first condition
    std::string field;     // bound name
    Op op = Op::Equal;
    std::string value; // as the user typed or chose it
    bool caseSensitive = false;
    friend bool operator==(const Condition&, const Condition&) = default;
};

// The operators a field offers: check boxes are checked or not; drop lists are equal or not;
// numbers compare; texts compare, begin with and contain.
std::vector<Op> OperatorsFor(const QueryField& field);

struct BuiltFilter {
    std::string filter;
    std::string error; // empty when the conditions make a filter
    bool ok() const { return error.empty(); }
};

// The filter of the conditions; an error names the first condition that cannot be used (a
// field the queue does not offer, an operator the field does not offer, a number field
// given a value its picture does not read, a choice not in the drop list).
BuiltFilter BuildFilter(const FieldsQueue& queue, const std::vector<Condition>& conditions);

// The conditions as one line of text, for the saved-query file, and back. LoadConditions
// refuses (nullopt) a text that is not such a line.
std::string StoreConditions(const std::vector<Condition>& conditions);
std::optional<std::vector<Condition>> LoadConditions(std::string_view text);

} // namespace rt::querywiz
