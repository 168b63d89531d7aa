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

#include "catalogue/browse_engine.h"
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

// Where the controls stand, in dialog units. Buttons are declared in the order given (the
// order the keyboard walks them).
struct BrowseDesign {
    int width = 0, height = 0;
    rt::Rect sheet;
    rt::Rect list;
    rt::Rect locator; // w == 0: the locator text is not shown
    std::vector<BrowseDesignButton> buttons;
    std::string listName = "?Browse:1"; // the list's name in the kept-format keys
};

// A member's departures from the family's window: controls of its own, every event shown
// first (true: handled, the family does nothing more with it), and a last look before the
// window closes.
struct BrowseDepartures {
    std::function<void(rt::Window&)> controls;
    std::function<bool(BrowseEngine&, rt::Window&, const rt::EventRecord&)> event;
    std::function<void(BrowseEngine&, rt::Window&)> closing;
};

// Runs a browse to its end: the procedure body of every browse window. The file is held
// through FileUse for the window's life; CallResponse is left as the protocol says.
void RunBrowse(const BrowseMember& member, const BrowseDesign& design,
               const BrowseDepartures& departures = {});

// The browses of the catalogue's small files.
void BrowseCategories();
void BrowseMedia();
void BrowseTDPTips();

// Their member tables and designs, for tests and for callers that look at them.
const BrowseMember& BrowseCategoriesMember();
const BrowseMember& BrowseMediaMember();
const BrowseMember& BrowseTDPTipsMember();

// Makes the three browses known by name, and their record forms, so the frame's menu and
// other windows start them.
void RegisterBrowses();

} // namespace tdp
