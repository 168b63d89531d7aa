// The page-loaded browse engine shared by every list of records.
#include "engines/browse_engine.h"

#include "core/calling.h"
#include "core/release_dates.h"
#include "core/settings.h"
#include "core/warnings.h"
#include "engines/browse_engine_internal.h"
#include "engines/thumb_steps.h"
#include "runtime/base/text.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/thread.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace tdp {

using namespace browse_detail;

namespace {

// A read that runs long (a filter few records pass) lets the windows run between its
// statements; a pause installed already stays as it is.
class LiveReads {
public:
    // A nested use adds nothing: Load, called from within Locate, finds the outer pause active and
    // leaves it in charge.
    LiveReads() {
        if (!rt::SliceClock::Active())
            pause_.emplace([] { rt::Yield(); });
    }

private:
    // Empty when an outer pause was active, so the end of this object then ends no pause.
    std::optional<rt::SlicePause> pause_;
};

// The header of the column whose picture starts at `at`: the last "~...~" before it.
std::string HeaderBefore(std::string_view format, std::size_t at) {
    // In "80L(2)|M~Last Edit Date~@d17@", with `at` on the "@" before d17, this finds the tilde
    // after "Date" and the next search the one before "Last".
    std::size_t close = format.rfind('~', at);
    // A tilde at position 0 can have no partner, and close - 1 would wrap round.
    if (close == std::string_view::npos || close == 0)
        return {};
    std::size_t open = format.rfind('~', close - 1);
    if (open == std::string_view::npos)
        return {};
    return std::string(format.substr(open + 1, close - open - 1));
}

} // namespace

// Puts the user's date format in place of the date pictures in a list format: "d6" turns "@d17@"
// into "@d6@". With a number picture such as "n4b", the columns named in dayColumns keep their
// designed picture.
std::string ApplyDateFormat(std::string_view format, std::string_view dateFormat,
                            const std::vector<std::string>& dayColumns) {
    std::string out(format);
    std::string picture(rt::RTrim(dateFormat));
    if (picture.empty()) // no setting yet: the designed pictures stay
        return out;
    // A number picture ("n4b", Year Only) fits a year, not a day number.
    const bool datePicture = !picture.empty() && (picture[0] == 'd' || picture[0] == 'D');
    // Where the next search starts. Without it a new picture that begins with "d" would be found
    // again for ever.
    std::size_t from = 0;
    for (;;) {
        // Made afresh on each turn, because a replacement can change the length and an offset
        // found here must also fit `out`.
        std::string upper = rt::Upper(out);
        std::size_t at = upper.find("@D", from);
        if (at == std::string::npos)
            break;
        std::size_t close = out.find('@', at + 1);
        if (close == std::string::npos)
            break;
        const std::string header = HeaderBefore(out, at);
        if (!datePicture &&
            std::find(dayColumns.begin(), dayColumns.end(), header) != dayColumns.end()) {
            from = close + 1;
            continue;
        }
        out = out.substr(0, at + 1) + picture + out.substr(close);
        // Steps over the opening "@", the new picture and the closing "@", so the closing one is
        // not taken for the start of another picture.
        from = at + 1 + picture.size() + 1;
    }
    return out;
}

// Shorthand for an order whose locator is incremental and whose thumb follows the same field. A
// Fixed thumb gets no field name, as Open looks none up for it.
BrowseSortOrder IncrementalOrder(std::string tab, std::string key, std::string locatorField,
                                 BrowseThumb thumb, int width, int flags) {
    BrowseSortOrder o;
    o.tab = std::move(tab);
    o.key = std::move(key);
    o.locator = BrowseLocator::Incremental;
    o.locatorField = locatorField;
    o.thumb = thumb;
    o.thumbField = thumb == BrowseThumb::Fixed ? std::string() : std::move(locatorField);
    o.thumbWidth = width;
    o.thumbFlags = flags;
    return o;
}

// Opens and reads nothing; that is left to Open. member.file must not be null, as it is
// dereferenced here.
BrowseEngine::BrowseEngine(const BrowseMember& member, BrowseSurface& surface)
    : m_(member), surface_(surface), file_(*member.file) {}

// Covers a caller that leaves without calling Close. CallResponse is then written here, as Close
// does it.
BrowseEngine::~BrowseEngine() {
    if (opened_)
        Close();
}

// ---- opening and closing ----------------------------------------------------------------

