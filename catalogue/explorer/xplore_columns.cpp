// The columns of an explorer view's list.
#include "catalogue/explorer/xplore_columns.h"

#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/listformat.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tdp {

// Holds a list's columns in three queues, the whole table, the shown ones in order and the
// designed layout, and turns the shown ones into a list format text and back. Load has to come
// first, since Parse and Add copy their columns from the full queue. The edits end in Renumber,
// which keeps a shown column's seq equal to its 1-based place. Between sessions the layout lives
// in the position file: SaveXploreSettings writes the composed format beside the designed one, and
// RestoreXploreSettings parses it again only when the designed one still matches.
void XploreColumns::Load(std::span<const XploreColumnDef> table) {
    all_.clear();
    shown_.clear();
    int row = 0;
    for (const XploreColumnDef& d : table) {
        ++row;
        XploreColumn c;
        c.field = d.field;
        c.description = d.description;
        c.width = d.defaultWidth;
        c.header = d.header;
        c.picture = d.picture;
        c.pageField = d.pageField;
        c.display = d.shown;
        c.designed = d.shown;
        c.checked = d.shown;
        c.seq = row;
        c.col = d.shown ? row : 0;
        if (d.shown)
            shown_.push_back(c);
        all_.push_back(c);
    }
    Renumber();
    designed_ = shown_;
}

// Places follow the vector order, so hiding place 2 of 4 turns places 3 and 4 into 2 and 3. In
// all_ just the check mark is brought up to date; seq there stays the table row.
void XploreColumns::Renumber() {
    int place = 0;
    for (XploreColumn& c : shown_) {
        c.seq = c.col = ++place;
        c.display = true;
    }
    for (XploreColumn& a : all_)
        a.checked = PlaceOf(a.pageField) > 0;
}

// The pointer goes into shown_, so it must not be kept over Add, Hide, Parse or a restore; after a
// move it stands for whichever column took that slot.
XploreColumn* XploreColumns::AtPlace(int place) {
    if (place < 1 || place > static_cast<int>(shown_.size()))
        return nullptr;
    return &shown_[static_cast<std::size_t>(place - 1)];
}

const XploreColumn* XploreColumns::AtPlace(int place) const {
    return const_cast<XploreColumns*>(this)->AtPlace(place);
}

int XploreColumns::PlaceOf(int pageField) const {
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i].pageField == pageField)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string XploreColumns::OrderExpression(int place) const {
    const XploreColumn* c = AtPlace(place);
    if (!c || !c->viewField)
        return {};
    const std::string field(rt::RTrim(c->field));
    const bool text = c->picture.size() > 1 && (c->picture[1] == 's' || c->picture[1] == 'S');
    std::string expr = text ? "UPPER(" + field + ")" : field;
    return c->descending ? "-" + expr : expr;
}

// The sign is written for ascending order too, as KeyWalkOrder in the browse reads it from the
// first character.
std::string XploreColumns::ViewOrder(int place) const {
    const XploreColumn* c = AtPlace(place);
    if (!c || !c->viewField)
        return {};
    // A view orders text without letter case already, which is what UPPER() asks for.
    return (c->descending ? "-" : "+") + std::string(rt::RTrim(c->field));
}

// A column 80 wide, left-justified with offset 2, resizable and bordered, headed Album with
// picture @s50 and page field 1, comes out as 80L(2)M|~Album~L@s50@#1#; with marker > its header
// part is ~>Album~. The closing #1# lets Parse know the column again after the order has changed.
std::string XploreColumns::Compose(int markerPlace, char marker) {
    Renumber();
    std::string out;
    for (const XploreColumn& c : shown_) {
        out += std::to_string(std::max(0, c.width));
        out += c.just;
        if (c.dataOffset != 0)
            out += "(" + std::to_string(c.dataOffset) + ")";
        if (c.fixed)
            out += 'F';
        if (c.underline)
            out += '_';
        if (c.resizable)
            out += 'M';
        if (c.border)
            out += '|';
        std::string header(rt::RTrim(c.header));
        if (c.seq == markerPlace)
            header = std::string(1, marker) + header;
        out += "~" + header + "~";
        out += c.headerJust;
        if (c.headerOffset != 0)
            out += "(" + std::to_string(c.headerOffset) + ")";
        out += (rt::Trim(c.picture).empty() ? std::string("@S20") : c.picture) + "@";
        out += "#" + std::to_string(c.pageField) + "#";
    }
    return out;
}

