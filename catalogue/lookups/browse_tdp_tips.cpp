// The tips browse, reached while DbgMode is on: the tips of the day by number, with the tip
// form for adding, changing and deleting them.
#include "catalogue/lookups/lookups.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "engines/browse_window.h"

namespace tdp {

// The tips themselves are written here, while the DbgMode setting is on: the form it calls
// then edits the tip instead of showing the tip of the day.
const BrowseMember& BrowseTDPTipsMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kBrowseTDPTips;
        m.file = &TDPTips;
        m.title = "Tips";
        m.resizerStrategy = 2; // no position kept; minimum size: the designed one
        BrowseSortOrder byNumber;
        byNumber.tab = "Tips";
        byNumber.key = "TIP:KEYID";
        // A typed digit finds the first tip with that number or above.
        byNumber.locator = BrowseLocator::Step;
        byNumber.locatorField = "TIP:ID";
        byNumber.thumb = BrowseThumb::NumberSteps;
        byNumber.thumbField = "TIP:ID";
        m.sortOrders = {byNumber};
        m.pageFields = {"TIP:TIP", "TIP:ID"};
        m.listFormat = "80L(2)|M~Tip~L(2)@s255@";
        m.buttons.select.clear();
        m.buttons.insert = "&Add";
        m.popupUpdate.clear(); // no popup
        m.popupUpdateEmpty.clear();
        m.form = [] { CallProcedure(kUpdateTDPTips); };
        m.quickScan = false;
        m.selectMode = false;
        m.readErrorSubject = "TDPTips";
        return m;
    }();
    return m;
}

namespace {

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 168;
        d.height = 115;
        d.sheet = {4, 4, 160, 88};
        d.list = {8, 20, 152, 68};
        d.buttons = {{kBrowseInsert, {6, 96, 38, 14}, ""},
                     {kBrowseChange, {46, 96, 38, 14}, ""},
                     {kBrowseDelete, {86, 96, 38, 14}, ""},
                     {kBrowseClose, {126, 96, 38, 14}, ""}};
        return d;
    }();
    return d;
}

} // namespace

void BrowseTDPTips() {
    RunBrowse(BrowseTDPTipsMember(), Design());
}

} // namespace tdp
