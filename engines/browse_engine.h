// The page-loaded browse: one engine for every list of records that is read page by page.
//
// A browse shows the records of one data file in the order of a key and never holds more
// than the rows its list shows (the page). Every scroll, thumb drag, typed locator and
// reload reads only the rows it shows, through a view of its own, plus the few reads it
// needs to learn whether more follow. Inserts, changes and deletes go through the file's
// record form, called with the calling protocol (core/calling.h); afterwards the browse
// repositions on the record the form left in the buffer.
//
// A member is a table (BrowseMember): file, sort orders with their keys, range limits,
// locators and thumbs, page fields, list format, buttons, popup texts, record form. The
// engine talks to its window only through BrowseSurface, so the window forwards events and
// the row logic runs the same without widgets (tests give it a visible-row count).
//
// Events are handled to the end before the call returns: what the browse "posts" to itself
// (a new selection, the pressing of a button) runs before the event call returns; a posted
// close-window goes to the surface (RequestClose) and marks the engine closing.
#pragma once

#include "runtime/base/value.h"
#include "runtime/data/datafile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Declared only: the expression layer's binding types share names with the window layer's,
// so a browse window could not include both.
namespace rt {
class Bindings;
class View;
} // namespace rt

namespace tdp {

// ---- the member table ------------------------------------------------------------------

enum class BrowseLocator {
    None,
    Step,        // a typed character walks the records that begin with it
    Incremental, // typed characters build a text of up to 30 characters
};

enum class BrowseThumb {
    Fixed,       // no step table: 50 in the middle, 0 / 100 at the ends
    TextSteps,   // 100 text steps between the first and the last key
    NumberSteps, // 100 LONG steps between the first and the last key
};

struct BrowseSortOrder {
    std::string tab; // the sheet's tab text
    std::string key; // "CAT:KeyCategory"
    // Range limit: a filter over bound names, and the bound name whose change resets the
    // page. The saved value of the reset name is bound as "BRW<n>::Sort<i>:Reset:<name>".
    std::string filter;
    std::string resetName;
    BrowseLocator locator = BrowseLocator::None;
    std::string locatorField; // the key's first component: "CAT:Category"
    BrowseThumb thumb = BrowseThumb::Fixed;
    std::string thumbField; // the key's first component
    int thumbWidth = 0;     // characters of a text thumb field
    int thumbFlags = 1;     // characters the keys were expected to hold; the steps take theirs
};

// The list ordered by a field of the browse's file, or of a file joined to it, instead of a key
// (a clicked column).
struct BrowseColumnOrder {
    std::string order; // "+TUN:Artist", "-TUN:Time", "+CAT:Category"
    std::string field; // the ordered field: the locator types into it, the thumb steps on it
    // Reads the incremental locator's text as the field's value (a date typed into a date
    // column); empty: text as it is, a number field its leading number.
    std::function<rt::Value(const std::string&)> locatorValue;
    // A second look for a column whose order runs through two kinds of value (bare years, then
    // days): given the locator's text and the value of the row the first look found, where
    // to look next; nullopt stays there.
    std::function<std::optional<rt::Value>(const std::string&, const rt::Value&)> locatorAgain;
};

// A sort order with an incremental locator on `locatorField`, whose thumb (unless fixed)
// steps over the same field, `width` characters and `flags` character classes.
BrowseSortOrder IncrementalOrder(std::string tab, std::string key, std::string locatorField,
                                 BrowseThumb thumb, int width = 0, int flags = 1);

// An outer join of the browse's view: `key` of `file` takes the values of `parentFields` of
// the browse's file. A row without a match is still listed, with the joined fields blank.
struct BrowseJoin {
    rt::DataFile* file = nullptr;
    std::string key;                       // "ALB:KEYALBUMID"
    std::vector<std::string> parentFields; // "TUN:AlbumID"
};

// A range whose value is the first component of its sort order's key ("TUN:Media"): the
// view is placed at the range by key and ends where the key leaves it (comparing as the key
// does), in place of testing the range filter on every record of the file.
struct BrowseKeyedRange {
    int sortOrder = 0;     // 0-based
    std::string field;     // the key's first component
    std::string boundName; // the saved reset value's bound name, when not the default one
};

struct BrowseButtons {
    std::string select = "&Select";
    std::string insert = "&Insert";
    std::string change = "&Change";
    std::string remove = "&Delete";
    std::string close = "Cl&ose";
};

struct BrowseMember {
    std::string name; // the procedure: "BrowseCategories"
    rt::DataFile* file = nullptr;
    std::string title;
    std::string countTitle; // "Select Album - ": title with the file's record count; "" none
    std::string helpKeyword;
    std::string icon;
    std::string positionSection;     // "" neither restores nor saves the window position
    int minWidth = 0, minHeight = 0; // dialog units
    int resizerStrategy = 1;
    int listNumber = 1; // BRW1, BRW2 ...: the prefix of the page-queue names
    std::vector<BrowseSortOrder> sortOrders;
    std::vector<BrowseKeyedRange> keyedRanges;
    // Files joined to the view; their fields may stand among the page fields and in filters.
    std::vector<BrowseJoin> joins;
    // Fields of a row: the shown ones, then the hidden ones that identify the record. A
    // field of a joined file is copied back into that file's buffer with the row.
    std::vector<std::string> pageFields;
    // Page fields computed from the buffers as each row is read (a display title), by
    // name; they are not copied back into a buffer.
    std::vector<std::pair<std::string, std::function<rt::Value()>>> computedFields;
    std::string listFormat;
    // Headers of date columns that always hold a day number ("Last Played"): they take the
    // date picture setting only when it is a date picture, never a number picture.
    std::vector<std::string> dayColumns;
    std::string listMessage = "Browsing Records";
    std::string listTip; // the list's tip; "" none
    BrowseButtons buttons;
    // Popup: update part with rows and with an empty page, then the select part; an empty
    // update part shows no popup.
    std::string popupUpdate = "&Insert|&Change|&Delete|-|";
    std::string popupUpdateEmpty = "&Insert|~&Change|~&Delete|-|";
    std::string popupSelect = "&Select";
    // Members with popup items of their own see the chosen item first (1-based, separators
    // not counted); true when they handled it. Otherwise 1 Insert, 2 Change, 3 Delete,
    // 4 Select.
    std::function<bool(int item)> popupChoice;
    // A popup built by the member (its own items and greying); the text above otherwise.
    std::function<std::string(bool hasRows)> popupText;
    // Fills the cleared record before an insert (a range tab's value); gets the sort order.
    std::function<void(int sortOrder)> primeInsert;
    // The record form, called with CallRequest set; it reports through CallResponse.
    std::function<void()> form;
    // A test of the member's own on each record the view reads (the buffers hold it): a
    // record that fails it is passed over as one the filter leaves out (conditions on
    // related records, which the view's filter cannot express). Empty: every record.
    std::function<bool()> rowTest;
    bool quickScan = false;
    bool keepListFormat = false;  // keys "SRCF?Browse:<n>" in the position section
    bool selectMode = false;      // the member has a Select button
    std::string readErrorSubject; // warning 35; the file's label when empty
    // Names the filters may use besides the file's fields (window locals, globals).
    const rt::Bindings* names = nullptr;
    // The file-use protocol; empty: open the file when it is closed, close it at the end if
    // this browse opened it.
    std::function<void(rt::DataFile&)> acquireFile;
    std::function<void(rt::DataFile&)> releaseFile;
};

// ---- what the engine needs from its window ----------------------------------------------

struct BrowseRow {
    std::vector<rt::Value> values; // page fields, in the member's order
    // Page fields (0-based) shown as this text whatever their column's picture: a release
    // date holding a bare year.
    std::vector<std::pair<int, std::string>> shown;
    rt::Byte mark = 0;
    std::string position; // the view position, to read the record again and restart there
};

class BrowseSurface {
public:
    virtual ~BrowseSurface() = default;
    // Rows the list shows at its present height; asked at every load.
    virtual int VisibleRows() const = 0;
    // The page changed (rows, highlighted row 1-based or 0).
    virtual void ShowRows(const std::vector<BrowseRow>& rows, int highlighted) = 0;
    // Thumb 0..100 (101: beyond the last step) and whether the scroll bar shows.
    virtual void SetThumb(int position, bool scrollBarVisible) = 0;
    virtual void EnableChangeDelete(bool /*enabled*/) {}
    // Select mode: the Select button shown, enabled and made the default.
    virtual void ShowSelectButton(bool /*shown*/) {}
    virtual void SetTitle(const std::string& /*title*/) {}
    virtual void ShowLocator(const std::string& /*text*/) {}
    // Opens the popup at the mouse; the item chosen (1-based, separators not counted) or 0.
    virtual int PopupMenu(const std::string& /*text*/) { return 0; }
    virtual void SetBusy(bool /*busy*/) {}
    virtual void FocusList() {}
    // The browse posted itself a close-window event.
    virtual void RequestClose() {}
};

enum class BrowseScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

// ---- the engine ---------------------------------------------------------------------------

class BrowseEngine {
public:
    BrowseEngine(const BrowseMember& member, BrowseSurface& surface);
    ~BrowseEngine();
    BrowseEngine(const BrowseEngine&) = delete;
    BrowseEngine& operator=(const BrowseEngine&) = delete;