// Works on a local list and replaces shown_ only once a column has been accepted, so a refused
// text leaves the layout as it was.
bool XploreColumns::Parse(std::string_view text) {
    const auto format = rt::ListFormat::Parse(rt::RTrim(text));
    if (!format)
        return false;
    const std::vector<int> fields = format->FieldNumbers();
    std::vector<XploreColumn> shown;
    for (std::size_t i = 0; i < format->columns.size(); ++i) {
        const rt::ListColumn& lc = format->columns[i];
        auto known = std::find_if(all_.begin(), all_.end(),
                                  [&](const XploreColumn& a) { return a.pageField == fields[i]; });
        // A field no column of ours shows, or one shown already: a hand-made or foreign
        // format; the column is left out rather than showing something else.
        if (known == all_.end() ||
            std::any_of(shown.begin(), shown.end(),
                        [&](const XploreColumn& s) { return s.pageField == fields[i]; }))
            continue;
        // Starts from the table's record, so the sort direction is lost;
        // XploreBrowse::TakeListFormat notes it before the call and sets it again.
        XploreColumn c = *known;
        c.width = std::clamp(lc.width, 0, 999);
        c.just = lc.just;
        c.dataOffset = lc.offset.value_or(0);
        if (lc.header)
            c.header = *lc.header;
        c.headerJust = lc.headerJust ? lc.headerJust : lc.just;
        c.headerOffset = lc.headerOffset.value_or(0);
        if (lc.picture)
            c.picture = "@" + *lc.picture;
        c.fixed = lc.Has(rt::kListFixed);
        c.underline = lc.Has(rt::kListUnderline);
        c.resizable = lc.Has(rt::kListResizable);
        c.border = lc.Has(rt::kListRightBorder);
        shown.push_back(std::move(c));
    }
    if (shown.empty())
        return false;
    shown_ = std::move(shown);
    Renumber();
    return true;
}

bool XploreColumns::MoveLater(int place) {
    if (place < 1 || place >= static_cast<int>(shown_.size()))
        return false;
    // Place 2 is index 1, so it trades with index 2, the column at place 3.
    std::swap(shown_[static_cast<std::size_t>(place - 1)], shown_[static_cast<std::size_t>(place)]);
    Renumber();
    return true;
}

bool XploreColumns::MoveEarlier(int place) {
    if (place <= 1 || place > static_cast<int>(shown_.size()))
        return false;
    return MoveLater(place - 1);
}

// Refuses a column already shown, which keeps a page field from appearing twice and PlaceOf
// unambiguous. Takes the table's width, not the one the column had before it was hidden.
bool XploreColumns::Add(int pageField) {
    if (PlaceOf(pageField) > 0)
        return false;
    auto known = std::find_if(all_.begin(), all_.end(),
                              [&](const XploreColumn& a) { return a.pageField == pageField; });
    if (known == all_.end())
        return false;
    XploreColumn c = *known;
    c.resizable = true;
    c.border = true;
    if (c.width == 0)
        c.width = 10;
    shown_.push_back(std::move(c));
    Renumber();
    return true;
}

bool XploreColumns::Hide(int place) {
    if (!AtPlace(place))
        return false;
    shown_.erase(shown_.begin() + (place - 1));
    Renumber();
    return true;
}

void XploreColumns::RestoreDesigned() {
    shown_ = designed_;
    Renumber();
}

// ---- the position file --------------------------------------------------------------------