void BrowseEngine::Open() {
    // The request is taken over and the globals are zeroed, so a later call does not find the
    // request meant for this list. entryRequest_ keeps it as it came, while currentRequest_
    // changes during a form and is set back from it.
    entryRequest_ = currentRequest_ = CallRequest;
    response_ = ResponseCancelled;
    CallRequest = 0;
    CallResponse = 0;

    // The member's hook opens the file, or the engine does if it is closed, or it is used as
    // already open. openedFile_ marks the second case, so that Close leaves a file alone that was
    // open before.
    if (m_.acquireFile) {
        m_.acquireFile(file_);
    } else if (!file_.IsOpen()) {
        if (file_.Open() != 0)
            throw std::runtime_error("browse: cannot open " + file_.Label());
        openedFile_ = true;
    }
    // Filters and reset names are resolved through this table, so the fields of the main and the
    // joined files must be bound before the orders are built below.
    names_ = std::make_unique<rt::Bindings>(m_.names);
    rt::BindFields(*names_, file_);
    for (const auto& j : m_.joins)
        rt::BindFields(*names_, *j.file);

    const auto& d = file_.Decl();
    auto field = [&](const std::string& name) {
        int i = d.FieldIndex(name);
        if (i < 0)
            throw std::logic_error("browse " + m_.name + ": no field " + name);
        return i;
    };
    // Each page field becomes an owner and an index. A null owner marks a computed field, whose
    // index counts in computedFields. Other names are sought in the main file and then in the
    // joins in order, so the first file that has the name wins.
    for (const auto& f : m_.pageFields) {
        auto computed = std::find_if(m_.computedFields.begin(), m_.computedFields.end(),
                                     [&](const auto& c) { return c.first == f; });
        if (computed != m_.computedFields.end()) {
            pageFields_.emplace_back(nullptr,
                                     static_cast<int>(computed - m_.computedFields.begin()));
            continue;
        }
        int i = d.FieldIndex(f);
        rt::DataFile* owner = &file_;
        for (std::size_t j = 0; i < 0 && j < m_.joins.size(); ++j) {
            owner = m_.joins[j].file;
            i = owner->Decl().FieldIndex(f);
        }
        if (i < 0)
            throw std::logic_error("browse " + m_.name + ": no field " + f);
        // The size before the push is the column this field is about to get; MakeRow uses it to
        // find the release dates in a row.
        if (IsReleaseDateField(f))
            releaseDates_.push_back(static_cast<int>(pageFields_.size()));
        pageFields_.emplace_back(owner, i);
    }
    int number = 0;
    for (const auto& so : m_.sortOrders) {
        auto s = std::make_unique<SortState>();
        s->decl = &so;
        s->key = file_.KeyNamed(so.key);
        if (s->key.index < 0)
            throw std::logic_error("browse " + m_.name + ": no key " + so.key);
        s->components = d.keys[s->key.index].components;
        s->fieldFile = &file_;
        if (so.locator != BrowseLocator::None)
            s->locatorField = field(so.locatorField);
        if (so.thumb != BrowseThumb::Fixed)
            s->thumbField = field(so.thumbField);
        const BrowseKeyedRange* keyed = nullptr;
        for (const auto& k : m_.keyedRanges)
            if (k.sortOrder == number)
                keyed = &k;
        if (keyed)
            s->rangeField = field(keyed->field);
        // keyedRanges counts the orders from 0, the bound name below from 1: the first order of
        // list 1 gets "BRW1::Sort1:Reset:" followed by the reset name.
        ++number;
        if (!so.resetName.empty()) {
            // Finds the field behind the reset name, main file first. A name that is no field
            // leaves resetFile null, and ReadView then has nothing to put back.
            s->resetFile = &file_;
            s->resetField = file_.Decl().FieldIndex(so.resetName);
            for (std::size_t j = 0; s->resetField < 0 && j < m_.joins.size(); ++j) {
                s->resetFile = m_.joins[j].file;
                s->resetField = s->resetFile->Decl().FieldIndex(so.resetName);
            }
            if (s->resetField < 0)
                s->resetFile = nullptr;
            // The saved value has the kind of the name it copies.
            SortState* raw = s.get();
            const rt::BoundName* watched = names_->Find(so.resetName);
            rt::NameKind kind = watched ? watched->kind : rt::NameKind::Text();
            raw->savedReset = kind.IsText() ? rt::Value("") : rt::Value(0);
            // The binding looks at savedReset through a pointer at each use, so an expression sees
            // the value of the last refresh. The pointer stays good when sorts_ grows, because the
            // SortState is on the heap.
            names_->Bind(keyed && !keyed->boundName.empty()
                             ? keyed->boundName
                             : "BRW" + std::to_string(m_.listNumber) + "::Sort" +
                                   std::to_string(number) + ":Reset:" + so.resetName,
                         kind, [raw] { return raw->savedReset; });
        }
        s->view = std::make_unique<rt::View>(file_);
        s->view->Order(s->key);
        JoinView(*s);
        // An order with a keyed range gets no filter, as InRange limits it instead. A filter that
        // fails gives a warning and marks the order, but the list still opens.
        if (s->rangeField < 0 && !so.filter.empty() && s->view->Filter(so.filter, *names_) != 0) {
            s->viewOk = false;
            ShowWarningPlain(36);
        }
        sorts_.push_back(std::move(s));
    }
    if (sorts_.empty())
        throw std::logic_error("browse " + m_.name + ": no sort order");

    format_ = ApplyDateFormat(m_.listFormat, DateFormat.str(), m_.dayColumns);
    releasePicture_ = rt::RTrim(DateFormat.str());
    page_.clear();
    currentRow_ = 0;
    loadEnabled_ = true;
    surface_.ShowSelectButton(InSelectMode());
    opened_ = true;
    dirty_ = true;
}

