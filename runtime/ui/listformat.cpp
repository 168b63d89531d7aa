// List format texts: parsing and composing the column syntax.
#include "runtime/ui/listformat.h"

#include "runtime/base/datetime.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <charconv>

namespace rt {

namespace {

// Reads list format texts into a ListFormat and writes them back. Parser moves one cursor through
// the text and fills the columns, with each group holding a range of column positions;
// ComposeColumns does the reverse for both Compose and ComposeArranged. Each column or group
// remembers the order its parts were written in, so composing keeps that order.
// SubstituteDatePictures works on the raw text without parsing it, and WidestShownValue builds a
// sample text for one picture.
constexpr std::string_view kModifierChars = "*IF_M|";
// Where each part goes when a column is composed from scratch.
constexpr std::string_view kCanonicalOrder = "*IF_M|~@#";

// The 0 for other characters doubles as the answer "not a modifier", which Parts and Present rely
// on.
unsigned FlagOf(char c) {
    switch (c) {
    case '*':
        return kListColours;
    case 'I':
        return kListIcon;
    case 'F':
        return kListFixed;
    case '_':
        return kListUnderline;
    case 'M':
        return kListResizable;
    case '|':
        return kListRightBorder;
    default:
        return 0;
    }
}

bool IsJust(char c) {
    return c == 'L' || c == 'R' || c == 'C' || c == 'D';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A method that fails returns false and its callers pass that up at once, so the first error
// reported is the one that stands. The text is held as a view and must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, ListFormatError* error) : s_(text), error_(error) {}

    // For example, "10L~Name~[20R30C](50)" gives three columns and one group with first 1, count 2
    // and width 50.
    std::optional<ListFormat> Run() {
        ListFormat f;
        if (s_.empty()) {
            Fail("the format is empty");
            return std::nullopt;
        }
        while (i_ < s_.size()) {
            if (s_[i_] == '[') {
                if (!Group(f))
                    return std::nullopt;
            } else if (!Column(f)) {
                return std::nullopt;
            }
        }
        return f;
    }

private:
    // Returns false in every case so that a caller can fail and return in one statement; the error
    // pointer may be null.
    bool Fail(std::string_view message) {
        if (error_) {
            error_->position = i_;
            error_->message.assign(message);
        }
        return false;
    }

    bool Number(int& out) {
        const std::size_t start = i_;
        while (i_ < s_.size() && IsDigit(s_[i_]))
            ++i_;
        // Six digits at most, so 999999 is the highest number and the conversion cannot overflow
        // an int. The cursor goes back to the start, which makes the caller's error point at the
        // number.
        if (i_ == start || i_ - start > 6) {
            i_ = start;
            return false;
        }
        std::from_chars(s_.data() + start, s_.data() + i_, out);
        return true;
    }

    // "(n)"; absent when the next character is not "(".
    bool Offset(std::optional<int>& out) {
        // An absent offset counts as success and leaves the value unset, which differs from a
        // written "(0)".
        if (i_ >= s_.size() || s_[i_] != '(')
            return true;
        ++i_;
        int n = 0;
        if (!Number(n))
            return Fail("a number is expected after \"(\"");
        if (i_ >= s_.size() || s_[i_] != ')')
            return Fail("\")\" is expected");
        ++i_;
        out = n;
        return true;
    }

    // Text up to the closing `delim`; i_ stands on the opening one.
    bool Delimited(char delim, std::string& out, const char* what) {
        // There is no escape for the delimiter: the next one ends the text. "~~" is an empty
        // header, which is not the same as having none.
        const std::size_t close = s_.find(delim, i_ + 1);
        if (close == std::string_view::npos)
            return Fail(std::string(what) + " is not closed");
        out.assign(s_.substr(i_ + 1, close - i_ - 1));
        i_ = close + 1;
        return true;
    }

    bool Note(ListDecor& d, char part) {
        // The order string serves both to catch repeats and to remember how the text was written.
        // Callers note a part before moving past it, so the error points at the repeated one.
        if (d.order.find(part) != std::string::npos)
            return Fail("a modifier, header, picture or field number is written twice");
        d.order.push_back(part);
        return true;
    }

    // Modifiers and header, and for a column also picture and field number,
    // in any order, up to the start of the next column or the end of a group.
    bool Parts(ListDecor& d, ListColumn* column) {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            // The character is left for the caller to judge. A "]" outside a group thus goes back
            // to Run, where Column refuses it for want of a width.
            if (IsDigit(c) || c == '[' || c == ']')
                return true;
            if (const unsigned flag = FlagOf(c)) {
                if (!Note(d, c))
                    return false;
                d.flags |= flag;
                ++i_;
            } else if (c == '~') {
                std::string text;
                if (!Note(d, '~') || !Delimited('~', text, "a header"))
                    return false;
                d.header = std::move(text);
                // A letter right after the closing "~" belongs to the header: "~Name~C(2)" centres
                // it with an offset of 2. Without the letter no offset is read, and a "(" there is
                // an error.
                if (i_ < s_.size() && IsJust(s_[i_])) {
                    d.headerJust = s_[i_++];
                    if (!Offset(d.headerOffset))
                        return false;
                }
            } else if (c == '@' && column) {
                std::string text;
                if (!Note(d, '@') || !Delimited('@', text, "a picture"))
                    return false;
                column->picture = std::move(text);
            } else if (c == '#' && column) {
                if (!Note(d, '#'))
                    return false;
                ++i_;
                int n = 0;
                if (!Number(n))
                    return Fail("a field number is expected after \"#\"");
                if (n < 1)
                    return Fail("field numbers start at 1");
                if (i_ >= s_.size() || s_[i_] != '#')
                    return Fail("\"#\" is expected after the field number");
                ++i_;
                column->field = n;
            } else {
                // A group passes no column, so "@" and "#" after its "]" end up here as well.
                return Fail("a character that is not part of a column");
            }
        }
        return true;
    }

