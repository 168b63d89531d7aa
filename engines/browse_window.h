// The window of every page-loaded browse, and the browses of the catalogue's small files.
//
// The engine (browse_engine.h) holds the rows and decides everything; the window only shows
// what the engine hands it and forwards every event: an immediate-mode list (the program
// answers scrolling, the list has exactly the visible rows, the engine drives the thumb), the
// sheet with a tab per sort order, the buttons the member has, the popup, keys, resizing,
// the kept window position and list format, and the file held through the use count.
//
// A browse procedure is a member table, a design and one call of RunBrowse. Started from the
// menu it runs on a thread of its own; called with CallRequest = SelectRequest it runs in
// select mode on the caller's thread and leaves the chosen record in the file's buffer.
#pragma once

#include "engines/browse_engine.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/window.h"

#include <functional>
#include <string>
#include <vector>

namespace tdp {

// Control numbers of a browse window. Buttons keep their number whatever their place.
enum BrowseControl : int {
    kBrowseSheet = 1,
    kBrowseList = 2,
    kBrowseLocator = 3, // the incremental locator's text, when the design has one
    kBrowseSelect = 4,
    kBrowseInsert = 5,
    kBrowseChange = 6,
    kBrowseDelete = 7,
    kBrowseClose = 8,
    kBrowseFirstTab = 10, // the tab of sort order i is kBrowseFirstTab + i
};

struct BrowseDesignButton {
    int control = 0; // kBrowseSelect ... kBrowseClose; the caption comes from the member
    rt::Rect rect;
    std::string icon;
};

// A button of the member's own (control kBrowseFirstOwn and up), answered by its hooks.
struct BrowseOwnButton {
    int control = 0;
    std::string caption;
    rt::Rect rect;
    std::string icon;
    std::string tip;
};

// The member's own controls are numbered from here; the hooks answer their events.
inline constexpr int kBrowseFirstOwn = 40;

// A text in the window (the locator's prompt, say).
struct BrowseDesignPrompt {
    int control = 0;
    std::string text;
    rt::Rect rect;
};

// Where the controls stand, in dialog units. Buttons are declared in the order given (the
// order the keyboard walks them).
struct BrowseDesign {
    int width = 0, height = 0;
    rt::Rect sheet;
    rt::Rect list;
    rt::Rect locator; // w == 0: the locator text is not shown
    std::vector<BrowseDesignButton> buttons;
    std::vector<BrowseOwnButton> ownButtons; // declared after the buttons
    std::vector<BrowseDesignPrompt> prompts;
    std::string listName = "?Browse:1"; // the list's name in the kept-format keys
    std::string dragId;                 // the list is a drag source with this id
};

// What a member with controls of its own adds to the window's life. Each may be empty.
struct BrowseHooks {
    // Declares controls of its own on the window before it opens.
    std::function<void(rt::Window&)> controls;
    // After the window opened and before the first event (enable, caption and tab setup).
    std::function<void(BrowseEngine&, rt::Window&)> opened;
    // Every event before the window's own handling; true when the member handled it.
    std::function<bool(BrowseEngine&, rt::Window&, const rt::EventRecord&)> event;
    // After every event, once the window and the member have handled it (a second list
    // that follows the first one's highlight).
    std::function<void(BrowseEngine&, rt::Window&, const rt::EventRecord&)> after;
    // After the event loop ended, before the window closes.
    std::function<void(BrowseEngine&, rt::Window&)> closing;
};

// The page as a list shows it: the page fields numbered from 1, then the mark and the view
// position, as the page queue lays them out.
class BrowsePageRows : public rt::ListRows {
public:
    explicit BrowsePageRows(std::vector<BrowseRow> rows);
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    rt::Value Field(int row, int field) const override;
    std::optional<std::string> Shown(int row, int field) const override;

private:
    std::vector<BrowseRow> rows_;
};

// A page-loaded list inside a record form: the engine's rows in `list`, and `changeDelete`
// (the buttons that need a highlighted row) enabled with the rows.
class FormListSurface : public BrowseSurface {
public:
    FormListSurface(rt::Window& w, int list, std::vector<int> changeDelete)
        : w_(w), list_(list), changeDelete_(std::move(changeDelete)) {}
    int VisibleRows() const override;
    void ShowRows(const std::vector<BrowseRow>& rows, int highlighted) override;
    void SetThumb(int position, bool visible) override;
    void EnableChangeDelete(bool enabled) override;
    int PopupMenu(const std::string& text) override;
    void FocusList() override;

private:
    rt::Window& w_;
    int list_;
    std::vector<int> changeDelete_;
};

// Scrolling, paging and the thumb of a page-loaded list: handled (true) or not an event of
// that kind (false).
bool ScrollListEvent(BrowseEngine& engine, rt::Window& w, int list, const rt::EventRecord& ev);

// Runs a browse to its end: the procedure body of every browse window. The file is held
// through FileUse for the window's life; CallResponse is left as the protocol says.
void RunBrowse(const BrowseMember& member, const BrowseDesign& design,
               const BrowseHooks& hooks = {});

} // namespace tdp
