// Filter, range, locator and order texts over bound names.
#include "runtime/expr/expr.h"

#include "runtime/base/text.h"
#include "runtime/expr/node.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

using expr_detail::Cmp;
using expr_detail::Func;
using expr_detail::Node;
using expr_detail::NumberOfText;
using expr_detail::Op;

namespace {

// The longest query a user can build (1,024 characters) inside the range a browse puts
// around it fits easily; the limit keeps every later stage (the SQL's parameters among
// them) within bounds.
constexpr std::size_t kMaxChars = 4096;
// Open parentheses, and the height of the tree: what any text of 1,024 characters can
// reach (about 512) with room for the range a browse puts around it, and no more, since
// parsing, evaluation, translation and destruction recurse this deep.
constexpr int kMaxDepth = 600;

// The six comparison operators share kCmp and are told apart by Token::cmp. Plus and minus serve
// as signs, and in ParseOrder as the sort direction; there is no addition or subtraction.
enum class Tok {
    kEnd,
    kName,
    kNumber,
    kText,
    kLParen,
    kRParen,
    kComma,
    kCmp,
    kPlus,
    kMinus,
    kAnd,
    kOr,
    kNot
};

// The spelling is a view into the parsed text, so that text must outlive the token. It stays empty
// for kEnd.
struct Token {
    Tok kind = Tok::kEnd;
    std::size_t offset = 0;
    std::string_view spelling; // as written
    Value value;               // kNumber, kText
    Cmp cmp = Cmp::kEq;
};

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// A colon may continue a name but not start one, which lets a prefixed name such as TUN:Artist be
// read as one token.
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == ':';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only `s` is folded, so the word passed as `upperWord` must already be in upper case.
bool EqualsWord(std::string_view s, std::string_view upperWord) {
    if (s.size() != upperWord.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upperWord[i])
            return false;
    }
    return true;
}

// The offset counts bytes and the column counts characters from 1, so a multi-byte character
// before the error moves the column by one. The offset is clamped first because substr throws when
// it starts past the end.
ExprError MakeError(std::string_view text, std::size_t offset, std::string what) {
    offset = std::min(offset, text.size());
    return ExprError{std::move(what), offset, CharCount(text.substr(0, offset)) + 1};
}

} // namespace

// A recursive descent parser with one token of lookahead. Each Parse step expects `tok` on its
// first token and leaves it on the first token after what it read; a null result means that
// `error` is set. From loosest to tightest the binding order is OR, AND, NOT, comparison, sign.
struct ExprParser {
    std::string_view text;
    const Bindings& names;
    std::size_t pos = 0;
    Token tok;
    std::optional<ExprError> error;
    int depth = 0;         // parentheses and calls open
    std::string_view prev; // the token before `tok`, for messages

    ExprParser(std::string_view t, const Bindings& n) : text(t), names(n) {}

    // The first error is kept, since later ones tend to follow from it. Returning false lets a
    // caller fail and return in one statement.
    bool Fail(std::size_t offset, std::string what) {
        if (!error)
            error = MakeError(text, offset, std::move(what));
        return false;
    }

    std::string Describe(const Token& t) const {
        if (t.kind == Tok::kEnd)
            return "the end of the text";
        return "'" + std::string(t.spelling) + "'";
    }