// Joins the lookup files to one order's view, matching the parent fields with the child key.
// ReadJoined makes the same joins by hand, so a change to one belongs in the other.
void BrowseEngine::JoinView(SortState& s) {
    const auto& d = file_.Decl();
    for (const auto& j : m_.joins) {
        std::vector<int> parents;
        for (const auto& p : j.parentFields) {
            int i = d.FieldIndex(p);
            if (i < 0)
                throw std::logic_error("browse " + m_.name + ": no field " + p);
            parents.push_back(i);
        }
        rt::Key childKey = j.file->KeyNamed(j.key);
        if (childKey.index < 0)
            throw std::logic_error("browse " + m_.name + ": no key " + j.key);
        s.view->Join(*j.file, childKey, parents);
    }
}

// A second call returns at once. The views are closed before the file they read, and the answer
// reaches the caller here, with a response of zero turned into cancelled.
void BrowseEngine::Close() {
    if (!opened_)
        return;
    opened_ = false;
    for (auto& s : sorts_)
        if (s->view)
            s->view->Close();
    if (m_.releaseFile)
        m_.releaseFile(file_);
    else if (openedFile_)
        file_.Close();
    openedFile_ = false;
    CallResponse = response_ ? response_ : ResponseCancelled;
    page_.clear();
    currentRow_ = 0;
}

// ---- reading ------------------------------------------------------------------------------

bool BrowseEngine::ViewNext() {
    // False stands for the end of the range as well as for a failed read; callers tell them apart
    // by rt::ErrorCode().
    return ReadView(true) == 0;
}

bool BrowseEngine::ViewPrevious() {
    return ReadView(false) == 0;
}

// A read of the view; a record past the range of a keyed range ends the walk as the end of
// the file does.
int BrowseEngine::ReadView(bool forward) {
    auto& view = *sorts_[sort_]->view;
    int rc = 0;
    // Records refused by the member's rowTest are passed over, but only while they are in range.
    // The first record outside the range ends the loop without being tested.
    do {
        ++reads_;
        rc = forward ? view.Next() : view.Previous();
    } while (rc == 0 && m_.rowTest && InRange() && !m_.rowTest());
    if (rc == 0 && !InRange()) {
        // The error is set as well as returned, because Load and BuildThumbTable ask
        // rt::ErrorCode().
        rt::SetError(rt::ErrNoRecord, 0, {}, file_.Label());
        rc = rt::ErrNoRecord;
    }
    // At the end the range's own value goes back where the read put another record's, or
    // the next refresh would take that record's value for a new range.
    const auto& s = *sorts_[sort_];
    if (rc == rt::ErrNoRecord && s.resetFile)
        s.resetFile->SetField(s.resetField, s.savedReset);
    return rc;
}

bool BrowseEngine::InRange() const {
    const auto& s = *sorts_[sort_];
    if (s.rangeField < 0)
        return true;
    const rt::Value v = file_.GetField(s.rangeField);
    // Text matches without regard to case or trailing blanks, so "ROCK  " and "Rock" are one
    // range; other kinds are compared as whole numbers.
    if (file_.Decl().fields[s.rangeField].IsText())
        return rt::EqualFolded(rt::RTrim(v.ToText()), rt::RTrim(s.savedReset.ToText()));
    return v.ToInt() == s.savedReset.ToInt();
}

// The view at the start of the sort order: its range's first record for a keyed range.
void BrowseEngine::StartView() {
    // A freshly reset view already stands at the start of its order. A keyed range needs its value
    // in the key's first component and the lowest values after it: range 12 on a three-part key
    // gives 12, lowest, lowest. This overwrites those fields in the file's buffer.
    ResetView();
    auto& s = *sorts_[sort_];
    if (s.rangeField < 0)
        return;
    file_.SetField(s.rangeField, s.savedReset);
    ClearKeyTail(1);
    s.view->SetAt(1);
}

// Key components ahead of the locator and thumb fields: the keyed range's.
int BrowseEngine::LeadComponents() const {
    return sorts_[sort_]->rangeField >= 0 ? 1 : 0;
}

// Warns on each call but asks the surface to close only once. With closing_ set, refreshes, forms
// and the select and close buttons do nothing more.
void BrowseEngine::ReadFailed() {
    ShowWarningFor(35, m_.readErrorSubject.empty() ? file_.Label() : m_.readErrorSubject);
    if (!closing_) {
        closing_ = true;
        surface_.RequestClose();
    }
}

