// The media formats browse: one column of media names, in name order, with the media form.
#include "catalogue/lookups/lookups.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "engines/browse_window.h"

namespace tdp {

// Supplies the media browse as a member table and a layout, which BrowseMedia passes to RunBrowse.
// Both are built once, on first use, and shared by later calls. Unlike the categories browse it
// has its own button captions and popup texts, and it keeps the list format.
const BrowseMember& BrowseMediaMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kBrowseMedia;
        m.file = &Media;
        m.title = "Browse Media Formats";
        m.helpKeyword = "BrowseMedia";
        m.icon = "RORURE.ICO";
        m.positionSection = "BrowseMedia";
        m.resizerStrategy = 2; // minimum size: the designed one
        BrowseSortOrder byName;
        byName.tab = "MED:KeyMedia";
        byName.key = "MED:KeyMedia";
        byName.locator = BrowseLocator::Step;
        byName.locatorField = "MED:Media";
        byName.thumb = BrowseThumb::TextSteps;
        byName.thumbField = "MED:Media";
        byName.thumbWidth = 20;
        byName.thumbFlags = 1;
        m.sortOrders = {byName};
        m.pageFields = {"MED:Media"};
        m.listFormat = "80L(2)|M~Media~L(2)@s20@";
        m.buttons.insert = "&Add";
        m.buttons.close = "E&xit";
        m.popupUpdate = "&Add|&Change|&Delete|-|";
        // Has the same items in the same order as the text above, so an item keeps its number
        // whether or not the list is empty.
        m.popupUpdateEmpty = "&Add|~&Change|~&Delete|-|";
        m.form = [] { CallProcedure(kUpdateMedia); };
        m.quickScan = false;
        m.keepListFormat = true;
        m.selectMode = true;
        m.readErrorSubject = "Media";
        return m;
    }();
    return m;
}

namespace {

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 158;
        d.height = 157;
        d.sheet = {4, 4, 150, 116};
        d.list = {8, 20, 142, 96};
        // Two rows, at 124 and 140: with a height of 14 that leaves a gap of 2, and the lower row
        // ends at 154, within the height of 157. Select stands under Change and Close under
        // Delete, in the columns at 57 and 106.
        d.buttons = {{kBrowseInsert, {8, 124, 45, 14}, ""},
                     {kBrowseChange, {57, 124, 45, 14}, ""},
                     {kBrowseDelete, {106, 124, 45, 14}, ""},
                     {kBrowseSelect, {57, 140, 45, 14}, ""},
                     {kBrowseClose, {106, 140, 45, 14}, "CANCEL.ICO"}};
        return d;
    }();
    return d;
}

} // namespace

void BrowseMedia() {
    RunBrowse(BrowseMediaMember(), Design());
}

} // namespace tdp
