// Internal to runtime/expr: its own sources (and their tests) include it, no other library.
// The parsed form of an expression; shared by the evaluator and the SQL
// translation, not part of the public interface.
#pragma once

#include "runtime/base/value.h"
#include "runtime/expr/expr.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::expr_detail {

enum class Op { kLiteral, kName, kNot, kAnd, kOr, kCompare, kNegate, kCall };
enum class Cmp { kEq, kNe, kLt, kGt, kLe, kGe };
enum class Func { kUpper, kLower, kContains, kBeginsWith };

struct Node {
    Op op = Op::kLiteral;
    Cmp cmp = Cmp::kEq;
    Func func = Func::kUpper;
    Value literal;    // kLiteral
    std::string name; // kName: as written
    std::string key;  // kName: folded for lookup
    // AND and OR: every term of the chain, however long.
    std::vector<std::unique_ptr<Node>> args;
    std::size_t offset = 0; // where the node starts in the text
    int height = 1;         // of the subtree: 1 for a leaf
};

// A numeric text as the number it compares as: whole and well inside the
// 64-bit range an integer, else a real.
Value NumberOfText(std::string_view s);

// Evaluates one subtree of `text`'s tree; a name no longer bound sets
// `error` (when not set yet) and reads as blank text.
Value EvaluateNode(const Node& node, const Bindings& names, const std::string& text,
                   std::optional<ExprError>& error);

} // namespace rt::expr_detail