namespace {

// A kept number, or nothing when the text is not a whole number in [low, high].
std::optional<long> KeptNumber(std::string_view ini, std::string_view section,
                               const std::string& key, long low, long high) {
    const std::string text(rt::Trim(rt::GetIni(ini, section, key, "")));
    long value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that does not fit: 120 is read whole, while 12px
    // stops at the p and is refused because ptr is not at the end. A number too large for long is
    // refused through ec.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// Leaves target alone when there is no usable value, so the caller's designed value stands. The
// range check comes before the cast, which for the scroll bars turns 0 or 1 into a bool.
template <class T>
void Keep(std::string_view ini, std::string_view section, const std::string& key, T& target,
          long low, long high) {
    if (auto v = KeptNumber(ini, section, key, low, high))
        target = static_cast<T>(*v);
}

} // namespace

void RestoreXploreSettings(std::string_view ini, std::string_view section,
                           std::string_view listName, XploreListSettings& s,
                           XploreColumns& columns) {
    const std::string list(listName);
    // A missing key reads as 0, which equals no real designed format, so a first run keeps the
    // design.
    const std::string kept = rt::GetIni(ini, section, "XploreOrigFormatString-" + list, "0");
    s.previousColumn = 1;
    // The compare is exact. XploreBrowse::Open works DateFormat into the designed text first, so a
    // change of that setting can also set the kept layout aside.
    if (kept == s.designedFormat) {
        const std::string format = rt::GetIni(ini, section, "XploreFormatString-" + list, "0");
        if (format != "0")
            columns.Parse(format); // a text that is no format leaves the designed layout
        Keep(ini, section, "XploreXpos-" + list, s.x, 0, 9999);
        Keep(ini, section, "XploreYpos-" + list, s.y, 0, 9999);
        // The lower limit refuses sizes too small to use: a kept height of 5 leaves the designed
        // one.
        Keep(ini, section, "XploreHeight-" + list, s.height, 10, 9999);
        Keep(ini, section, "XploreWidth-" + list, s.width, 10, 9999);
        Keep(ini, section, "XploreHscroll-" + list, s.hscroll, 0, 1);
        Keep(ini, section, "XploreVscroll-" + list, s.vscroll, 0, 1);
        Keep(ini, section, "XploreLineHeight-" + list, s.lineHeight, 4, 99);
        const std::string font(rt::Trim(rt::GetIni(ini, section, "XploreFont-" + list, "")));
        if (!font.empty() && font != "0" && font.size() <= 20)
            s.font = font;
        Keep(ini, section, "XplorePoint-" + list, s.points, 4, 72);
        Keep(ini, section, "XploreColor-" + list, s.color, 0, 0xFFFFFF);
        Keep(ini, section, "XploreStyle-" + list, s.style, 0, 0xFFFF);
    }
    // Restored in any case, as a layout kept under another design still had an order; a
    // place no shown column has orders by the first.
    Keep(ini, section, "XplorePrevCol-" + list, s.previousColumn, 0, 255);
    // Checked after the layout is in place, since the limit is the number of columns now shown:
    // with 6 shown, a kept 8 becomes 1.
    if (s.previousColumn > static_cast<int>(columns.Shown().size()))
        s.previousColumn = 1;
}

// presentFormat has to come from Compose without a marker, as in XploreBrowse::Close; otherwise
// the > would be kept as part of the header text.
void SaveXploreSettings(std::string_view ini, std::string_view section, std::string_view listName,
                        const XploreListSettings& s, const std::string& presentFormat) {
    const std::string list(listName);
    auto put = [&](const char* prefix, const std::string& value) {
        rt::PutIni(ini, section, prefix + list, value);
    };
    put("XploreOrigFormatString-", s.designedFormat);
    put("XploreFormatString-", presentFormat);
    put("XploreXpos-", std::to_string(s.x));
    put("XploreYpos-", std::to_string(s.y));
    put("XploreHeight-", std::to_string(s.height));
    put("XploreWidth-", std::to_string(s.width));
    put("XploreHscroll-", s.hscroll ? "1" : "0");
    put("XploreVscroll-", s.vscroll ? "1" : "0");
    put("XploreLineHeight-", std::to_string(s.lineHeight));
    put("XploreFont-", s.font);
    put("XplorePoint-", std::to_string(s.points));
    put("XploreColor-", std::to_string(s.color));
    put("XploreStyle-", std::to_string(s.style));
    put("XplorePrevCol-", std::to_string(s.previousColumn));
}

} // namespace tdp