// Reopening drops the place left by earlier reads, so the next read begins at an end of the order
// unless the view is positioned first.
void BrowseEngine::ResetView() {
    auto& v = *sorts_[sort_]->view;
    v.Close();
    if (v.Open() != 0)
        ShowWarningPlain(36);
}

// Makes a row from the buffers as the last read left them, so the joined files must be current as
// well as the main one.
BrowseRow BrowseEngine::MakeRow() {
    BrowseRow row;
    row.values.reserve(pageFields_.size());
    for (const auto& [owner, f] : pageFields_)
        row.values.push_back(owner ? owner->GetField(f)
                                   : m_.computedFields[static_cast<std::size_t>(f)].second());
    // A release date keeps its stored value in `values`, which CopyRowToBuffer writes back; only
    // its display text goes into `shown`.
    for (int i : releaseDates_)
        if (auto year = ReleaseDateText(row.values[static_cast<std::size_t>(i)], releasePicture_))
            row.shown.emplace_back(i, std::move(*year));
    // Load, ReloadPage and ReadHighlighted find the record again by this position.
    row.position = sorts_[sort_]->view->Position();
    return row;
}

// Rows count from 1, and a row off the page does nothing. Only the page fields are set; the file's
// other fields keep what the last read left, so code that needs the whole record uses
// ReadHighlighted.
void BrowseEngine::CopyRowToBuffer(int row) {
    if (row < 1 || row > static_cast<int>(page_.size()))
        return;
    const auto& r = page_[row - 1];
    for (std::size_t i = 0; i < pageFields_.size(); ++i)
        if (pageFields_[i].first)
            pageFields_[i].first->SetField(pageFields_[i].second, r.values[i]);
}

// Adds up to `count` rows at the end of the page, or at its front when reading backward, and
// returns how many it could not supply: asked for 10 with 6 records left, it returns 4. Once the
// page is full, each new row pushes one out at the other end.
int BrowseEngine::Load(int count, bool forward) {
    if (count > 1 && m_.quickScan) {
        file_.Send("QUICKSCAN=on");
        quickScanOn_ = true;
    }
    auto& view = *sorts_[sort_]->view;
    const LiveReads live;
    // The rows come from one read transaction, a statement or two for the whole page.
    rt::ReadScope reads(count + 1);
    std::string edge;
    bool skipFirst = false;
    // Reading goes on from the outermost row, so the first record read may be that row again. It
    // is dropped only if its position matches; when the row's record is gone, the first record
    // read is new and is kept.
    if (!page_.empty()) {
        edge = forward ? page_.back().position : page_.front().position;
        view.Reset(edge);
        skipFirst = true;
    }
    const std::size_t full = static_cast<std::size_t>(std::max(1, surface_.VisibleRows()));
    while (count > 0) {
        bool got = forward ? ViewNext() : ViewPrevious();
        if (!got) {
            if (rt::ErrorCode() != rt::ErrNoRecord)
                ReadFailed();
            break;
        }
        if (skipFirst) {
            skipFirst = false;
            if (view.Position() == edge)
                continue;
        }
        // While loadEnabled_ is off a record is counted but not stored. Load switches the flag on
        // again when it ends.
        if (loadEnabled_) {
            if (page_.size() >= full) {
                if (forward)
                    page_.erase(page_.begin());
                else
                    page_.pop_back();
            }
            if (forward)
                page_.push_back(MakeRow());
            else
                page_.insert(page_.begin(), MakeRow());
            dirty_ = true;
        }
        --count;
    }
    if (quickScanOn_) {
        file_.Send("QUICKSCAN=off");
        quickScanOn_ = false;
    }
    loadEnabled_ = true;
    return count;
}

// Rebuilds the page from the view's position, from the old page's first row or, with no rows, from
// the start of the order, and then puts the highlight back on the remembered record. A caller that
// wants the start must clear page_ first, as DisplayRefresh does.
void BrowseEngine::ReloadPage(Reload mode) {
    surface_.SetBusy(true);
    rt::ReadScope reads;
    auto& view = *sorts_[sort_]->view;
    std::string remembered;
    if (mode == Reload::AtViewPosition) {
        remembered = view.Position();
        view.Reset(remembered);
    } else if (!page_.empty()) {
        // The highlighted row is remembered, but reading starts at the page's first row, so the
        // highlight keeps its surroundings.
        int at = std::clamp(currentRow_, 1, static_cast<int>(page_.size()));
        remembered = page_[at - 1].position;
        view.Reset(page_.front().position);
    } else {
        StartView();
    }
    // Cleared only after the positions are taken. Load must find the page empty, or it would skip
    // a record as already shown.
    page_.clear();
    dirty_ = true;
    const int size = std::max(1, surface_.VisibleRows());
    int shortfall = Load(size, mode != Reload::FromBottom);
    // Near the end of the order a forward load comes up short and is filled up from earlier
    // records. With 10 visible rows and 4 records left it returns 6, and up to six rows are then
    // put in front.
    if (!remembered.empty() && shortfall > 0 && !closing_) {
        if (page_.empty())
            StartView();
        Load(shortfall, false);
    }
    const int rows = static_cast<int>(page_.size());
    if (!remembered.empty()) {
        // Stands if the remembered record is no longer there: the highlight goes to the last row.
        currentRow_ = rows;
        for (int i = 0; i < rows; ++i)
            if (page_[i].position == remembered) {
                currentRow_ = i + 1;
                break;
            }
    } else {
        currentRow_ = mode == Reload::FromBottom ? rows : std::min(rows, 1);
    }
    if (rows > 0) {
        CopyRowToBuffer(currentRow_);
    } else {
        // No row is left, so the buffer is emptied instead of keeping a record that the list does
        // not show.
        file_.Clear();
        currentRow_ = 0;
        scrollBarVisible_ = false;
    }
    surface_.EnableChangeDelete(rows > 0);
    surface_.SetBusy(false);
}