    // Reaching the end of the text is a success with a kEnd token; whether the text may end there
    // is for the grammar steps to decide. False means that an error has been recorded.
    bool Next() {
        prev = tok.spelling;
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        tok = Token{};
        tok.offset = pos;
        if (pos >= text.size())
            return true;
        const std::size_t start = pos;
        const char c = text[pos];
        auto single = [&](Tok k) {
            ++pos;
            tok.kind = k;
            tok.spelling = text.substr(start, 1);
            return true;
        };
        auto cmp = [&](Cmp op, std::size_t len) {
            pos += len;
            tok.kind = Tok::kCmp;
            tok.cmp = op;
            tok.spelling = text.substr(start, len);
            return true;
        };
        if (IsNameStart(c)) {
            while (pos < text.size() && IsNameChar(text[pos]))
                ++pos;
            tok.spelling = text.substr(start, pos - start);
            // The three keywords match in any case and therefore cannot be used as names in an
            // expression.
            tok.kind = EqualsWord(tok.spelling, "AND")   ? Tok::kAnd
                       : EqualsWord(tok.spelling, "OR")  ? Tok::kOr
                       : EqualsWord(tok.spelling, "NOT") ? Tok::kNot
                                                         : Tok::kName;
            return true;
        }
        if (IsDigit(c))
            return LexNumber();
        if (c == '\'' || c == '"')
            return LexText();
        const char d = pos + 1 < text.size() ? text[pos + 1] : '\0';
        switch (c) {
        case '(':
            return single(Tok::kLParen);
        case ')':
            return single(Tok::kRParen);
        case ',':
            return single(Tok::kComma);
        case '+':
            return single(Tok::kPlus);
        case '-':
            return single(Tok::kMinus);
        case '=':
            return cmp(Cmp::kEq, 1);
        case '<':
            // The two-character forms are tested first; otherwise "<=" would be read as "<"
            // followed by a stray "=".
            return d == '>' ? cmp(Cmp::kNe, 2) : d == '=' ? cmp(Cmp::kLe, 2) : cmp(Cmp::kLt, 1);
        case '>':
            return d == '=' ? cmp(Cmp::kGe, 2) : cmp(Cmp::kGt, 1);
        default:
            break;
        }
        // The message shows a whole character, even one of several bytes, and at least one byte if
        // no character length can be determined.
        const std::size_t len = std::max<std::size_t>(1, BytesForChars(text.substr(pos), 1));
        return Fail(start, "unexpected character '" + std::string(text.substr(start, len)) + "'");
    }

    // A number starts with a digit and may end in a point: "12." is a real, but ".5" is not
    // accepted. A letter straight after the digits is an error, so "12ab" is reported as '12a'
    // rather than read as a number and a name.
    bool LexNumber() {
        const std::size_t start = pos;
        while (pos < text.size() && IsDigit(text[pos]))
            ++pos;
        bool real = false;
        if (pos < text.size() && text[pos] == '.') {
            real = true;
            ++pos;
            while (pos < text.size() && IsDigit(text[pos]))
                ++pos;
        }
        if (pos < text.size() && IsNameStart(text[pos]))
            return Fail(start, "malformed number '" +
                                   std::string(text.substr(start, pos - start + 1)) + "'");
        tok.kind = Tok::kNumber;
        tok.spelling = text.substr(start, pos - start);
        // Whole numbers exactly while they fit 64 bits; larger ones as reals.
        std::int64_t whole = 0;
        const char* end = tok.spelling.data() + tok.spelling.size();
        // from_chars reports a range error for 9223372036854775808, one more than the largest
        // 64-bit integer, so that number takes the real branch.
        if (!real && std::from_chars(tok.spelling.data(), end, whole).ec == std::errc())
            tok.value = Value(whole);
        else
            tok.value = Value(TextToReal(tok.spelling));
        return true;
    }

