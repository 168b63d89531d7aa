// The browse engine's answers to the window: focus, size, tabs, selection, scrolling, the
// scroll thumb and the two locators.
#include "engines/browse_engine.h"

#include "core/calling.h"
#include "core/settings.h"
#include "core/warnings.h"
#include "engines/browse_engine_internal.h"
#include "engines/thumb_steps.h"
#include "runtime/base/text.h"

#include <algorithm>

namespace tdp {

using namespace browse_detail;

// ---- window events ------------------------------------------------------------------------

void BrowseEngine::FirstDisplay() {
    DisplayRefresh();
    surface_.FocusList();
}

void BrowseEngine::OpenedWindow() {
    // Opening draws the list only while the engine is not initialised; otherwise it just publishes
    // the current state.
    if (!initialised_)
        FirstDisplay();
    Publish();
}

void BrowseEngine::GainedFocus() {
    // The flag is raised before either refresh runs, so it is already in place for the
    // DisplayRefresh inside FirstDisplay as well.
    refreshForced_ = true;
    if (!initialised_)
        FirstDisplay();
    else
        DisplayRefresh();
    Publish();
}

void BrowseEngine::Resized() {
    // A size change before the first display draws nothing; the flag stays set and the new size is
    // met by the display that comes later.
    refreshForced_ = true;
    if (initialised_)
        DisplayRefresh();
    Publish();
}

void BrowseEngine::TabChosen(int sortOrder) {
    // The choice is stored even when nothing is displayed yet, so a tab picked early is not lost.
    chosenTab_ = sortOrder;
    if (initialised_)
        DisplayRefresh();
    Publish();
}

void BrowseEngine::NewSelection(int row, bool rightButton) {
    // Rows count from 1. Row 0 (no choice) leaves the highlight where it was, and a row past the
    // end is held to the last one: row 12 on a page of 8 becomes 8.
    if (!page_.empty() && row >= 1)
        currentRow_ = std::min(row, static_cast<int>(page_.size()));
    HandleNewSelection(rightButton);
    Publish();
}

// Common tail of every completed scroll: places a stepless thumb, drops a half-typed locator, and
// posts the selection of the row now highlighted.
void BrowseEngine::AfterScroll(bool shortLoad, bool lineUp) {
    auto& s = *sorts_[sort_];
    if (!s.HasSteps()) {
        const bool full = static_cast<int>(page_.size()) >= std::max(1, surface_.VisibleRows());
        // Without steps the thumb knows only 0, 50 and 100. Six rows in a ten-row list give 0;
        // with a full page, a LineUp that finds no earlier record gives 0, a LineDown that finds
        // no later one gives 100, and a load that came up complete gives 50.
        thumb_ = !full ? 0 : shortLoad ? (lineUp ? 0 : 100) : 50;
    }
    if (s.decl->locator == BrowseLocator::Incremental) {
        // The typed text belonged to the row that was located, not to the one scrolled to. Text,
        // length and field are cleared together, so the next character starts a new search.
        s.locator.clear();
        s.locatorLength = 0;
        s.fieldFile->SetField(s.locatorField, rt::Value(""));
    }
    dirty_ = true;
    PostNewSelection();
}

void BrowseEngine::Scroll(BrowseScroll event) {
    // sort_ is negative while no order is in use, and AfterScroll indexes sorts_ with it, so this
    // test must come before any work. The state is still published.
    if (page_.empty() || sort_ < 0 || closing_) {
        Publish();
        return;
    }
    // At least one row is asked for, even when the list reports no visible rows.
    const int size = std::max(1, surface_.VisibleRows());
    int shortfall = 0;
    switch (event) {
    case BrowseScroll::LineUp:
        // The highlight moves inside the page first; a record is loaded only when it already
        // stands on row 1, and it then stays on row 1.
        if (currentRow_ > 1)
            --currentRow_;
        else
            shortfall = Load(1, false);
        break;
    case BrowseScroll::LineDown:
        if (currentRow_ < static_cast<int>(page_.size())) {
            ++currentRow_;
        } else {
            shortfall = Load(1, true);
            // Load may have changed the number of rows, so the last row is taken from the page
            // again instead of adding one.
            currentRow_ = static_cast<int>(page_.size());
        }
        break;
    case BrowseScroll::PageUp:
        shortfall = Load(size, false);
        // Records that could not be loaded are made up by moving the highlight. With 10 asked for
        // and 7 found the shortfall is 3, so row 5 becomes row 2; it stops at row 1.
        currentRow_ = std::max(1, currentRow_ - shortfall);
        break;
    case BrowseScroll::PageDown:
        shortfall = Load(size, true);
        // The mirror of PageUp: a shortfall of 3 moves row 5 to row 8, but not past the last row.
        currentRow_ = std::min(static_cast<int>(page_.size()), currentRow_ + shortfall);
        break;
    case BrowseScroll::Top:
    case BrowseScroll::Bottom: {
        // Nothing of the old page is kept. The view is started afresh and then read forwards for
        // Top or backwards for Bottom, so the page must be empty before Load runs.
        page_.clear();
        StartView();
        bool top = event == BrowseScroll::Top;
        shortfall = Load(size, top);
        // On an empty page both branches give 0, meaning no highlighted row.
        currentRow_ =
            top ? std::min(1, static_cast<int>(page_.size())) : static_cast<int>(page_.size());
        break;
    }
    }
    AfterScroll(shortfall > 0, event == BrowseScroll::LineUp);
    Publish();
}

void BrowseEngine::ThumbDragged(int position) {
    if (closing_ || sort_ < 0) {
        Publish();
        return;
    }
    // The ends of the bar go to the true first and last pages, not to a step. That leaves 2 to 99
    // for the table below, which is entries 1 to 98, inside its 100 places.
    if (position <= 1) {
        Scroll(BrowseScroll::Top);
        return;
    }
    if (position >= 100) {
        Scroll(BrowseScroll::Bottom);
        return;
    }
    auto& s = *sorts_[sort_];
    // A fixed thumb, or a table not built yet, has nothing to look up, so the drag only publishes.
    if (s.HasSteps() && s.stepsBuilt) {
        // The record buffer may hold another range value by now; the saved one is put back first
        // so that the search stays in the browse's range.
        if (s.rangeField >= 0)
            file_.SetField(s.rangeField, s.savedReset);
        if (s.decl->thumb == BrowseThumb::TextSteps)
            s.fieldFile->SetField(s.thumbField, rt::Value(s.textSteps[position - 1]));
        else
            s.fieldFile->SetField(s.thumbField, rt::Value(s.numberSteps[position - 1]));
        LocateAtKeyValue(LeadComponents() + 1);
    }
    Publish();
}

void BrowseEngine::Typed(std::string_view character) {
    if (!page_.empty() && sort_ >= 0 && !closing_) {
        switch (sorts_[sort_]->decl->locator) {
        case BrowseLocator::Step:
            StepLocate(character);
            break;
        case BrowseLocator::Incremental:
            IncrementalLocate(character);
            break;
        case BrowseLocator::None:
            break;
        }
        // A selection is posted after the key whatever the locator did with it, even when it
        // ignored the character.
        PostNewSelection();
    }
    Publish();
}

// Jumps by first letter. The same letter typed again steps down one row; when that row starts
// differently the search begins again. With Abba, Ace and Beck, typing A on Ace moves to Beck,
// whose B does not match, so A is searched for anew.
void BrowseEngine::StepLocate(std::string_view character) {
    if (character == "\b" || IsBlank(character))
        return;
    auto& s = *sorts_[sort_];
    const bool number = !s.fieldFile->Decl().fields[s.locatorField].IsText();
    const std::string typed = rt::Upper(rt::CutChars(character, 1));
    // This reads the buffer at each call, not once. The second test below depends on it, since
    // CopyRowToBuffer may have brought in another row between the two.
    auto first = [&] { return FirstUpper(s.fieldFile->GetField(s.locatorField).ToText()); };
    if (first() == typed) {
        if (currentRow_ < static_cast<int>(page_.size())) {
            ++currentRow_;
        } else {
            Load(1, true);
            currentRow_ = static_cast<int>(page_.size());
        }
        CopyRowToBuffer(currentRow_);
        dirty_ = true;
    }
    if (first() != typed) {
        if (number) {
            // A digit searches for its own value, so "7" gives 7. A letter, or a character of more
            // than one byte, gives 0.
            char c = typed.size() == 1 ? typed[0] : '\0';
            s.fieldFile->SetField(s.locatorField, rt::Value(c >= '0' && c <= '9' ? c - '0' : 0));
        } else {
            s.fieldFile->SetField(s.locatorField, rt::Value(typed));
        }
        if (s.rangeField >= 0)
            file_.SetField(s.rangeField, s.savedReset);
        ClearKeyTail(LeadComponents() + 1);
        LocateAtKeyValue(LeadComponents() + 1);
    } else {
        dirty_ = true; // highlight the current row
    }
}

// Each key changes the locator text by one character and searches again with the whole text. From
// "ab", typing c gives "abc" with length 3, and backspace returns to "ab" with length 2.
void BrowseEngine::IncrementalLocate(std::string_view character) {
    auto& s = *sorts_[sort_];
    if (character == "\b") {
        // With nothing typed there is nothing to undo, and the page stays as it is.
        if (s.locatorLength == 0)
            return;
        --s.locatorLength;
        s.locator = std::string(rt::CutChars(s.locator, static_cast<std::size_t>(s.locatorLength)));
    } else if (character == " ") {
        // The text is cut to the counted length before the space is added, and the length is
        // counted separately so that a typed space at the end counts as a character.
        s.locator = std::string(rt::CutChars(s.locator, static_cast<std::size_t>(s.locatorLength)));
        s.locator = std::string(rt::CutChars(s.locator + " ", kLocatorChars));
        ++s.locatorLength;
    } else if (!IsBlank(character)) {
        s.locator = std::string(rt::CutChars(s.locator, static_cast<std::size_t>(s.locatorLength)));
        s.locator = std::string(
            rt::CutChars(s.locator + std::string(rt::CutChars(character, 1)), kLocatorChars));
        ++s.locatorLength;
    } else {
        return;
    }
    // The column's own reading of the text comes first; the field's type decides only when there
    // is none.
    if (s.locatorValue)
        s.fieldFile->SetField(s.locatorField, s.locatorValue(s.locator));
    else if (s.fieldFile->Decl().fields[s.locatorField].IsText())
        s.fieldFile->SetField(s.locatorField, rt::Value(s.locator));
    else // a number key reads the typed text as a number; letters read as 0
        s.fieldFile->SetField(s.locatorField, rt::Value(rt::TextToInt(s.locator)));
    if (s.rangeField >= 0)
        file_.SetField(s.rangeField, s.savedReset);
    ClearKeyTail(LeadComponents() + 1);
    LocateAtKeyValue(LeadComponents() + 1);
    // The row found is in the buffer (its page fields, the ordered column's among them).
    if (s.locatorAgain && !page_.empty())
        if (auto again = s.locatorAgain(s.locator, s.fieldFile->GetField(s.locatorField))) {
            // The callback sees the typed text beside the value just found and may name a better
            // one to search for. An empty answer keeps the first result, and there is one second
            // search at most.
            s.fieldFile->SetField(s.locatorField, *again);
            if (s.rangeField >= 0)
                file_.SetField(s.rangeField, s.savedReset);
            ClearKeyTail(LeadComponents() + 1);
            LocateAtKeyValue(LeadComponents() + 1);
        }
}

} // namespace tdp