// Positions the view from the values in the buffer, which the caller must have set, and reads one
// record as a probe. A record found becomes the highlighted row of a new page; reaching the end
// loads the last page instead.
void BrowseEngine::Locate(bool exactRecord, int components) {
    auto& view = *sorts_[sort_]->view;
    view.Close();
    if (view.Open() != 0 || (exactRecord ? view.SetAtRecord() : view.SetAt(components)) != 0)
        ShowWarningPlain(36);
    page_.clear();
    dirty_ = true;
    loadEnabled_ = false; // the probe adds nothing to the page
    {
        const LiveReads live;
        rt::ReadScope reads(1); // the probe, then the page in the same read transaction
        int rc = ReadView(true);
        // Back on before the reload, which has to fill the page.
        loadEnabled_ = true;
        if (rc == 0)
            ReloadPage(Reload::AtViewPosition);
        else if (rc == rt::ErrNoRecord)
            ReloadPage(Reload::FromBottom);
        else
            ReadFailed();
    }
    PostNewSelection();
}

// The first `components` key values from the buffer (all when 0); the rest count as lowest,
// so the walk starts at the first record whose key is equal or greater.
void BrowseEngine::LocateAtKeyValue(int components) {
    Locate(false, components);
}

// Exactly the record in the buffer (duplicates included): its key values and pointer.
void BrowseEngine::LocateAtRecord() {
    // An order by a joined field takes its value from the joined record, which a form may
    // have left on another one.
    if (sorts_[sort_]->fieldFile != &file_)
        ReadJoined();
    Locate(true, 0);
}

// Reads the highlighted record in full, joined records included, where the page holds only some of
// its fields. False means an empty page or a record that is gone.
bool BrowseEngine::ReadHighlighted() {
    if (page_.empty())
        return false;
    currentRow_ = std::clamp(currentRow_, 1, static_cast<int>(page_.size()));
    file_.Watch();
    ++reads_;
    if (file_.Reget(page_[currentRow_ - 1].position) == 0) {
        ReadJoined();
        return true;
    }
    // Gone meanwhile: the row's own fields keep the key for repositioning.
    CopyRowToBuffer(currentRow_);
    return false;
}

// Reads the order's last and first records and spreads the steps between their values, so the
// thumb can be placed without counting records.
void BrowseEngine::BuildThumbTable() {
    auto& s = *sorts_[sort_];
    if (!s.HasSteps() || closing_)
        return;
    rt::RecordCopy saved(file_); // the buffers keep the highlighted record
    rt::RecordCopy savedField(*s.fieldFile);
    // The two reads below move the file's pointer, so it is kept beside the buffers and put back
    // with them.
    std::int64_t pointer = file_.Pointer();
    if (m_.quickScan)
        file_.Send("QUICKSCAN=on");
    const LiveReads live;
    rt::ReadScope reads(1); // the first record and the last
    rt::DataFile& fields = *s.fieldFile;
    const auto& fd = fields.Decl().fields[s.thumbField];
    rt::Value first, last;
    bool any = false, failed = false;
    // The view is started twice: a backward read from a fresh start gives the order's last record,
    // a forward one its first.
    StartView();
    if (ViewPrevious()) {
        last = fields.GetField(s.thumbField);
        StartView();
        if (ViewNext()) {
            first = fields.GetField(s.thumbField);
            any = true;
        } else {
            failed = rt::ErrorCode() != rt::ErrNoRecord;
        }
    } else {
        failed = rt::ErrorCode() != rt::ErrNoRecord;
    }
    if (m_.quickScan)
        file_.Send("QUICKSCAN=off");
    savedField.Restore(fields);
    saved.Restore(file_);
    file_.SetCurrent(pointer, 0, false);
    // Reported only now, when the buffers are back. Finding no record does not count as a failure.
    if (failed) {
        ReadFailed();
        return;
    }
    if (!any)
        return; // an empty file leaves the table as it was
    if (s.decl->thumb == BrowseThumb::TextSteps) {
        // A width of 0 in the order means the field's own. The step functions keep their place
        // between calls, so the steps are drawn in order right after Init.
        int width = s.decl->thumbWidth > 0 ? s.decl->thumbWidth : fd.width;
        InitTextSteps(width, s.decl->thumbFlags, 0, first.ToText(), last.ToText());
        for (auto& step : s.textSteps)
            step = NextTextStep();
    } else {
        InitNumberSteps(static_cast<double>(last.ToInt()), static_cast<double>(first.ToInt()));
        for (auto& step : s.numberSteps)
            step = static_cast<std::int64_t>(NextNumberStep());
    }
    s.stepsBuilt = true;
}