    // Opening: takes over CallRequest (select mode with SelectRequest), opens the file and
    // the view; reads nothing yet. A pending right-button click is cleared by the caller.
    void Open();
    // Closing: releases the file, sets CallResponse to the response.
    void Close();

    // ---- events from the window ----
    void OpenedWindow(); // the first display
    void GainedFocus();  // forces a reload around the highlighted record
    void Resized();      // the same, at the new height
    void Scroll(BrowseScroll event);
    void ThumbDragged(int position); // 0..100
    // A typed character (one UTF-8 character); "\b" is Backspace.
    void Typed(std::string_view character);
    // The list reports a new highlighted row (1-based); with the right button: the popup.
    void NewSelection(int row, bool rightButton = false);
    void TabChosen(int sortOrder); // 0-based
    // Buttons and the alerted keys.
    void PressSelect();
    void PressInsert();
    void PressChange();
    void PressDelete();
    void PressClose();
    void DoubleClick();
    void CtrlEnter();
    void InsertKey() { PressInsert(); }
    void DeleteKey();
    void RightClick() { NewSelection(currentRow_, true); }
    // Re-reads the highlighted row into the record buffers (the joined files' too), as
    // before a call that works on the current record; false with an empty page.
    bool ReadCurrent();
    // A display refresh; `force` re-sets the view and reloads around the highlighted row.
    void Refresh(bool force);
    // The query filter: combined with a sort order's range as "(range) AND (query)", alone
    // on the others; "" drops it. Reloads the page; 36 (and the view warning) when the
    // filter cannot be used, the previous one then staying in force.
    int SetQuery(std::string_view query);
    const std::string& Query() const { return query_; }
    // Orders the list by a column and shows it from its first row (or, before the first
    // display, makes the first display do so). 36 when the order names no field of the
    // file or of its joins; the present order then stays.
    int OrderByColumn(const BrowseColumnOrder& order);
    // Back to the member's first sort order, at the highlighted record.
    void OrderByKey();
    // Shows the page around the record in the buffer (one a form added on its own), and
    // highlights it.
    void ShowBufferRecord();
    bool ColumnOrdered() const { return columnState_ >= 0 && chosenTab_ == columnState_; }
    // The value the current sort order's range holds (its saved reset value).
    rt::Value RangeValue() const;