    bool Column(ListFormat& f) {
        ListColumn c;
        if (!Number(c.width))
            return Fail("a column width is expected");
        if (i_ >= s_.size() || !IsJust(s_[i_]))
            return Fail("a justification L, R, C or D is expected");
        c.just = s_[i_++];
        // The column is passed twice: as the decoration it shares with groups, and as the column
        // that may take a picture and a field number.
        if (!Offset(c.offset) || !Parts(c, &c))
            return false;
        f.columns.push_back(std::move(c));
        return true;
    }

    bool Group(ListFormat& f) {
        ListGroup g;
        // A group knows its members only by position, so first is read before they are added and
        // count after. Whoever reorders the columns must rewrite both, as ComposeArranged does.
        g.first = f.columns.size();
        ++i_; // '['
        while (i_ < s_.size() && s_[i_] != ']') {
            if (s_[i_] == '[')
                return Fail("groups cannot be nested");
            if (!Column(f))
                return false;
        }
        if (i_ >= s_.size())
            return Fail("\"]\" is expected");
        g.count = f.columns.size() - g.first;
        if (g.count == 0)
            return Fail("a group needs a column");
        ++i_; // ']'
        // The syntax is that of an offset, but after "]" the number is the group's width.
        if (!Offset(g.width) || !Parts(g, nullptr))
            return false;
        f.groups.push_back(std::move(g));
        return true;
    }