void BrowseEngine::PlaceThumb() {
    const auto& s = *sorts_[sort_];
    if (!s.HasSteps())
        return;
    if (s.decl->thumb == BrowseThumb::TextSteps) {
        thumb_ = TextStepPosition(s.textSteps, s.fieldFile->GetField(s.thumbField).ToText());
        return;
    }
    int found = -1;
    std::int64_t key = s.fieldFile->GetField(s.thumbField).ToInt();
    for (int i = 0; i < kSteps && found < 0; ++i)
        if (s.numberSteps[i] >= key)
            found = i;
    // A value past the last step gives 101. Otherwise a match at index 0 gives 0 and one at index
    // 41 gives 42, so position 1 is not used.
    thumb_ = found < 0 ? 101 : (found == 0 ? 0 : found + 1);
}

// The current order's steps as text; empty before the first refresh, when sort_ is still negative,
// and for an order without steps.
std::vector<std::string> BrowseEngine::StepTable() const {
    std::vector<std::string> out;
    if (sort_ < 0 || !sorts_[sort_]->HasSteps())
        return out;
    const auto& s = *sorts_[sort_];
    for (int i = 0; i < kSteps; ++i)
        out.push_back(s.decl->thumb == BrowseThumb::TextSteps
                          ? std::string(rt::RTrim(s.textSteps[i]))
                          : std::to_string(s.numberSteps[i]));
    return out;
}

// Lowers the key components from `fromComponent` on, counted from 0, to blank or zero. With 1 on a
// three-part key the first keeps its value and the other two are lowered.
void BrowseEngine::ClearKeyTail(int fromComponent) {
    const auto& s = *sorts_[sort_];
    const auto& d = file_.Decl();
    for (std::size_t i = static_cast<std::size_t>(fromComponent); i < s.components.size(); ++i)
        file_.SetField(s.components[i],
                       d.fields[s.components[i]].IsText() ? rt::Value("") : rt::Value(0));
}

// ---- display ---------------------------------------------------------------------------

void BrowseEngine::PostNewSelection() {
    // Only a flag: Publish does the handling, so several posts in one action lead to one.
    newSelectionPosted_ = true;
}

void BrowseEngine::Publish() {
    // A loop and not a single test, as handling a selection can reload the list and post another.
    while (newSelectionPosted_ && !closing_ && opened_)
        HandleNewSelection(false);
    newSelectionPosted_ = false;
    if (dirty_ || shownRow_ != currentRow_) {
        surface_.ShowRows(page_, currentRow_);
        shownRow_ = currentRow_;
        dirty_ = false;
    }
    surface_.SetThumb(thumb_, scrollBarVisible_);
}

// A right click shows the popup menu and goes no further. Items 1 to 4 are insert, change, delete
// and select, an order the popup text has to follow.
void BrowseEngine::HandleNewSelection(bool rightButton) {
    newSelectionPosted_ = false;
    if (rightButton) {
        std::string text = PopupText();
        if (text.empty())
            return;
        const int item = surface_.PopupMenu(text);
        // The member's own handler sees the item first and may take it, which keeps it from the
        // switch.
        if (item == 0 || (m_.popupChoice && m_.popupChoice(item)))
            return;
        switch (item) {
        case 1:
            PressInsert();
            break;
        case 2:
            PressChange();
            break;
        case 3:
            PressDelete();
            break;
        case 4:
            if (InSelectMode())
                PressSelect();
            break;
        default:
            break;
        }
        return;
    }
    if (page_.empty())
        return;
    currentRow_ = std::clamp(currentRow_, 1, static_cast<int>(page_.size()));
    CopyRowToBuffer(currentRow_);
    // Six rows in a list of ten mean there is nothing to scroll to, so the bar is hidden and the
    // thumb stays unplaced.
    const bool full = static_cast<int>(page_.size()) >= std::max(1, surface_.VisibleRows());
    scrollBarVisible_ = full;
    if (full)
        PlaceThumb();
    DisplayRefresh();
}