    // ---- state, for the window and for tests ----
    const std::vector<BrowseRow>& Rows() const { return page_; }
    int CurrentRow() const { return currentRow_; } // 1-based, 0 with an empty page
    // The highlighted row, none with an empty page.
    const BrowseRow* HighlightedRow() const {
        if (currentRow_ < 1 || currentRow_ > static_cast<int>(page_.size()))
            return nullptr;
        return &page_[static_cast<std::size_t>(currentRow_ - 1)];
    }
    int Thumb() const { return thumb_; }
    bool ScrollBarVisible() const { return scrollBarVisible_; }
    bool ChangeDeleteEnabled() const { return !page_.empty(); }
    bool InSelectMode() const { return entryRequest_ == SelectRequestValue; }
    bool Closing() const { return closing_; }
    rt::Long Response() const { return response_; }
    int SortOrder() const { return sort_; }
    std::string PopupText() const;
    std::string LocatorText() const;
    const std::string& ListFormat() const { return format_; }
    // Records read through the view since the last ResetReadCount (rows, probes, thumb
    // table reads, and the re-reads of the highlighted record).
    std::int64_t ReadCount() const { return reads_; }
    void ResetReadCount() { reads_ = 0; }
    // The step table of the current sort order (texts or numbers as text), for tests.
    std::vector<std::string> StepTable() const;

private:
    static constexpr rt::Long SelectRequestValue = 4;
    enum class Reload { AtViewPosition, AroundCurrent, FromTop, FromBottom };
    struct SortState;

