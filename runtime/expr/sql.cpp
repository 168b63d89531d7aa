// Translation of parsed filter and order texts into SQLite SQL.
#include "runtime/expr/sql.h"

#include "runtime/base/text.h"
#include "runtime/expr/node.h"

#include <algorithm>
#include <map>

namespace rt {

using expr_detail::Cmp;
using expr_detail::Func;
using expr_detail::Node;
using expr_detail::Op;

namespace {

// SQLite's parser keeps a fixed stack (100 entries in common builds); each parenthesis
// of ours holds at most four of them. Deeper filters are evaluated in C++.
constexpr int kMaxSqlNesting = 16;
constexpr const char* kTooDeep = "nested too deeply for SQL";

// How deeply the parentheses of `sql` nest; quoted names and texts do not count.
int Nesting(std::string_view sql) {
    int depth = 0, deepest = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ')') {
            --depth;
        }
    }
    return deepest;
}

// One translated subtree: its SQL, the parameters of its `?` in order, and
// what it yields.
struct Piece {
    std::string sql;
    std::vector<Value> params;
    Kind kind = Kind::kNumber;
    bool trimmed = false;   // a text that cannot end in blanks
    bool condition = false; // already a truth value (comparison, AND, ...)
    bool calls = false;     // calls a case mapping or a text search for each row
    std::optional<Value> constant;
};

Piece Param(Value v) {
    Piece p;
    p.sql = "?";
    p.kind = v.IsText() ? Kind::kText : Kind::kNumber;
    p.constant = v;
    p.params.push_back(std::move(v));
    return p;
}

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A column reference the data layer may hand us: identifiers, bare or in
// double quotes without quotes inside, joined by single dots.
bool IsPlainColumn(std::string_view s) {
    std::size_t i = 0;
    for (;;) {
        if (i >= s.size())
            return false;
        if (s[i] == '"') {
            const std::size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos || close == i + 1)
                return false;
            i = close + 1;
        } else {
            if (!IsIdentStart(s[i]))
                return false;
            while (i < s.size() && (IsIdentStart(s[i]) || (s[i] >= '0' && s[i] <= '9')))
                ++i;
        }
        if (i == s.size())
            return true;
        if (s[i] != '.')
            return false;
        ++i;
    }
}

const char* CmpSql(Cmp c) {
    switch (c) {
    case Cmp::kEq:
        return "=";
    case Cmp::kNe:
        return "<>";
    case Cmp::kLt:
        return "<";
    case Cmp::kGt:
        return ">";
    case Cmp::kLe:
        return "<=";
    case Cmp::kGe:
        return ">=";
    }
    return "=";
}

struct Translator {
    const ColumnResolver& columns;
    const Bindings& names;
    const std::string& text;
    std::string failure;
    std::map<std::string, std::optional<SqlColumn>> cache;
    int depth = 0; // of the subtree being translated

    bool Fail(std::string why) {
        if (failure.empty())
            failure = std::move(why);
        return false;
    }

    const std::optional<SqlColumn>& ColumnOf(const Node& n) {
        auto it = cache.find(n.key);
        if (it != cache.end())
            return it->second;
        std::optional<SqlColumn> col;
        if (const BoundName* b = names.FindFolded(n.key))
            col = columns(*b);
        return cache.emplace(n.key, std::move(col)).first->second;
    }

    bool NamesColumn(const Node& n) {
        if (n.op == Op::kName && ColumnOf(n))
            return true;
        for (const auto& a : n.args)
            if (NamesColumn(*a))
                return true;
        return false;
    }

    // A text operand without trailing blanks (constants are trimmed here).
    static Piece Trimmed(Piece p) {
        if (p.trimmed)
            return p;
        if (p.constant) {
            Piece q = Param(Value(std::string(RTrim(p.constant->ToText()))));
            q.trimmed = true;
            return q;
        }
        p.sql = "rtrim(" + p.sql + ")";
        p.trimmed = true;
        return p;
    }

    // A text operand: constant numbers become their text, number columns
    // cannot (SQLite prints reals its own way).
    std::optional<Piece> AsText(Piece p, const char* where) {
        if (p.kind == Kind::kText)
            return p;
        if (p.constant)
            return Param(Value(p.constant->ToText()));
        Fail(std::string("a number column as text in ") + where);
        return std::nullopt;
    }

