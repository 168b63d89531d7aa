// XploreBrowse: the column queues and settings of an explorer view, its ordered column with
// the header marker, the header popup's key sequence, and the locator read through the
// ordered column's picture (a year typed into the release date column found by its year).
#include "catalogue/explorer/xplore_view.h"
#include "core/release_dates.h"
#include "core/settings.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

namespace tdp {

namespace {

constexpr std::size_t kLocatorValueChars = 12;

// The locator's text as the column reads it.
std::string LocatorText(const std::string& text) {
    return std::string(rt::CutChars(rt::RTrim(text), kLocatorValueChars));
}

bool TextPicture(const std::string& picture) {
    return picture.size() > 1 && (picture[1] == 's' || picture[1] == 'S');
}

// An order on a field that leads a key holding every record goes on with the key's other
// fields: the list then walks that key as it is stored (read backwards when the order is
// reversed) instead of sorting the whole file, and rows of one value come in the key's
// order, or its reverse.
std::string KeyWalkOrder(const rt::DataFile* file, const std::string& order) {
    if (!file || order.size() < 2 || (order[0] != '+' && order[0] != '-'))
        return order;
    const char sign = order[0];
    const auto& d = file->Decl();
    const int field = d.FieldIndex(order.substr(1));
    if (field < 0)
        return order;
    for (const auto& key : d.keys) {
        if (key.optional() || key.components.empty() || key.components[0] != field ||
            (d.fields[field].IsText() && !key.noCase()))
            continue;
        std::string out;
        for (int component : key.components)
            out += (out.empty() ? "" : ",") + std::string(1, sign) + d.BoundName(component);
        return out;
    }
    return order;
}

} // namespace

void RefuseColumnOrder(const XploreColumn& column) {
    rt::Message("Data cannot be ordered on column: " + std::string(rt::RTrim(column.header)) + "(" +
                    std::string(rt::RTrim(column.field)) + ")",
                "Xplore Template - Re-Order Option", rt::Icon::Exclamation, rt::ButtonOk);
}

XploreBrowse::XploreBrowse(XploreSpec spec) : spec_(std::move(spec)) {}

void XploreBrowse::Open(const std::string& iniFile, const XploreListSettings& designed) {
    columns_.Load(spec_.columns);
    std::string format = spec_.designedFormat;
    if (!rt::Trim(DateFormat.str()).empty())
        format = ApplyDateFormat(format, DateFormat.str(), spec_.dayColumns);
    designed_ = designed;
    designed_.designedFormat = format;
    columns_.Parse(format);
    columns_.KeepAsDesigned();
    settings_ = designed_;
    RestoreXploreSettings(iniFile, spec_.section, spec_.listName, settings_, columns_);
    ordered_ = settings_.previousColumn > 0 ? settings_.previousColumn : 1;
    if (XploreColumn* c = columns_.AtPlace(ordered_))
        c->descending = false;
    else
        ordered_ = 0;
    ApplyOrder(false);
}

void XploreBrowse::Close(const std::string& iniFile) {
    settings_.previousColumn = ordered_;
    SaveXploreSettings(iniFile, spec_.section, spec_.listName, settings_, columns_.Compose());
}

bool XploreBrowse::Descending() const {
    const XploreColumn* c = columns_.AtPlace(ordered_);
    return c && c->descending;
}

std::string XploreBrowse::ListFormat() {
    // While the format dialog moves and hides columns the marker stays on the ordered
    // column itself, wherever it now stands (nowhere once hidden).
    const int place = orderedField_ ? columns_.PlaceOf(orderedField_) : ordered_;
    const XploreColumn* c = columns_.AtPlace(place);
    return columns_.Compose(place, c && c->descending ? '<' : '>');
}

rt::Value XploreBrowse::LocatorValue(const std::string& text) const {
    const XploreColumn* c = columns_.AtPlace(ordered_);
    const std::string kept = LocatorText(text);
    if (!c || TextPicture(c->picture))
        return rt::Value(rt::Upper(kept));
    if (IsReleaseDateField(c->field))
        if (auto at = LocateReleaseYear(kept, c->descending))
            return at->first;
    // A date typed into a date column is that date's day, a time a time.
    if (auto v = rt::Deformat(kept, c->picture))
        return *v;
    return rt::Value(0);
}

// The list takes its new format (which resets its rows) before the engine fills it.
void XploreBrowse::ApplyOrder(bool tell) {
    if (onFormat)
        onFormat(ListFormat());
    if (!engine_)
        return;
    const XploreColumn* c = columns_.AtPlace(ordered_);
    if (!c) {
        ordered_ = 0;
        engine_->OrderByKey();
        return;
    }
    if (c->sortable && engine_->OrderByColumn(ColumnOrder(*c)) == 0)
        return;
    if (tell)
        RefuseColumnOrder(*c);
    ordered_ = 0;
    if (onFormat)
        onFormat(ListFormat());
    engine_->OrderByKey();
}

BrowseColumnOrder XploreBrowse::ColumnOrder(const XploreColumn& c) {
    BrowseColumnOrder order;
    order.order = KeyWalkOrder(spec_.file, columns_.ViewOrder(c.seq));
    order.field = c.field;
    order.locatorValue = [this](const std::string& t) { return LocatorValue(t); };
    // A typed year that found no row of its kind (bare years, days) looks among the other.
    if (IsReleaseDateField(c.field))
        order.locatorAgain = [this](const std::string& t, const rt::Value& found) {
            const auto at = LocateReleaseYear(LocatorText(t), Descending());
            return at ? at->Next(found) : std::nullopt;
        };
    return order;
}

void XploreBrowse::HeaderClick(int place) {
    XploreColumn* c = columns_.AtPlace(place);
    if (!c)
        return;
    if (!c->sortable) {
        RefuseColumnOrder(*c);
        return;
    }
    if (place == ordered_) {
        c->descending = !c->descending;
        ApplyOrder(true);
        return;
    }
    const int previous = ordered_;
    ordered_ = place;
    c->descending = false;
    if (onFormat)
        onFormat(ListFormat());
    if (!engine_ || engine_->OrderByColumn(ColumnOrder(*c)) == 0)
        return;
    // Refused: the previous order stays in force.
    ordered_ = previous;
    RefuseColumnOrder(*c);
    if (onFormat)
        onFormat(ListFormat());
    engine_->Refresh(true);
}

void XploreBrowse::KeySequence() {
    ordered_ = 0;
    if (onFormat)
        onFormat(ListFormat());
    if (engine_)
        engine_->OrderByKey();
}

void XploreBrowse::TakeListFormat(const std::string& present) {
    const XploreColumn* c = columns_.AtPlace(ordered_);
    const int field = c ? c->pageField : 0;
    const bool descending = c && c->descending;
    if (!columns_.Parse(present))
        return;
    ordered_ = field ? columns_.PlaceOf(field) : 0;
    if (XploreColumn* now = columns_.AtPlace(ordered_)) {
        now->descending = descending;
        // The header in the list carries the marker; the column's own text does not.
        if (!now->header.empty() && (now->header[0] == '>' || now->header[0] == '<'))
            now->header.erase(0, 1);
    }
}

void XploreBrowse::BeforeFormatDialog() {
    const XploreColumn* c = columns_.AtPlace(ordered_);
    orderedField_ = c ? c->pageField : 0;
    orderedDescending_ = c && c->descending;
}

void XploreBrowse::AfterFormatDialog() {
    if (orderedField_ != 0) {
        ordered_ = columns_.PlaceOf(orderedField_);
        if (XploreColumn* c = columns_.AtPlace(ordered_)) {
            c->descending = orderedDescending_;
        } else if (engine_) {
            // The ordered column was hidden: the list goes back to its start key.
            orderedField_ = 0;
            ColumnsChanged();
            engine_->OrderByKey();
            return;
        }
    }
    orderedField_ = 0;
    ColumnsChanged();
}

void XploreBrowse::ColumnsChanged() {
    if (onFormat)
        onFormat(ListFormat());
}

void XploreBrowse::RestoreDesigned() {
    columns_.RestoreDesigned();
    XploreListSettings& s = settings_;
    const XploreListSettings& d = designed_;
    s.x = d.x;
    s.y = d.y;
    s.width = d.width;
    s.height = d.height;
    s.lineHeight = d.lineHeight;
    s.font = d.font;
    s.points = d.points;
    s.color = d.color;
    s.style = d.style;
}

} // namespace tdp