    // reading
    int Load(int count, bool forward);
    void ReloadPage(Reload mode);
    void LocateAtKeyValue(int components);
    void LocateAtRecord();
    void Locate(bool exactRecord, int components);
    void ResetView();
    bool ReadHighlighted();
    void ReadJoined();
    void BuildThumbTable();
    void PlaceThumb();
    BrowseRow MakeRow();
    void CopyRowToBuffer(int row);
    void ClearKeyTail(int fromComponent);
    bool ViewNext();
    bool ViewPrevious();
    int ReadView(bool forward);
    bool InRange() const;
    void StartView();
    int LeadComponents() const;
    void ReadFailed();

    // events
    void AfterScroll(bool shortLoad, bool lineUp);
    void HandleNewSelection(bool rightButton);
    void PostNewSelection();
    void DisplayRefresh();
    void FirstDisplay();
    void StepLocate(std::string_view character);
    void IncrementalLocate(std::string_view character);
    void CallForm(rt::Long request);
    void Publish();
    int ApplyFilter(SortState& s, const std::string& query);
    void JoinView(SortState& s);

    const BrowseMember& m_;
    BrowseSurface& surface_;
    rt::DataFile& file_;
    std::unique_ptr<rt::Bindings> names_;
    std::unique_ptr<rt::View> view_;
    std::vector<std::unique_ptr<SortState>> sorts_;
    std::vector<std::pair<rt::DataFile*, int>> pageFields_;
    std::vector<int> releaseDates_; // page fields (0-based) holding release dates
    std::string releasePicture_;    // the date setting their columns show them through
    std::string query_;
    std::string format_;
    // The column order's own sort order, kept while its state (sorts_[columnState_]) uses it.
    std::unique_ptr<BrowseSortOrder> columnDecl_;
    int columnState_ = -1;

    std::vector<BrowseRow> page_;
    int currentRow_ = 0;
    rt::Long entryRequest_ = 0;
    rt::Long currentRequest_ = 0;
    rt::Long response_ = 2;
    int sort_ = -1; // -1 until the first display
    int chosenTab_ = 0;
    bool resetRequired_ = false;
    bool refreshForced_ = false;
    bool initialised_ = false;
    bool newSelectionPosted_ = false;
    bool loadEnabled_ = true;
    bool quickScanOn_ = false;
    bool closing_ = false;
    bool openedFile_ = false;
    bool opened_ = false;
    int thumb_ = 0;
    bool scrollBarVisible_ = false;
    bool dirty_ = true;
    int shownRow_ = -1; // the highlight the list last got
    std::int64_t reads_ = 0;
};

// Replaces the date pictures of a list format ("@D..@") by the date picture setting. The
// columns headed by one of `dayColumns` keep theirs unless the setting is a date picture.
std::string ApplyDateFormat(std::string_view format, std::string_view dateFormat,
                            const std::vector<std::string>& dayColumns = {});

} // namespace tdp
