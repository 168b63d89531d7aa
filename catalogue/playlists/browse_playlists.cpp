// The playlist browse: every playlist by description, its form, its reports and the
// generator. Each call gets the highlighted playlist in the `PLD` buffer.
#include "catalogue/playlists/playlists.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "engines/browse_window.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Popup items without a button: posted to the window like the buttons' own.
constexpr int kPlaylistsReportWizard = kPlaylistsTop40 + 1;
// Both popup numbers are counted up from kPlaylistsTop40, so no other control of this window may
// take the next two numbers, or OwnEvent would mistake its events for these.
constexpr int kPlaylistsGenerate = kPlaylistsTop40 + 2;
// Each caption is used twice, on the button and in the popup text, so that the two read the same.
constexpr const char* kPrintCaption = "&Print";
constexpr const char* kTop40Caption = "&Top 40";

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 200;
        d.height = 176;
        d.sheet = {4, 4, 192, 132};
        d.list = {8, 20, 184, 112};
        d.buttons = {{kBrowseInsert, {8, 140, 58, 14}, ""},
                     {kBrowseChange, {71, 140, 58, 14}, ""},
                     {kBrowseDelete, {134, 140, 58, 14}, ""},
                     {kBrowseClose, {134, 158, 58, 14}, "close.ico"}};
        d.ownButtons = {
            {kPlaylistsPrint, kPrintCaption, {8, 158, 58, 14}, "", "Print playlist (basic format)"},
            {kPlaylistsTop40,
             kTop40Caption,
             {71, 158, 58, 14},
             "",
             "Print playlist in a top-?? chart format"}};
        return d;
    }();
    return d;
}

// Runs a procedure on the highlighted playlist (an empty list leaves `PLD` cleared).
void CallOnHighlighted(BrowseEngine& e, ProcName procedure) {
    // When no row can be read, the buffer may still hold a playlist from earlier; clearing it
    // keeps the called procedure from working on a record that is not highlighted.
    if (!e.ReadCurrent())
        PlaylistMaster.Clear();
    CallProcedure(procedure);
}

// Handles the accepted events of the two extra buttons and the two popup-only items. False passes
// an event on to the engine, which is how Add, Change, Delete and Close keep their standard
// behaviour.
bool OwnEvent(BrowseEngine& e, rt::Window&, const rt::EventRecord& ev) {
    if (ev.event != rt::Event::Accepted)
        return false;
    switch (ev.control) {
    case kPlaylistsPrint:
        CallOnHighlighted(e, kReportPlaylist);
        return true;
    case kPlaylistsTop40:
        // The chart report renumbers the entries it prints.
        CallOnHighlighted(e, kReportTop40);
        // The refresh has to follow the call, since the report changes the entries while it runs.
        e.Refresh(true);
        return true;
    case kPlaylistsReportWizard:
        // It renumbers the entries as the chart does.
        CallOnHighlighted(e, kReportWizardPlaylist);
        e.Refresh(true);
        return true;
    case kPlaylistsGenerate:
        CallOnHighlighted(e, kGeneratePlaylist);
        return true;
    default:
        return false;
    }
}

} // namespace

const BrowseMember& BrowsePlayListsMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kBrowsePlayLists;
        m.file = &PlaylistMaster;
        m.title = "Playlists";
        m.helpKeyword = "BrowsePlayLists";
        m.icon = "RORURE.ICO";
        m.positionSection = "BrowsePlayLists";
        m.minWidth = 50;
        m.minHeight = 50;
        m.resizerStrategy = 1;
        BrowseSortOrder byDescription;
        byDescription.tab = "Playlists";
        byDescription.key = "PLD:KEYPLAYLISTDESCRIPTION";
        byDescription.locator = BrowseLocator::Step;
        byDescription.locatorField = "PLD:PlaylistDescription";
        byDescription.thumb = BrowseThumb::TextSteps;
        byDescription.thumbField = "PLD:PlaylistDescription";
        byDescription.thumbWidth = 30;
        byDescription.thumbFlags = 7;
        m.sortOrders = {byDescription};
        // Only the description has a column; PLD:PlaylistID is carried with the row unseen.
        m.pageFields = {"PLD:PlaylistDescription", "PLD:PlaylistID"};
        m.listFormat = "80L(4)|M~Playlist Description~L(1)@S20@";
        m.listTip = "Right-Click for Options";
        // The empty first caption is that of Select: this list is for maintaining playlists, not
        // for picking one.
        m.buttons = {"", "&Add", "&Change", "&Delete", "Cl&ose"};
        m.popupText = [](bool hasRows) {
            // On an empty list only Change and Delete are greyed. The four items after them can
            // still be chosen, so CallOnHighlighted has to cope with there being no row.
            return std::string(hasRows ? "&Add|&Change|&Delete" : "&Add|~&Change|~&Delete") + "|" +
                   kPrintCaption + "|" + kTop40Caption + "|Report Wizard|-|Generate Play List";
        };
        m.popupChoice = [](int item) {
            // Indexed by popup position, so it must follow the sequence of popupText. Separators
            // take no number: Print is 4, Top 40 is 5, Report Wizard is 6 and Generate Play List
            // is 7. Item 6 therefore posts posted[2], kPlaylistsReportWizard.
            static const int posted[] = {kPlaylistsPrint, kPlaylistsTop40, kPlaylistsReportWizard,
                                         kPlaylistsGenerate};
            if (item < 4 || item > 7)
                return false; // Add, Change, Delete: the engine's own
            // Posting brings the choice to OwnEvent just as a button press would, and OwnEvent has
            // the engine needed to read the highlighted row, which this function is not given.
            rt::Post(rt::Event::Accepted, posted[item - 4]);
            return true;
        };
        m.form = [] { CallProcedure(kUpdatePlaylist); };
        m.readErrorSubject = "PlaylistMaster";
        return m;
    }();
    return m;
}

void BrowsePlayLists() {
    BrowseHooks hooks;
    hooks.event = OwnEvent;
    RunBrowse(BrowsePlayListsMember(), Design(), hooks);
}

} // namespace tdp