namespace tdp {

// ---- ordering by a column -------------------------------------------------------------------

int BrowseEngine::OrderByColumn(const BrowseColumnOrder& order) {
    // The browse's own file wins over the joined ones, which are tried in order until one has the
    // field. So a name held by several files means the first of them.
    rt::DataFile* owner = &file_;
    int field = file_.Decl().FieldIndex(order.field);
    for (std::size_t j = 0; field < 0 && j < m_.joins.size(); ++j) {
        owner = m_.joins[j].file;
        field = owner->Decl().FieldIndex(order.field);
    }
    if (field < 0 || !opened_)
        return rt::ErrInvalidFile;
    // The declaration lives on the heap because SortState keeps a plain pointer to it; moving the
    // owner into columnDecl_ later does not change that address.
    auto decl = std::make_unique<BrowseSortOrder>();
    decl->key = order.order;
    decl->locator = BrowseLocator::Incremental;
    decl->locatorField = order.field;
    // Steps run from the first value to the last: they fit an ascending order only.
    const bool descending = !order.order.empty() && order.order[0] == '-';
    const auto& fd = owner->Decl().fields[field];
    decl->thumb = descending ? BrowseThumb::Fixed
                  : fd.IsText() ? BrowseThumb::TextSteps
                                : BrowseThumb::NumberSteps;
    decl->thumbField = order.field;
    // Text steps are at most 50 wide, so a field of 80 gives 50 and one of 20 gives 20. Numbers
    // have no width.
    decl->thumbWidth = fd.IsText() ? std::min(fd.width, 50) : 0;
    decl->thumbFlags = 5;

    auto s = std::make_unique<SortState>();
    s->decl = decl.get();
    s->components = {field};
    s->fieldFile = owner;
    s->locatorField = field;
    s->thumbField = field;
    s->locatorValue = order.locatorValue;
    s->locatorAgain = order.locatorAgain;
    s->view = std::make_unique<rt::View>(file_);
    JoinView(*s); // first: the order may name a joined field
    // Both failures return before any member of the engine is changed, so the order in use stays
    // in force.
    if (s->view->Order(order.order) != 0)
        return rt::ErrInvalidFile;
    if (ApplyFilter(*s, query_) != 0)
        return rt::ErrInvalidFile;

    // All column orders share one slot behind the sort orders already there. With three of those
    // it is index 3, and later column orders replace its content.
    if (columnState_ < 0) {
        columnState_ = static_cast<int>(sorts_.size());
        sorts_.push_back(nullptr);
    }
    // The view being replaced is the one in use, so it is closed before its state is destroyed.
    if (sort_ == columnState_)
        sorts_[columnState_]->view->Close();
    // The state goes first and its declaration second; the other way round the old state would for
    // a moment point to a freed declaration.
    sorts_[columnState_] = std::move(s);
    columnDecl_ = std::move(decl);
    chosenTab_ = columnState_;
    if (!initialised_ || closing_)
        return 0; // the first display reads the first page in this order
    sort_ = columnState_;
    // The column's field is emptied before the reset, so the value of the last record read does
    // not carry over into the new order.
    owner->SetField(field, fd.IsText() ? rt::Value("") : rt::Value(0));
    ResetView();
    page_.clear();
    ReloadPage(Reload::FromTop);
    BuildThumbTable();
    PostNewSelection();
    Publish();
    return 0;
}

void BrowseEngine::ShowBufferRecord() {
    if (initialised_ && !closing_ && sort_ >= 0) {
        // The view is reset before the record is looked up, and the thumb table is built once the
        // page is settled.
        ResetView();
        LocateAtRecord();
        BuildThumbTable();
    }
    Publish();
}

void BrowseEngine::OrderByKey() {
    // Back to the first tab's order. The column's slot stays in sorts_ for the next OrderByColumn.
    chosenTab_ = 0;
    if (initialised_)
        DisplayRefresh();
    Publish();
}

} // namespace tdp