    static Piece Join(std::string sql, std::vector<const Piece*> parts) {
        Piece r;
        r.sql = std::move(sql);
        for (const Piece* p : parts) {
            r.params.insert(r.params.end(), p->params.begin(), p->params.end());
            r.calls = r.calls || p->calls;
        }
        return r;
    }

    static Piece AsCondition(const Piece& p) {
        if (p.condition)
            return p;
        Piece r;
        if (p.kind == Kind::kText) {
            Piece t = Trimmed(p);
            r = Join(t.sql + " <> ''", {&t});
        } else {
            r = Join("(" + p.sql + ") <> 0", {&p});
        }
        r.condition = true;
        return r;
    }

    std::optional<Piece> Translate(const Node& n) {
        if (!NamesColumn(n)) {
            std::optional<ExprError> error;
            Value v = expr_detail::EvaluateNode(n, names, text, error);
            if (error) {
                Fail(error->Message());
                return std::nullopt;
            }
            Piece p = Param(std::move(v));
            return p;
        }
        // Every level below adds a parenthesis to the SQL.
        struct Level {
            int& depth;
            explicit Level(int& d) : depth(++d) {}
            ~Level() { --depth; }
        } level(depth);
        if (depth > kMaxSqlNesting) {
            Fail(kTooDeep);
            return std::nullopt;
        }
        switch (n.op) {
        case Op::kLiteral:
            break; // constants are handled above
        case Op::kName:
            return Column(n);
        case Op::kNot: {
            auto a = Translate(*n.args[0]);
            if (!a)
                return std::nullopt;
            Piece c = AsCondition(*a);
            Piece r = Join("NOT (" + c.sql + ")", {&c});
            r.condition = true;
            return r;
        }
        case Op::kAnd:
        case Op::kOr: {
            std::vector<Piece> terms;
            terms.reserve(n.args.size());
            for (const auto& a : n.args) {
                auto t = Translate(*a);
                if (!t)
                    return std::nullopt;
                terms.push_back(AsCondition(*t));
            }
            // SQLite tests the terms in the order written: plain comparisons first spare
            // most rows the calls of the others.
            std::stable_partition(terms.begin(), terms.end(),
                                  [](const Piece& t) { return !t.calls; });
            return Balanced(terms, 0, terms.size(), n.op == Op::kAnd ? ") AND (" : ") OR (");
        }
        case Op::kCompare:
            return Compare(n);
        case Op::kNegate: {
            auto a = Translate(*n.args[0]);
            if (!a)
                return std::nullopt;
            if (a->kind != Kind::kNumber) {
                Fail("negation of a text column");
                return std::nullopt;
            }
            Piece r = Join("(-(" + a->sql + "))", {&*a});
            r.kind = Kind::kNumber;
            return r;
        }
        case Op::kCall:
            return Call(n);
        }
        Fail("unexpected expression");
        return std::nullopt;
    }

    // The terms [from, to) of a chain, halved at each level: SQLite nests "a OR b OR c"
    // one level per term and refuses a tree deeper than 1,000, while halves nest only
    // as deep as the logarithm of the count.
    static Piece Balanced(const std::vector<Piece>& terms, std::size_t from, std::size_t to,
                          const char* word) {
        if (to - from == 1)
            return terms[from];
        const std::size_t mid = from + (to - from) / 2;
        const Piece a = Balanced(terms, from, mid, word), b = Balanced(terms, mid, to, word);
        Piece r = Join("(" + a.sql + word + b.sql + ")", {&a, &b});
        r.condition = true;
        return r;
    }

    std::optional<Piece> Column(const Node& n) {
        const BoundName* b = names.FindFolded(n.key);
        const SqlColumn& col = *ColumnOf(n);
        if (!IsPlainColumn(col.sql)) {
            Fail("the column given for '" + n.name + "' is not a plain column name");
            return std::nullopt;
        }
        Piece p;
        p.kind = b->kind.kind;
        p.sql = col.sql;
        if (col.nullable)
            p.sql = "ifnull(" + col.sql + (p.kind == Kind::kText ? ", '')" : ", 0)");
        p.trimmed = p.kind == Kind::kText && col.storedTrimmed;
        return p;
    }

