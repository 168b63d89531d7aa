// What the pick lists do besides the browse family: the current tab and the category tabs.
#include "engines/select_list_tabs.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "engines/browse_window.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/window.h"

namespace tdp {

void CurrentTabStyle::Show(rt::Window& w, int order) {
    const int count = static_cast<int>(member_.sortOrders.size());
    if (bold_ >= 0 && bold_ < count) {
        w.SetTabBold(kBrowseFirstTab + bold_, false);
        w.SetTabCaption(kBrowseFirstTab + bold_, member_.sortOrders[bold_].tab);
    }
    bold_ = order;
    if (order >= 0 && order < count) {
        // The blanks widen the tab first, so the bold caption has room.
        w.SetTabCaption(kBrowseFirstTab + order, member_.sortOrders[order].tab + "   ");
        w.SetTabBold(kBrowseFirstTab + order, true);
    }
}

void SelectCategoryForList(BrowseEngine& engine) {
    CallRequest = SelectRequest;
    CallProcedure(kBrowseCategories);
    // The list's own request stands; the changed category reloads the page.
    CallResponse = ResponseCancelled;
    engine.GainedFocus();
}

const rt::Bindings& CategoryNames() {
    static const rt::Bindings* names = [] {
        auto* b = new rt::Bindings();
        rt::BindFields(*b, Categories);
        return b;
    }();
    return *names;
}

} // namespace tdp