    std::string_view s_;
    ListFormatError* error_;
    std::size_t i_ = 0;
};

bool Present(const ListDecor& d, const ListColumn* c, char part) {
    if (const unsigned flag = FlagOf(part))
        return d.Has(flag);
    switch (part) {
    case '~':
        return d.header.has_value();
    case '@':
        return c && c->picture.has_value();
    case '#':
        return c && c->field.has_value();
    default:
        return false;
    }
}

// The written order of the parts present now; a part not in it goes before
// the first part that a composed column puts after it.
std::string PartOrder(const ListDecor& d, const ListColumn* c) {
    std::string out;
    // The remembered order may name parts that have been cleared since parsing; those are dropped
    // here.
    for (char p : d.order)
        if (Present(d, c, p) && out.find(p) == std::string::npos)
            out.push_back(p);
    for (char p : kCanonicalOrder) {
        if (!Present(d, c, p) || out.find(p) != std::string::npos)
            continue;
        const std::size_t rank = kCanonicalOrder.find(p);
        // With "~F" written and an icon flag added later, "I" goes before "~", the first part
        // ranked after it, giving "I~F".
        auto at = std::find_if(out.begin(), out.end(),
                               [&](char q) { return kCanonicalOrder.find(q) > rank; });
        out.insert(at, p);
    }
    return out;
}

// A header or picture typed in by a user must not end its part early: the
// delimiter is left out, so the text always reads back as a format.
void AppendWithout(std::string& out, std::string_view text, char delimiter) {
    // A header "A~B" is written as "AB".
    for (char ch : text)
        if (ch != delimiter)
            out += ch;
}

void AppendOffset(std::string& out, const std::optional<int>& n) {
    if (n)
        out += "(" + std::to_string(*n) + ")";
}

void AppendParts(std::string& out, const ListDecor& d, const ListColumn* c) {
    for (char p : PartOrder(d, c)) {
        switch (p) {
        case '~':
            out += '~';
            AppendWithout(out, *d.header, '~');
            out += '~';
            // The offset is written only behind a justification, the one place where Parts reads
            // it back.
            if (d.headerJust) {
                out += d.headerJust;
                AppendOffset(out, d.headerOffset);
            }
            break;
        case '@':
            out += '@';
            AppendWithout(out, *c->picture, '@');
            out += '@';
            break;
        case '#':
            out += '#' + std::to_string(*c->field) + '#';
            break;
        // What remains are the modifier flags, whose characters stand for themselves.
        default:
            out += p;
            break;
        }
    }
}

void AppendColumn(std::string& out, const ListColumn& c) {
    out += std::to_string(c.width);
    out += c.just;
    AppendOffset(out, c.offset);
    AppendParts(out, c, &c);
}

std::string ComposeColumns(const std::vector<ListColumn>& columns,
                           const std::vector<ListGroup>& groups) {
    std::string out;
    std::size_t g = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The group index only moves forward, so groups must be sorted by first and must not
        // overlap. A group with first 1 and count 2 opens before column 1 and closes after column
        // 2; one with count 0 is skipped.
        while (g < groups.size() && groups[g].first + groups[g].count <= i)
            ++g;
        const bool inGroup = g < groups.size() && groups[g].first <= i;
        if (inGroup && groups[g].first == i)
            out += '[';
        AppendColumn(out, columns[i]);
        if (inGroup && groups[g].first + groups[g].count == i + 1) {
            out += ']';
            AppendOffset(out, groups[g].width);
            AppendParts(out, groups[g], nullptr);
        }
    }
    return out;
}

} // namespace

std::optional<ListFormat> ListFormat::Parse(std::string_view text, ListFormatError* error) {
    // Trailing blanks go first, as Parts would refuse them as characters that belong to no column.
    return Parser(RTrim(text), error).Run();
}

std::string ListFormat::Compose() const {
    return ComposeColumns(columns, groups);
}

std::vector<int> ListFormat::FieldNumbers() const {
    std::vector<int> out;
    out.reserve(columns.size());
    int next = 1;
    for (const ListColumn& c : columns) {
        // A column without its own number carries on from the one before. Three columns of one
        // field each, with only the second numbered, as 5, get 1, 5 and 6.
        const int n = c.field.value_or(next);
        out.push_back(n);
        next = n + c.FieldCount();
    }
    return out;
}

// The result points into groups, so it holds only while that vector is unchanged. ListHeader
// compares these pointers to tell whether two columns share a group.
const ListGroup* ListFormat::GroupOf(std::size_t column) const {
    for (const ListGroup& g : groups)
        if (column >= g.first && column < g.first + g.count)
            return &g;
    return nullptr;
}

