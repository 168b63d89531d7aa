// The ordered child list inside a record form: the records that belong to the form's record
// in the order of their numbers (an album's songs by side and track, a playlist's entries),
// as a page-loaded list (browse_engine.h) on the form's window, with Add, Change and Delete
// through the child's own form and the four moves that renumber the children.
//
// A new child goes right behind the child that was highlighted when Add was pressed; a
// deleted child leaves no gap in the numbers. Calls that let other threads run (the child's
// form, the moves, the member's own actions) run through the form's Ask, so the form keeps
// its record meanwhile.
//
// One engine; a member is a table (ChildListMember) and its departures, the way every
// browse is built.
#pragma once

#include "engines/browse_engine.h"
#include "engines/track_sequence.h"
#include "core/procedure_names.h"
#include "runtime/base/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Bindings;
class Window;
struct EventRecord;
} // namespace rt

namespace tdp {

class ChildList;
class RecordForm;

// Where a child stands among its parent's children: its number, and the side it is numbered
// on where each side starts again from 1 (an album's songs); 0 otherwise.
struct ChildPlace {
    std::int64_t number = 0;
    rt::Byte side = 0;
};

struct ChildListMember {
    std::string name;               // the form's procedure, "UpdateAlbum"
    rt::DataFile* file = nullptr;   // the children
    rt::DataFile* parent = nullptr; // the form's file: its fields are names the range uses
    std::string key;                // the children in number order: "TUN:KeyAlbumID"
    std::string range;              // "TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID"
    // Names the range uses besides the parent's fields, bound for this form's list only
    // (a value each window holds for itself).
    std::function<void(rt::Bindings&, RecordForm&)> bindNames;
    std::string rangeName;          // the parent's field whose change resets the list
    std::string stepField;          // the step locator's and the thumb's field
    int numberColumn = 0;           // the page field that holds a child's number
    // The columns: page fields, list format, and the files joined to the view.
    std::function<void(BrowseMember&)> columns;
    bool quickScan = false;
    std::string readErrorSubject;
    // The list's layout kept in the position file ("" not kept): section and list name.
    std::string layoutSection;
    std::string layoutList;

    // Controls: the list, its sheet and the 1-based tab it stands on when that tab is not
    // shown at first (0: no such sheet), and the buttons; no Copy button with copy 0.
    int list = 0;
    int sheet = 0;
    int tab = 0;
    int add = 0, copy = 0, change = 0, remove = 0;
    int moveUp = 0, moveTop = 0, moveDown = 0, moveBottom = 0;
    // Double click, Ctrl+Enter and Delete press the Change and Delete buttons (when there is
    // a child) instead of acting on the list at once.
    bool keysPressButtons = false;

    // The child's form, called with the calling protocol.
    ProcName childForm;
    // The parent's key in the cleared child buffer, as a new child and the list's start need.
    std::function<void(RecordForm&)> prime;
    // The child in the buffer: where it stands.
    std::function<ChildPlace()> place;
    // The moves: the child in the buffer moved one way; a new child (in the buffer) placed
    // right behind the number `lowerBound`; after a delete, the numbers from `gone` on
    // closed up.
    std::function<void(SequenceMove)> move;
    std::function<void(rt::Long lowerBound)> placeNew;
    std::function<void(RecordForm&, ChildPlace gone)> closeGap;
    // Reads the highlighted child into the buffer; empty: the engine's ReadCurrent.
    std::function<bool(const BrowseEngine&)> readHighlighted;

    // Departures, each may be empty.
    // Before the child's form is called with `request`; true when the call is answered
    // without the form (CallResponse set).
    std::function<bool(RecordForm&, rt::Long request)> beforeForm;
    // After the list opened and after each call of the child's form: what the form shows of
    // all the children (a total).
    std::function<void(RecordForm&, rt::Window&)> summary;
    // The popup of the member's own, after a right click has highlighted the row; empty:
    // the engine's (Add, Change, Delete, as the buttons).
    std::function<void(ChildList&, rt::Window&)> popup;
    // A drag from the list ended on a list that takes it: sets the drop value.
    std::function<void(ChildList&, rt::Window&)> drag;
    // Something was dropped on the list.
    std::function<void(ChildList&, rt::Window&, const rt::EventRecord&)> drop;
    // A button of the member's own was pressed; true when it was one.
    std::function<bool(ChildList&, int control)> button;
};

class ChildList {
public:
    // Opens the list on the form's window and shows the parent's first children.
    ChildList(const ChildListMember& member, RecordForm& form, rt::Window& w);
    ~ChildList();
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    // Handles an event of the list or of one of its buttons (true), or notes one the form
    // handles too (a gain of focus, a resize: false).
    bool Event(const rt::EventRecord& ev);
    // Keeps the list's layout for the next call; at close, before the window goes.
    void SaveLayout();
    // Reads the page again around the highlighted child.
    void Reload();
    // Closes the list; the form's CallResponse stands.
    void Close();

    // Runs a call that lets other threads run, with the form's record kept meanwhile.
    void Nested(const std::function<void()>& action);
    // The same for a press of Add, Change or Delete, with the summary afterwards.
    void CallForm(const std::function<void()>& press);
    // The same, then the page read again (the call rewrote children).
    void Act(const std::function<void()>& action);

    BrowseEngine& Engine() { return *engine_; }
    RecordForm& Form() { return form_; }

private:
    void CallChildForm();
    void Key(const rt::EventRecord& ev);
    void KeyAction(const std::function<void()>& atOnce, int button);
    bool PressButton(int control);
    void Move(SequenceMove direction);
    bool ReadHighlighted();

    const ChildListMember& m_;
    RecordForm& form_;
    rt::Window& w_;
    std::unique_ptr<rt::Bindings> names_;
    BrowseMember browse_;
    std::unique_ptr<BrowseSurface> surface_;
    std::unique_ptr<BrowseEngine> engine_;
    rt::Long lowerBound_ = 0;  // the highlighted child's number when Add was pressed
    bool copyPending_ = false; // the next form call adds a copy
};

} // namespace tdp
