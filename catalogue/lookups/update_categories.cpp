// The category form: one entry on CAT:Category; a new category is numbered at once.
#include "catalogue/lookups/lookups.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "engines/record_form.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Describes the category record form as one table, built on the first call and shared by later
// ones, and hands it to RunRecordForm, which runs the window. The entry is bound to CAT.Category,
// so the file's record buffer is both what the form shows and what it saves. The caller must
// therefore have filled that buffer and set CallRequest before calling UpdateCategories.
const RecordFormMember& Member() {
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateCategories;
        m.file = &Categories;
        m.title = "Update Categories";
        m.width = 193;
        m.height = 56;
        m.helpKeyword = "UpdateCategories";
        m.controls = [](rt::Window& w) {
            w.Prompt(kCategoryPrompt, "&Category:", {7, 12, 36, 10});
            w.Entry(kCategoryEntry, CAT.Category, "@s30", {48, 12, 137, 10});
            w.Button(kCategoryOk, "&Ok", {88, 34, 45, 14}).Icon("OK.ICO").Default();
            w.Button(kCategoryCancel, "Cancel", {140, 34, 45, 14}).Icon("CANCEL.ICO");
        };
        m.firstField = kCategoryEntry;
        m.okButton = kCategoryOk;
        m.cancelButton = kCategoryCancel;
        m.insertTitle = "Add Category";
        m.changeTitle = "Change Category";
        m.positionSection = "UpdateCategories";
        m.fields = {{kCategoryEntry, "CAT:Category"}};
        m.dittoKey = rt::key::CtrlQuoteLeft;
        m.dittoControl = kCategoryEntry;
        m.numberKey = &CAT_KeyCategoryID;
        // Both the number and the name must be unique, so a new category can clash on either one;
        // each key is paired with the name it goes by.
        m.uniqueKeys = {{&CAT_KeyCategoryID, "CAT:KeyCategoryID"},
                        {&CAT_KeyCategory, "CAT:KeyCategory"}};
        m.readErrorSubject = "Categories";
        m.snapshot = RelationSnapshotCategories;
        m.update = RelationUpdateCategories;
        m.remove = RelationDeleteCategories;
        return m;
    }();
    return m;
}

} // namespace

void UpdateCategories() {
    RunRecordForm(Member());
}

} // namespace tdp