// Decides whether the page must be read again: on the first display, a change of tab, a new range
// value or a forced refresh. Otherwise it only copies the highlighted row into the buffer.
void BrowseEngine::DisplayRefresh() {
    if (closing_)
        return;
    if (!m_.countTitle.empty())
        surface_.SetTitle(m_.countTitle + std::to_string(file_.Records()) + " entries");
    const int previous = sort_;
    resetRequired_ = false;
    sort_ = std::clamp(chosenTab_, 0, static_cast<int>(sorts_.size()) - 1);
    auto& s = *sorts_[sort_];
    const bool changed = previous != sort_;
    const bool ranged = !s.decl->resetName.empty();
    // A watched value that differs from the one saved at the last refresh starts the list anew. A
    // change of tab needs no such test, as it rereads anyway.
    if (!changed && ranged && names_->Get(s.decl->resetName).ToText() != s.savedReset.ToText())
        resetRequired_ = true;
    // An order newly switched to begins with nothing typed. On the first display `previous` is
    // negative, which leaves the caller's value in the field.
    if (changed && previous >= 0 && s.decl->locator == BrowseLocator::Incremental) {
        s.locator.clear();
        s.locatorLength = 0;
        s.fieldFile->SetField(s.locatorField, rt::Value(""));
    }
    if (changed || resetRequired_ || refreshForced_ || !initialised_) {
        const bool first = !initialised_;
        // Saved before the reads below, since InRange and StartView work from savedReset.
        if (ranged)
            s.savedReset = names_->Get(s.decl->resetName);
        // Done while the old page still exists, so the buffer holds the record, or at least its
        // page fields, when the view is positioned again.
        bool reread = ReadHighlighted();
        ResetView();
        // A keyed range shows its own records: a record of another range starts it anew.
        const bool outside = s.rangeField >= 0 && !InRange();
        // In select mode the first display can pass this by and reach LocateAtKeyValue(0), so the
        // list opens at the key values the caller left in the buffer.
        if ((first && !InSelectMode()) || resetRequired_ || outside) {
            page_.clear();
            ReloadPage(Reload::FromTop);
            PostNewSelection();
        } else if (reread) {
            // The highlighted record itself, not the first of its duplicates.
            LocateAtRecord();
        } else {
            LocateAtKeyValue(0);
        }
        initialised_ = true;
        if (!page_.empty())
            CopyRowToBuffer(currentRow_);
        BuildThumbTable();
    } else if (!page_.empty()) {
        CopyRowToBuffer(currentRow_);
    }
    if (s.decl->locator == BrowseLocator::Incremental)
        surface_.ShowLocator(s.locator);
    refreshForced_ = false;
}

// A text from the member's own function wins. An empty update text means no menu, even in select
// mode. The select item is added in either mode, with a leading "~" outside select mode, so the
// item numbers do not shift.
std::string BrowseEngine::PopupText() const {
    if (m_.popupText)
        return m_.popupText(!page_.empty());
    const std::string& update = page_.empty() ? m_.popupUpdateEmpty : m_.popupUpdate;
    if (update.empty())
        return {};
    return update + (InSelectMode() ? m_.popupSelect : "~" + m_.popupSelect);
}

std::string BrowseEngine::LocatorText() const {
    if (sort_ < 0)
        return {};
    return sorts_[sort_]->locator;
}

// ---- buttons and keys -------------------------------------------------------------------

void BrowseEngine::CallForm(rt::Long request) {
    if (!m_.form || closing_)
        return;
    // An insert starts from an empty buffer with no current record. primeInsert then fills in
    // values, given the order shown or 0 before the first display.
    if (request == InsertRequest) {
        file_.SetCurrent(0, 0, false);
        file_.Clear();
        if (m_.primeInsert)
            m_.primeInsert(std::max(sort_, 0));
    }
    currentRequest_ = request;
    // The view is closed while the form runs; ResetView opens it again afterwards.
    sorts_[sort_ < 0 ? 0 : sort_]->view->Close();
    CallRequest = request;
    NavigationRequest = 0;
    m_.form();
    // Copied at once, because CallResponse is shared by all calls and a later one may overwrite
    // it.
    const rt::Long answer = CallResponse;
    if (sort_ < 0) { // called before the first display: that display places the page
        currentRequest_ = entryRequest_;
        response_ = ResponseCancelled;
        return;
    }
    ResetView();
    // After a completed insert or change the page is built round the record in the buffer,
    // wherever its key now puts it. After a delete or a cancelled form the page is reloaded where
    // it was.
    if (answer == ResponseCompleted && request != DeleteRequest) {
        LocateAtRecord();
    } else {
        // The deleted row is taken out first so that the reload starts from rows that remain. With
        // row 3 of 10 gone, currentRow_ stays 3 and means the record that followed.
        if (answer == ResponseCompleted && currentRow_ >= 1 &&
            currentRow_ <= static_cast<int>(page_.size()))
            page_.erase(page_.begin() + (currentRow_ - 1));
        ReloadPage(Reload::AroundCurrent);
    }
    dirty_ = true;
    BuildThumbTable();
    PostNewSelection();
    surface_.FocusList();
    currentRequest_ = entryRequest_;
    response_ = ResponseCancelled;
    DisplayRefresh();
}