    // Either quote character may enclose a text, and a doubled one inside stands for itself:
    // 'O''Brien' gives O'Brien, while "O'Brien" needs no doubling. A missing closing quote is
    // reported at the opening one, since the scan has run to the end by then.
    bool LexText() {
        const std::size_t start = pos;
        const char quote = text[pos++];
        std::string value;
        for (;;) {
            if (pos >= text.size())
                return Fail(start, "text starting here has no closing quote");
            const char c = text[pos++];
            if (c == quote) {
                if (pos < text.size() && text[pos] == quote) {
                    value += quote;
                    ++pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        tok.kind = Tok::kText;
        tok.spelling = text.substr(start, pos - start);
        tok.value = Value(std::move(value));
        return true;
    }

    std::unique_ptr<Node> MakeNode(Op op, std::size_t offset) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->offset = offset;
        return n;
    }

    // A value was expected at the current token.
    [[gnu::noinline]] std::unique_ptr<Node> MissingValue() {
        // `prev` is empty just when no token came before this one, so the message leaves out the
        // "after" part at the start of the text.
        if (prev.empty())
            Fail(tok.offset, "expected a value, found " + Describe(tok));
        else
            Fail(tok.offset,
                 "expected a value after '" + std::string(prev) + "', found " + Describe(tok));
        return nullptr;
    }

    // The messages of the recursive steps are built out of line ([[gnu::noinline]]): their
    // texts would otherwise take room in every frame of a deep recursion.
    [[gnu::noinline]] bool TooDeep(std::size_t offset) {
        return Fail(offset, "expression nested too deeply");
    }
    [[gnu::noinline]] bool Unexpected(std::size_t offset, const char* what, std::string_view name,
                                      const char* after = "") {
        return Fail(offset, what + std::string(name) + after);
    }

    // Counts one level for as long as a group or call is being parsed. The destructor lowers the
    // count even when the limit was exceeded, matching the increment in the constructor.
    struct DepthGuard {
        ExprParser& p;
        bool ok;
        explicit DepthGuard(ExprParser& parser) : p(parser), ok(++p.depth <= kMaxDepth) {
            if (!ok)
                p.TooDeep(p.tok.offset);
        }
        ~DepthGuard() { --p.depth; }
    };

    // Makes `child` the next argument of `parent`; false when the tree grows too high.
    bool Adopt(Node& parent, std::unique_ptr<Node> child) {
        // The depth counter bounds the parser's own recursion, while the height bounds later walks
        // over the tree. Both are needed, as comparisons, NOT and negation add height without a
        // parenthesis.
        parent.height = std::max(parent.height, child->height + 1);
        parent.args.push_back(std::move(child));
        return parent.height <= kMaxDepth || TooDeep(parent.offset);
    }

    // `chain` <op> `term` as one node, however long the chain: terms that are themselves
    // chains of the same operator (parenthesised) join it, since AND and OR associate.
    std::unique_ptr<Node> Chain(Op op, std::size_t offset, std::unique_ptr<Node> chain,
                                std::unique_ptr<Node> term) {
        // The first term comes back unwrapped, so a lone term gets no AND or OR node. For a AND b
        // AND c the chain is first a, then AND(a, b), and c is then added to that same node.
        if (!chain)
            return term;
        if (chain->op != op) {
            auto n = MakeNode(op, offset);
            if (!Adopt(*n, std::move(chain)))
                return nullptr;
            chain = std::move(n);
        }
        if (term->op != op)
            return Adopt(*chain, std::move(term)) ? std::move(chain) : nullptr;
        // The arguments are moved over one by one, so a AND (b AND c) becomes AND(a, b, c) and
        // nested parentheses do not make the tree higher.
        for (auto& a : term->args)
            if (!Adopt(*chain, std::move(a)))
                return nullptr;
        return chain;
    }

    // `op` (NOT or negation) applied `count` times. Three in a row do what one does (NOT
    // gives 1 or 0; negation makes a number and is its own inverse from then on), so
    // at most two stay, parenthesised or not.
    std::unique_ptr<Node> Repeat(Op op, int count, std::size_t offset,
                                 std::unique_ptr<Node> operand) {
        for (int i = 0; i < count && operand; ++i) {
            // For NOT NOT NOT a, two passes build NOT(NOT(a)) and the third drops the outer node,
            // leaving NOT(a). Two cannot be cancelled against each other, because NOT NOT 'abc'
            // gives 1 and not the text.
            if (operand->op == op && operand->args[0]->op == op) {
                // The child is moved out first, since assigning to `operand` destroys the node
                // that holds it.
                auto once = std::move(operand->args[0]);
                operand = std::move(once);
                continue;
            }
            auto n = MakeNode(op, offset);
            operand = Adopt(*n, std::move(operand)) ? std::move(n) : nullptr;
        }
        return operand;
    }

    // and { OR and }, where and := not { AND not }; loops rather than recursion, so
    // that a parenthesis costs few stack frames.
    std::unique_ptr<Node> ParseOr() {
        std::unique_ptr<Node> any;
        std::size_t orAt = 0;
        for (;;) {
            std::unique_ptr<Node> all;
            std::size_t andAt = 0;
            for (;;) {
                auto term = ParseNot();
                if (!term)
                    return nullptr;
                // On the first pass `all` is null, so Chain returns the term and ignores `andAt`.
                // The node made for the second term carries the offset of the AND between the two.
                // The OR level below works the same way, which makes a OR b AND c into OR(a,
                // AND(b, c)).
                all = Chain(Op::kAnd, andAt, std::move(all), std::move(term));
                if (!all)
                    return nullptr;
                if (tok.kind != Tok::kAnd)
                    break;
                andAt = tok.offset;
                if (!Next())
                    return nullptr;
            }
            any = Chain(Op::kOr, orAt, std::move(any), std::move(all));
            if (!any || tok.kind != Tok::kOr)
                return any;
            orAt = tok.offset;
            if (!Next())
                return nullptr;
        }
    }

    // NOT applies to the whole comparison after it: NOT a = 1 means NOT (a = 1). It is accepted
    // only at the start of a term, so a = NOT b fails in ParseOperand with a missing value.
    std::unique_ptr<Node> ParseNot() {
        const std::size_t offset = tok.offset;
        int count = 0;
        while (tok.kind == Tok::kNot) {
            ++count;
            if (!Next())
                return nullptr;
        }
        auto operand = ParseCompare();
        if (!operand)
            return nullptr;
        return Repeat(Op::kNot, count, offset, std::move(operand));
    }

    // The comparison is optional; a bare operand stands as a value, and IsTrue decides what it
    // counts for where a condition is needed.
    std::unique_ptr<Node> ParseCompare() {
        auto left = ParseOperand();
        if (!left || tok.kind != Tok::kCmp)
            return left;
        auto n = MakeNode(Op::kCompare, tok.offset);
        n->cmp = tok.cmp;
        if (!Next())
            return nullptr;
        auto right = ParseOperand();
        if (!right)
            return nullptr;
        // a < b < c is refused here, while (a < b) < c is accepted and compares the 1 or 0 of the
        // first comparison with c.
        if (tok.kind == Tok::kCmp) {
            Unexpected(tok.offset, "comparisons cannot follow each other; use parentheses", {});
            return nullptr;
        }
        if (!Adopt(*n, std::move(left)) || !Adopt(*n, std::move(right)))
            return nullptr;
        return n;
    }

    // A sign binds tighter than a comparison and may stand before a name, a call or a group as
    // well as a number. Numbers are lexed without their sign, so -5 is the negation of the literal
    // 5.
    std::unique_ptr<Node> ParseOperand() {
        // Signs: '+' changes nothing, each '-' negates.
        const std::size_t signOffset = tok.offset;
        int minus = 0;
        while (tok.kind == Tok::kMinus || tok.kind == Tok::kPlus) {
            minus += tok.kind == Tok::kMinus;
            if (!Next())
                return nullptr;
        }
        std::unique_ptr<Node> n;
        switch (tok.kind) {
        case Tok::kNumber:
        case Tok::kText:
            n = ParseLiteral();
            break;
        case Tok::kLParen:
            n = ParseGroup();
            break;
        case Tok::kName:
            n = ParseNameOrCall();
            break;
        default:
            return MissingValue();
        }
        if (!n)
            return nullptr;
        return Repeat(Op::kNegate, minus, signOffset, std::move(n));
    }

    std::unique_ptr<Node> ParseLiteral() {
        auto n = MakeNode(Op::kLiteral, tok.offset);
        // The value must be taken before Next(), which resets `tok`.
        n->literal = std::move(tok.value);
        return Next() ? std::move(n) : nullptr;
    }

    // ( expr )
    std::unique_ptr<Node> ParseGroup() {
        const std::size_t open = tok.offset;
        DepthGuard guard(*this);
        if (!guard.ok || !Next())
            return nullptr;
        auto n = ParseOr();
        if (!n)
            return nullptr;
        if (tok.kind != Tok::kRParen) {
            Unclosed(open);
            return nullptr;
        }
        return Next() ? std::move(n) : nullptr;
    }

    [[gnu::noinline]] void Unclosed(std::size_t open) {
        // MakeError is called here just to turn the byte offset into a column.
        Fail(tok.offset, "expected ')' to close the '(' at character " +
                             std::to_string(MakeError(text, open, {}).column) + ", found " +
                             Describe(tok));
    }

    struct FuncInfo {
        const char* name;
        Func func;
        std::size_t arity;
    };

    // What follows the name decides its meaning: with '(' it is a function, otherwise a bound
    // name. A binding called Upper can therefore be used next to the function UPPER. The spelling
    // is saved first because Next() replaces the token.
    std::unique_ptr<Node> ParseNameOrCall() {
        const std::size_t offset = tok.offset;
        const std::string_view spelling = tok.spelling;
        if (!Next())
            return nullptr;
        if (tok.kind != Tok::kLParen) {
            auto n = MakeNode(Op::kName, offset);
            n->name = std::string(spelling);
            n->key = Bindings::FoldName(spelling);
            // An unknown name is reported at parse time, with its position. The folded key is kept
            // in the node so that evaluation can look the name up without folding it again.
            if (!names.FindFolded(n->key)) {
                Unexpected(offset, "unknown name '", spelling, "'");
                return nullptr;
            }
            return n;
        }
        static constexpr FuncInfo kFuncs[] = {{"UPPER", Func::kUpper, 1},
                                              {"LOWER", Func::kLower, 1},
                                              {"CONTAINS", Func::kContains, 2},
                                              {"BEGINSWITH", Func::kBeginsWith, 2}};
        const FuncInfo* info = nullptr;
        for (const auto& f : kFuncs)
            if (EqualsWord(spelling, f.name))
                info = &f;
        if (!info) {
            Unexpected(offset, "unknown function '", spelling, "'");
            return nullptr;
        }
        auto n = MakeNode(Op::kCall, offset);
        n->func = info->func;
        DepthGuard guard(*this);
        if (!guard.ok || !Next())
            return nullptr;
        for (;;) {
            // An argument can be a whole expression, including AND and OR. An empty list is
            // refused, since ParseOr finds ')' where it expects a value.
            auto arg = ParseOr();
            if (!arg) {
                if (!error) // ParseOr reports its own errors
                    Unexpected(tok.offset, "expected an argument", {});
                return nullptr;
            }
            if (!Adopt(*n, std::move(arg)))
                return nullptr;
            if (tok.kind == Tok::kComma) {
                if (!Next())
                    return nullptr;
                continue;
            }
            if (tok.kind == Tok::kRParen)
                break;
            BadArguments(*info);
            return nullptr;
        }
        // Evaluator::Call indexes the arguments without checking how many there are, and relies on
        // this test.
        if (n->args.size() != info->arity) {
            WrongArity(offset, *info, n->args.size());
            return nullptr;
        }
        if (!Next())
            return nullptr;
        return n;
    }

    [[gnu::noinline]] void BadArguments(const FuncInfo& info) {
        Fail(tok.offset, "expected ',' or ')' in the arguments of " + std::string(info.name) +
                             ", found " + Describe(tok));
    }

    [[gnu::noinline]] void WrongArity(std::size_t offset, const FuncInfo& info, std::size_t got) {
        Fail(offset, std::string(info.name) + " takes " + std::to_string(info.arity) +
                         (info.arity == 1 ? " argument" : " arguments") + ", not " +
                         std::to_string(got));
    }

    // Must run before the first Parse step, since it loads the first token. A text that is too
    // long is reported at the first character beyond the limit.
    bool Start() {
        if (CharCount(text) > kMaxChars)
            return Fail(BytesForChars(text, kMaxChars),
                        "the text is longer than " + std::to_string(kMaxChars) + " characters");
        return Next();
    }

    bool AtBlank() const { return Trim(text).empty(); }

    // The source is copied because the parser holds just a view of the caller's text.
    Expression Wrap(std::unique_ptr<Node> root, std::string_view source) {
        Expression e;
        e.root_ = std::move(root);
        e.text_ = std::string(source);
        return e;
    }

    // Called when a complete expression has been read but a token is left over. For a + 1 this
    // reports the '+', as signs are read only in front of an operand.
    void TrailingError() {
        if (tok.kind == Tok::kRParen)
            Fail(tok.offset, "')' has no matching '('");
        else
            Fail(tok.offset, "unexpected " + Describe(tok) + " after a complete expression");
    }
};

std::string ExprError::Message() const {
    return what + " at character " + std::to_string(column);
}

// A blank text is no error: the result then holds an expression without a tree, which Evaluate
// answers with 1.
ParseResult Parse(std::string_view text, const Bindings& names) {
    ParseResult result;
    ExprParser p(text, names);
    if (p.AtBlank())
        return result;
    std::unique_ptr<Node> root;
    if (p.Start())
        root = p.ParseOr();
    if (root && p.tok.kind != Tok::kEnd)
        p.TrailingError();
    if (p.error) {
        result.error = p.error;
        return result;
    }
    result.expr = p.Wrap(std::move(root), text);
    return result;
}

OrderResult ParseOrder(std::string_view text, const Bindings& names) {
    OrderResult result;
    ExprParser p(text, names);
    if (p.AtBlank())
        return result;
    if (!p.Start()) {
        result.error = p.error;
        return result;
    }
    for (;;) {
        OrderTerm term;
        // One leading sign is taken as the direction and applies to the whole term, so -a sorts by
        // a descending. A second sign belongs to the expression: --a sorts by the negated a,
        // descending.
        if (p.tok.kind == Tok::kMinus || p.tok.kind == Tok::kPlus) {
            term.descending = p.tok.kind == Tok::kMinus;
            if (!p.Next())
                break;
        }
        const std::size_t start = p.tok.offset;
        auto root = p.ParseOr();
        if (!root)
            break;
        // The current token is the one after the term, so the slice can include blanks before it,
        // which Trim removes. In "-CAT:Name , CAT:ID" the first term runs from 1 to the comma at
        // 10 and becomes "CAT:Name".
        const std::size_t end = p.tok.offset;
        term.expr = p.Wrap(std::move(root), Trim(text.substr(start, end - start)));
        result.terms.push_back(std::move(term));
        if (p.tok.kind == Tok::kEnd)
            return result;
        if (p.tok.kind != Tok::kComma) {
            p.TrailingError();
            break;
        }
        if (!p.Next())
            break;
    }
    // Each way out of the loop other than the return has set an error, so a failed order text
    // gives no terms at all, not even those read before the error. A trailing comma ends up here
    // too, because a value must follow it.
    result.terms.clear();
    result.error = p.error;
    return result;
}

// ---- evaluation ----

bool IsNumericText(std::string_view s) {
    s = Trim(s);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // Digits on either side of the point count together, so "-.5" and "5." are numeric while "."
    // and "+" are not. Anything left over, such as the exponent in "1e5", makes the text
    // non-numeric.
    return digits > 0 && i == s.size();
}

namespace {

int Sign(double d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int CompareNumbers(const Value& a, const Value& b) {
    // Two integers are compared as integers because a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (a.IsInt() && b.IsInt()) {
        const auto x = a.ToInt(), y = b.ToInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return Sign(a.ToReal() - b.ToReal());
}

// Walks the tree recursively. An unbound name does not stop the walk: it yields blank text and
// records an error in the caller's slot, so a value is usable only when no error was set.
struct Evaluator {
    const Bindings& names;
    std::optional<ExprError>& error;
    const std::string& text;

    Value Eval(const Node& n) {
        switch (n.op) {
        case Op::kLiteral:
            return n.literal;
        case Op::kName: {
            // The name is looked up at each evaluation, so the value comes from the bindings
            // passed now and not from those used for parsing.
            const BoundName* b = names.FindFolded(n.key);
            if (!b)
                return Unbound(n);
            return b->get();
        }
        case Op::kNot:
            return Value(IsTrue(Eval(*n.args[0])) ? 0 : 1);
        case Op::kAnd:
        case Op::kOr: {
            // Left to right, stopping at the first term that decides.
            const bool decides = n.op == Op::kOr;
            for (const auto& a : n.args)
                if (IsTrue(Eval(*a)) == decides)
                    return Value(decides ? 1 : 0);
            return Value(decides ? 0 : 1);
        }
        case Op::kCompare: {
            const int c = CompareValues(Eval(*n.args[0]), Eval(*n.args[1]));
            bool r = false;
            switch (n.cmp) {
            case Cmp::kEq:
                r = c == 0;
                break;
            case Cmp::kNe:
                r = c != 0;
                break;
            case Cmp::kLt:
                r = c < 0;
                break;
            case Cmp::kGt:
                r = c > 0;
                break;
            case Cmp::kLe:
                r = c <= 0;
                break;
            case Cmp::kGe:
                r = c >= 0;
                break;
            }
            return Value(r ? 1 : 0);
        }
        case Op::kNegate: {
            Value v = Eval(*n.args[0]);
            if (v.IsText())
                v = NumberOfText(v.Text());
            // The smallest 64-bit integer has no positive counterpart and negating it would
            // overflow, so it is negated as a real.
            if (v.IsInt() && v.ToInt() != std::numeric_limits<std::int64_t>::min())
                return Value(-v.ToInt());
            return Value(-v.ToReal());
        }
        case Op::kCall:
            return Call(n);
        }
        return Value();
    }

    // Out of line ([[gnu::noinline]]), so that the texts here take no room in the frames
    // of a deep evaluation.
    [[gnu::noinline]] Value Unbound(const Node& n) {
        if (!error)
            error = MakeError(text, n.offset, "name '" + n.name + "' is no longer bound");
        return Value(std::string());
    }

    [[gnu::noinline]] Value Call(const Node& n) {
        const std::string a = Eval(*n.args[0]).ToText();
        switch (n.func) {
        case Func::kUpper:
            return Value(Upper(a));
        case Func::kLower:
            return Value(Lower(a));
        case Func::kContains: {
            const std::string b = Eval(*n.args[1]).ToText();
            // Trailing blanks of the sought text are ignored, so 'Rock ' is found in 'Hard Rock';
            // a blank one is found in every text. Case matters unless both sides go through UPPER
            // or LOWER. BEGINSWITH follows the same rules.
            return Value(a.find(RTrim(b)) != std::string::npos ? 1 : 0);
        }
        case Func::kBeginsWith: {
            const std::string b = Eval(*n.args[1]).ToText();
            return Value(std::string_view(a).starts_with(RTrim(b)) ? 1 : 0);
        }
        }
        return Value();
    }
};

} // namespace

// The counterpart of LexText: O'Brien becomes 'O''Brien', which the lexer reads back as the same
// text. Double quotes need no change inside single ones.
std::string QuoteText(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// Two texts are compared as text even when both look like numbers, so '10' and '9' are not
// compared by value. A text and a number are compared by value if the text is numeric, which makes
// '007' equal to 7; otherwise the number is turned into text. Blank text is not numeric.
int CompareValues(const Value& a, const Value& b) {
    if (a.IsText() && b.IsText())
        return ComparePadded(a.Text(), b.Text());
    if (a.IsNumber() && b.IsNumber())
        return CompareNumbers(a, b);
    const Value& t = a.IsText() ? a : b;
    if (IsNumericText(t.Text())) {
        const Value ta = a.IsText() ? NumberOfText(a.Text()) : a;
        const Value tb = b.IsText() ? NumberOfText(b.Text()) : b;
        return CompareNumbers(ta, tb);
    }
    return ComparePadded(a.ToText(), b.ToText());
}

bool IsTrue(const Value& v) {
    // A text is true when it is not blank, so the text '0' is true while the number 0 is false.
    if (v.IsText())
        return !RTrim(v.Text()).empty();
    return v.IsInt() ? v.ToInt() != 0 : v.ToReal() != 0;
}

Value expr_detail::NumberOfText(std::string_view s) {
    const double d = TextToReal(s);
    // Doubles hold whole numbers exactly up to 2^53, about 9.007e15, so below 9e15 the cast loses
    // nothing. The text '12.0' becomes the integer 12 and '2.5' stays a real.
    if (std::trunc(d) == d && std::fabs(d) < 9e15)
        return Value(static_cast<std::int64_t>(d));
    return Value(d);
}

// Evaluates a part of a tree. An error already in the caller's slot is kept, so one slot can serve
// several calls and holds the first failure.
Value expr_detail::EvaluateNode(const Node& node, const Bindings& names, const std::string& text,
                                std::optional<ExprError>& error) {
    Evaluator ev{names, error, text};
    return ev.Eval(node);
}

EvalResult Expression::Evaluate(const Bindings& names) const {
    EvalResult result;
    // Without a tree the answer is 1, so a blank filter lets every record through.
    if (!root_) {
        result.value = Value(1);
        return result;
    }
    Evaluator ev{names, result.error, text_};
    result.value = ev.Eval(*root_);
    return result;
}

bool Expression::Test(const Bindings& names, std::optional<ExprError>* error) const {
    EvalResult r = Evaluate(names);
    if (error)
        *error = r.error;
    // A failed evaluation counts as false whatever its value: with x unbound, NOT x evaluates to 1
    // but does not pass. The caller's slot is overwritten each time, which also clears an earlier
    // error.
    return r.ok() && IsTrue(r.value);
}

// Gives one value per term, in term order. The direction is not applied here but in
// CompareOrderKeys, and evaluation errors are not passed on.
std::vector<Value> OrderKey(const std::vector<OrderTerm>& terms, const Bindings& names) {
    std::vector<Value> key;
    key.reserve(terms.size());
    for (const auto& t : terms)
        key.push_back(t.expr.Evaluate(names).value);
    return key;
}

int CompareOrderKeys(const std::vector<OrderTerm>& terms, const std::vector<Value>& a,
                     const std::vector<Value>& b) {
    // Just the positions present in both keys and in the terms are compared; keys that agree on
    // those count as equal.
    const std::size_t n = std::min({terms.size(), a.size(), b.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const int c = CompareValues(a[i], b[i]);
        // The first term that differs decides. With a descending first term, the keys {5, 1} and
        // {7, 0} compare as -1, which is turned into 1, so the key with 7 sorts first.
        if (c != 0)
            return terms[i].descending ? -c : c;
    }
    return 0;
}

} // namespace rt