// Placements are taken as running from left to right, and a column without one is left out of the
// result.
std::string ComposeArranged(const ListFormat& format, std::span<const ColumnPlacement> placements) {
    const std::vector<int> fields = format.FieldNumbers();
    const std::size_t n = format.columns.size();

    // Widths first, then the order: a group moves as one, to where its
    // leftmost member was dropped, keeping its members' new order.
    std::vector<int> width(n, -1);
    std::vector<std::size_t> visual;
    for (const ColumnPlacement& p : placements) {
        // A width of -1 marks a column not placed yet, so the first placement of a column wins and
        // positions past the last column are ignored.
        if (p.column >= n || width[p.column] >= 0)
            continue;
        width[p.column] = p.width;
        visual.push_back(p.column);
    }
    std::vector<std::size_t> order;
    std::vector<ListGroup> groups;
    std::vector<bool> placed(n, false);
    // With columns 1 and 2 grouped and a visual order of 2, 0, 1, 3, the result is 2, 1, 0, 3, and
    // the group now has first 0 and count 2.
    for (std::size_t col : visual) {
        if (placed[col])
            continue;
        const ListGroup* g = format.GroupOf(col);
        if (!g) {
            order.push_back(col);
            placed[col] = true;
            continue;
        }
        ListGroup moved = *g;
        // The copy keeps the group's width and parts but gets its new range. As order only grows,
        // groups come out sorted, which ComposeColumns needs.
        moved.first = order.size();
        for (std::size_t member : visual) {
            if (member >= g->first && member < g->first + g->count && !placed[member]) {
                order.push_back(member);
                placed[member] = true;
            }
        }
        moved.count = order.size() - moved.first;
        groups.push_back(std::move(moved));
    }

    std::vector<ListColumn> columns;
    columns.reserve(order.size());
    int next = 1;
    for (std::size_t col : order) {
        ListColumn c = format.columns[col];
        c.width = width[col];
        // A number is written only where counting on would reach a different field. If the first
        // of three one-field columns is left out, the second gets "#2#" and the third needs
        // nothing, since the count goes on to 3.
        if (!c.field && next != fields[col])
            c.field = fields[col];
        next = c.field.value_or(next) + c.FieldCount();
        columns.push_back(std::move(c));
    }
    return ComposeColumns(columns, groups);
}

std::string SubstituteDatePictures(std::string_view format, std::string_view dateFormat) {
    const std::string_view replacement = RTrim(dateFormat);
    std::string out(format);
    std::size_t from = 0;
    while (from < out.size()) {
        std::size_t at = from;
        while (at + 1 < out.size() &&
               !(out[at] == '@' && (out[at + 1] == 'D' || out[at + 1] == 'd')))
            ++at;
        if (at + 1 >= out.size())
            break;
        const std::size_t close = out.find('@', at + 2);
        // A picture that is never closed ends the work, and the rest of the text stays as it is.
        if (close == std::string::npos)
            break;
        // Only the text between the "@" signs changes: with "d17" as the date format, "40R@D6@"
        // becomes "40R@d17@". The search resumes at 8, past the closing "@", so the inserted text
        // is not matched again.
        out.replace(at + 1, close - at - 1, replacement);
        from = at + 1 + replacement.size() + 1;
    }
    return out;
}

// Gives an empty text for a picture that does not parse and for text pictures, which have no
// widest value to work out.
std::string WidestShownValue(std::string_view picture) {
    const std::optional<Picture> p = ParsePicture(picture);
    if (!p || p->kind == PictureKind::Text)
        return {};
    Value widest;
    switch (p->kind) {
    case PictureKind::Number: {
        // The largest whole number the picture's width holds.
        std::int64_t n = 9;
        // Nines are added while the formatted number still fits the width. The loop ends at 18
        // nines at the latest, which a 64-bit integer holds.
        for (int digits = 1; digits < 18; ++digits) {
            const std::int64_t next = n * 10 + 9;
            if (static_cast<int>(Format(Value(next), *p).size()) > p->width)
                break;
            n = next;
        }
        widest = Value(n);
        break;
    }
    case PictureKind::Date:
        // The longest month name, two-digit day and month.
        widest = Value(static_cast<std::int64_t>(DateFromYmd(2000, 9, 28)));
        break;
    case PictureKind::Time:
        // Two-digit hours either way of noon.
        widest = Value(static_cast<std::int64_t>(TimeFromHms(23, 59, 59)));
        break;
    default: {
        // Every digit position of the pattern filled.
        std::int64_t n = 0;
        // The limit stops the number at 18 nines however long the pattern is, so it cannot
        // overflow.
        for (char c : p->pattern)
            if ((c == '<' || c == '#') && n < 100000000000000000)
                n = n * 10 + 9;
        widest = Value(n);
        break;
    }
    }
    // Cells show their text without the blanks a picture pads with.
    std::string text(Trim(Format(widest, *p)));
    // Only the shape of the text matters from here on: a time shown as 23:59 is returned as 00:00.
    for (char& c : text)
        if (c >= '1' && c <= '9')
            c = '0';
    return text;
}

} // namespace rt
