// A query as the wizard builds it, turned into a filter text over bound names.
#include "runtime/querywiz/query.h"

#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/expr/expr.h"

#include <algorithm>

namespace rt::querywiz {

namespace {

// Turns the wizard's conditions into a filter text, and into one storable line and back.
// BuildFilter looks up each condition's field in the queue, checks operator and value against it
// and appends one bracketed term; the first condition that does not fit ends the work with an
// error and an empty filter. StoreConditions and LoadConditions never look at the queue, so a
// loaded condition may name a field that is not offered, which BuildFilter then reports.
constexpr char kFieldSep = '\x1F';
// Splits the line first; the field separator then splits each condition.
constexpr char kConditionSep = '\x1E';

std::string Numbered(std::size_t i) {
    return "condition " + std::to_string(i + 1) + ": ";
}

// The number a value of a number field stands for, read through the field's picture when
// it is not a plain number (dates, times).
std::optional<std::string> NumberValue(const QueryField& f, std::string_view value) {
    std::string_view v = Trim(value);
    if (IsNumericText(v))
        return std::string(v);
    if (f.picture.empty())
        return std::nullopt;
    auto read = Deformat(v, f.picture);
    // The result goes into the filter without quotes, so a value the picture reads as text is
    // refused here.
    if (!read || read->IsText())
        return std::nullopt;
    return read->ToText();
}

} // namespace

// The control is asked before the kind: a check box or drop list over a number does not get the
// number comparisons. BuildFilter relies on these lists to refuse operators that do not fit.
std::vector<Op> OperatorsFor(const QueryField& field) {
    switch (field.control) {
    case FieldControl::Check:
        return {Op::Checked, Op::NotChecked};
    case FieldControl::DropList:
        return {Op::Equal, Op::NotEqual};
    case FieldControl::Entry:
        break;
    }
    if (field.kind == FieldKind::Number)
        return {Op::Equal, Op::NotEqual, Op::Greater, Op::Less, Op::GreaterEqual, Op::LessEqual};
    return {Op::Equal,     Op::NotEqual,   Op::Greater,  Op::Less,          Op::GreaterEqual,
            Op::LessEqual, Op::BeginsWith, Op::Contains, Op::NotBeginsWith, Op::NotContains};
}

// Each term has its own brackets but groups of terms have none, so (a) OR (b) AND (c) is read as
// a, or both b and c. No conditions at all give an empty filter without an error.
BuiltFilter BuildFilter(const FieldsQueue& queue, const std::vector<Condition>& conditions) {
    BuiltFilter out;
    std::string text;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const Condition& c = conditions[i];
        const QueryField* f = queue.Find(c.field);
        if (!f) {
            out.error = Numbered(i) + "no field " + c.field;
            return out;
        }
        const auto ops = OperatorsFor(*f);
        if (std::find(ops.begin(), ops.end(), c.op) == ops.end()) {
            out.error = Numbered(i) + "the operator does not fit " + f->caption;
            return out;
        }
        std::string term;
        if (c.op == Op::Checked || c.op == Op::NotChecked) {
            // A check box is tested against 0 and the condition's value is not looked at.
            term = f->name + (c.op == Op::Checked ? " <> 0" : " = 0");
        } else {
            std::string left = f->name;
            std::string right;
            if (f->control == FieldControl::DropList) {
                const auto choices = f->Choices();
                // The choice must match exactly, letter case and blanks included, whatever
                // `caseSensitive` says.
                if (std::find(choices.begin(), choices.end(), c.value) == choices.end()) {
                    out.error = Numbered(i) + "not a choice of " + f->caption;
                    return out;
                }
            }
            // A drop list over a number passes both tests: its value must be one of the choices
            // and also read as a number.
            if (f->kind == FieldKind::Number) {
                auto n = NumberValue(*f, c.value);
                if (!n) {
                    out.error = Numbered(i) + "not a number for " + f->caption;
                    return out;
                }
                right = *n;
            } else {
                // Only blanks at the end are dropped; those in front stay part of the value
                // compared.
                right = QuoteText(RTrim(c.value));
                // Both sides are raised to upper case, since raising only one would make
                // lower-case letters on the other side fail to match.
                if (!c.caseSensitive) {
                    left = "UPPER(" + left + ")";
                    right = "UPPER(" + right + ")";
                }
            }
            switch (c.op) {
            case Op::Equal:
                term = left + " = " + right;
                break;
            case Op::NotEqual:
                term = left + " <> " + right;
                break;
            case Op::Greater:
                term = left + " > " + right;
                break;
            case Op::Less:
                term = left + " < " + right;
                break;
            case Op::GreaterEqual:
                term = left + " >= " + right;
                break;
            case Op::LessEqual:
                term = left + " <= " + right;
                break;
            case Op::BeginsWith:
                term = "BEGINSWITH(" + left + ", " + right + ")";
                break;
            case Op::Contains:
                term = "CONTAINS(" + left + ", " + right + ")";
                break;
            case Op::NotBeginsWith:
                term = "NOT BEGINSWITH(" + left + ", " + right + ")";
                break;
            case Op::NotContains:
                term = "NOT CONTAINS(" + left + ", " + right + ")";
                break;
            // Not reached: the operator check above lets through only the cases listed here and
            // the two check box operators, which have their own branch.
            default:
                break;
            }
        }
        if (i > 0)
            text += c.link == Link::Or ? " OR " : " AND ";
        text += "(" + term + ")";
    }
    // Handed over only after the last condition has passed, so an error never comes with half a
    // filter.
    out.filter = std::move(text);
    return out;
}