void BrowseEngine::PressInsert() {
    CallForm(InsertRequest);
    Publish();
}

void BrowseEngine::PressChange() {
    if (!page_.empty()) {
        // The form works on the whole record, which the row on the page does not hold.
        ReadHighlighted();
        CallForm(ChangeRequest);
    }
    Publish();
}

void BrowseEngine::PressDelete() {
    if (!page_.empty()) {
        ReadHighlighted();
        CallForm(DeleteRequest);
    }
    Publish();
}

// Reads the chosen record in full for the caller, then asks the surface to close. The answer is
// only noted here; Close passes it on.
void BrowseEngine::PressSelect() {
    if (!InSelectMode() || closing_)
        return;
    ReadHighlighted();
    response_ = ResponseCompleted;
    closing_ = true;
    surface_.RequestClose();
}

// Leaves the highlighted record in the buffer just as PressSelect does, but answers cancelled.
void BrowseEngine::PressClose() {
    if (closing_)
        return;
    ReadHighlighted();
    response_ = ResponseCancelled;
    closing_ = true;
    surface_.RequestClose();
}

void BrowseEngine::DoubleClick() {
    if (page_.empty()) {
        Publish();
        return;
    }
    if (InSelectMode()) {
        PressSelect();
        return;
    }
    CopyRowToBuffer(currentRow_);
    PressChange();
}

void BrowseEngine::CtrlEnter() {
    if (!page_.empty())
        PressChange();
    else
        Publish();
}

void BrowseEngine::DeleteKey() {
    if (!page_.empty())
        PressDelete();
    else
        Publish();
}

// The joined records of the song in the buffer, as the view's outer join reads them.
void BrowseEngine::ReadJoined() {
    // Each joined buffer is cleared before its lookup, and the lookup uses as many key components
    // as there are parent fields. A miss clears the buffer again, so no record of an earlier row
    // shows through.
    const auto& d = file_.Decl();
    for (const auto& j : m_.joins) {
        rt::Key key = j.file->KeyNamed(j.key);
        const auto& comps = j.file->Decl().keys[key.index].components;
        j.file->Clear();
        for (std::size_t i = 0; i < j.parentFields.size() && i < comps.size(); ++i)
            j.file->SetField(comps[i], file_.GetField(d.FieldIndex(j.parentFields[i])));
        ++reads_;
        if (j.file->Get(key, static_cast<int>(j.parentFields.size())) != 0)
            j.file->Clear();
    }
}

// ---- calls from the member --------------------------------------------------------------

bool BrowseEngine::ReadCurrent() {
    if (page_.empty() || sort_ < 0)
        return false;
    return ReadHighlighted();
}

// Before the first display this reads nothing: a forced refresh stays noted in the flag, which
// that display uses up.
void BrowseEngine::Refresh(bool force) {
    if (force)
        refreshForced_ = true;
    if (initialised_)
        DisplayRefresh();
    Publish();
}

// The range as of the last refresh, not what the buffer holds now.
rt::Value BrowseEngine::RangeValue() const {
    if (sort_ < 0)
        return rt::Value();
    return sorts_[sort_]->savedReset;
}

// Combines the order's filter with the query. The brackets keep an OR in either half from reaching
// across the AND: "X = 7" and "A OR B" give "(X = 7) AND (A OR B)". An order with a keyed range
// adds no filter of its own.
int BrowseEngine::ApplyFilter(SortState& s, const std::string& query) {
    const std::string range = s.rangeField >= 0 ? std::string() : s.decl->filter;
    std::string text;
    if (query.empty())
        text = range;
    else if (range.empty())
        text = query;
    else
        text = "(" + range + ") AND (" + query + ")";
    if (text.empty()) {
        // No filter: an always-true one, as a view keeps the last filter it was given.
        return s.view->Filter("1", *names_);
    }
    return s.view->Filter(text, *names_);
}

int BrowseEngine::SetQuery(std::string_view query) {
    std::string text(rt::RTrim(query));
    for (auto& s : sorts_) {
        // The orders take the new query together or not at all. When one refuses it, all get the
        // previous one back from query_, which is replaced only after the loop.
        if (ApplyFilter(*s, text) != 0) {
            for (auto& back : sorts_)
                ApplyFilter(*back, query_);
            ShowWarningPlain(36);
            return 36;
        }
    }
    query_ = std::move(text);
    // Forced, because neither the tab nor the range value has changed and the page would otherwise
    // not be read again.
    Refresh(true);
    return 0;
}

} // namespace tdp
