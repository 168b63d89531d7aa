// The categories browse: one column of category names, in name order, with the category form.
// The model member of the browse family: a member table and a design, nothing else.
#include "catalogue/lookups/lookups.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "engines/browse_window.h"

namespace tdp {

// Describes the categories browse in two tables and hands both to RunBrowse: the member says what
// is read, sorted and shown, the design places the sheet, the list and the buttons. Each table is
// a function-local static built on first use, so later calls share one constant object and changes
// to it belong inside the building lambda.
const BrowseMember& BrowseCategoriesMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kBrowseCategories;
        m.file = &Categories;
        m.title = "Categories";
        m.helpKeyword = "BrowseCategories";
        m.icon = "RORURE.ICO";
        m.positionSection = "BrowseCategories";
        m.minWidth = 50;
        m.minHeight = 50;
        m.resizerStrategy = 1;
        BrowseSortOrder byName;
        byName.tab = "CAT:KeyCategory";
        byName.key = "CAT:KeyCategory";
        byName.locator = BrowseLocator::Step;
        byName.locatorField = "CAT:Category";
        byName.thumb = BrowseThumb::TextSteps;
        byName.thumbField = "CAT:Category";
        byName.thumbWidth = 30;
        byName.thumbFlags = 1;
        m.sortOrders = {byName};
        // The id is named here beside the category although the list format has a single column.
        m.pageFields = {"CAT:Category", "CAT:CategoryID"};
        m.listFormat = "80L(2)|M~Category~L(2)@s30@";
        // The form is looked up by name when it is needed, so it must have been registered before
        // a record is edited.
        m.form = [] { CallProcedure(kUpdateCategories); };
        m.quickScan = true;
        m.selectMode = true;
        m.readErrorSubject = "Categories";
        return m;
    }();
    return m;
}

namespace {

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 258;
        d.height = 102;
        d.sheet = {4, 4, 250, 76};
        d.list = {8, 20, 242, 56};
        // One row with a step of 49, a width of 45 and a gap of 4; the last button ends at 205 +
        // 45 = 250, within the width of 258.
        d.buttons = {{kBrowseSelect, {9, 84, 45, 14}, ""},
                     {kBrowseInsert, {58, 84, 45, 14}, ""},
                     {kBrowseChange, {107, 84, 45, 14}, ""},
                     {kBrowseDelete, {156, 84, 45, 14}, ""},
                     {kBrowseClose, {205, 84, 45, 14}, "close.ico"}};
        return d;
    }();
    return d;
}

} // namespace

void BrowseCategories() {
    RunBrowse(BrowseCategoriesMember(), Design());
}

} // namespace tdp