// A condition has five cells: link, field, operator number, case flag, value. A caseless "begins
// with Ab" on TUN:Artist gives AND, TUN:Artist, 7, 0, Ab. No conditions give an empty text, which
// LoadConditions refuses.
std::string StoreConditions(const std::vector<Condition>& conditions) {
    std::string out;
    for (const auto& c : conditions) {
        if (!out.empty())
            out += kConditionSep;
        out += c.link == Link::Or ? "OR" : "AND";
        out += kFieldSep;
        out += c.field;
        out += kFieldSep;
        // Stored as the enum's number, so renumbering Op would change the meaning of queries
        // already saved.
        out += std::to_string(static_cast<int>(c.op));
        out += kFieldSep;
        out += c.caseSensitive ? "1" : "0";
        out += kFieldSep;
        out += c.value;
    }
    return out;
}

std::optional<std::vector<Condition>> LoadConditions(std::string_view text) {
    std::vector<Condition> out;
    if (text.empty())
        return std::nullopt;
    std::size_t from = 0;
    for (;;) {
        std::size_t end = text.find(kConditionSep, from);
        std::string_view one = text.substr(from, end - from);
        std::vector<std::string_view> cells;
        // Four cells are cut at separators and the fifth takes all that is left, so a field
        // separator inside the value survives. Fewer than four separators refuse the whole text.
        for (std::size_t at = 0, sep; cells.size() < 4; at = sep + 1) {
            sep = one.find(kFieldSep, at);
            if (sep == std::string_view::npos)
                return std::nullopt;
            cells.push_back(one.substr(at, sep - at));
            if (cells.size() == 4)
                cells.push_back(one.substr(sep + 1));
        }
        Condition c;
        if (cells[0] == "AND")
            c.link = Link::And;
        else if (cells[0] == "OR")
            c.link = Link::Or;
        else
            return std::nullopt;
        c.field = std::string(cells[1]);
        if (!IsNumericText(cells[2]))
            return std::nullopt;
        const auto op = TextToInt(cells[2]);
        // Checked before the cast: 1 to 12 are exactly the numbers of Op, so a new operator must
        // widen this range.
        if (op < 1 || op > 12 || (cells[3] != "0" && cells[3] != "1"))
            return std::nullopt;
        c.op = static_cast<Op>(op);
        c.caseSensitive = cells[3] == "1";
        c.value = std::string(cells[4]);
        out.push_back(std::move(c));
        if (end == std::string_view::npos)
            break;
        // After a separator at the very end an empty condition is left, which the cell loop
        // refuses.
        from = end + 1;
    }
    return out;
}

} // namespace rt::querywiz