    std::optional<Piece> Compare(const Node& n) {
        auto l = Translate(*n.args[0]);
        auto r = l ? Translate(*n.args[1]) : std::nullopt;
        if (!r)
            return std::nullopt;
        if (l->kind != r->kind) {
            // Only a constant text can be known to be numeric for every row.
            Piece& text = l->kind == Kind::kText ? *l : *r;
            if (!text.constant || !IsNumericText(text.constant->Text())) {
                Fail("a comparison of text with a number that depends on each row");
                return std::nullopt;
            }
            text = Param(expr_detail::NumberOfText(text.constant->Text()));
        }
        Piece c;
        if (l->kind == Kind::kText) {
            Piece tl = Trimmed(*l), tr = Trimmed(*r);
            c = Join(tl.sql + " " + CmpSql(n.cmp) + " " + tr.sql + " COLLATE BINARY", {&tl, &tr});
        } else {
            c = Join(l->sql + " " + CmpSql(n.cmp) + " " + r->sql, {&*l, &*r});
        }
        c.sql = "(" + c.sql + ")";
        c.condition = true;
        return c;
    }

    std::optional<Piece> Call(const Node& n) {
        const char* fname = n.func == Func::kUpper      ? "UPPER"
                            : n.func == Func::kLower    ? "LOWER"
                            : n.func == Func::kContains ? "CONTAINS"
                                                        : "BEGINSWITH";
        auto a0 = Translate(*n.args[0]);
        auto a = a0 ? AsText(std::move(*a0), fname) : std::nullopt;
        if (!a)
            return std::nullopt;
        if (n.func == Func::kUpper || n.func == Func::kLower) {
            Piece r = Join(std::string(n.func == Func::kUpper ? kSqlUpper : kSqlLower) + "(" +
                               a->sql + ")",
                           {&*a});
            r.kind = Kind::kText;
            r.trimmed = a->trimmed; // case mapping never adds a trailing blank
            r.calls = true;
            return r;
        }
        auto b0 = Translate(*n.args[1]);
        auto b = b0 ? AsText(std::move(*b0), fname) : std::nullopt;
        if (!b)
            return std::nullopt;
        Piece tb = Trimmed(*b);
        Piece r = Join("(instr(" + a->sql + ", " + tb.sql +
                           (n.func == Func::kContains ? ") > 0)" : ") = 1)"),
                       {&*a, &tb});
        r.condition = true;
        r.calls = true;
        return r;
    }
};

SqlFragment Refused(std::string why) {
    SqlFragment f;
    f.reason = "cannot translate: " + std::move(why);
    return f;
}

} // namespace

SqlFragment ToSql(const Expression& filter, const ColumnResolver& columns, const Bindings& names) {
    SqlFragment f;
    if (filter.empty()) {
        f.ok = true;
        f.sql = "1";
        return f;
    }
    Translator t{columns, names, filter.text(), {}, {}};
    auto p = t.Translate(*filter.root());
    if (!p)
        return Refused(t.failure);
    Piece c = Translator::AsCondition(*p);
    if (Nesting(c.sql) > kMaxSqlNesting)
        return Refused(kTooDeep);
    f.ok = true;
    f.sql = std::move(c.sql);
    f.params = std::move(c.params);
    return f;
}

SqlFragment OrderToSql(const std::vector<OrderTerm>& terms, const ColumnResolver& columns,
                       const Bindings& names) {
    SqlFragment f;
    for (const auto& term : terms) {
        if (term.expr.empty())
            continue;
        Translator t{columns, names, term.expr.text(), {}, {}};
        if (!t.NamesColumn(*term.expr.root()))
            continue;
        auto p = t.Translate(*term.expr.root());
        if (!p)
            return Refused(t.failure);
        Piece q = p->kind == Kind::kText ? Translator::Trimmed(*p) : *p;
        if (Nesting(q.sql) > kMaxSqlNesting)
            return Refused(kTooDeep);
        if (!f.sql.empty())
            f.sql += ", ";
        f.sql += q.sql;
        if (q.kind == Kind::kText)
            f.sql += " COLLATE BINARY";
        f.sql += term.descending ? " DESC" : " ASC";
        f.params.insert(f.params.end(), q.params.begin(), q.params.end());
    }
    f.ok = true;
    return f;
}

} // namespace rt
