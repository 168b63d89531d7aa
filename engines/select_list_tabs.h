// What the pick lists do besides the family: the current tab shown bold with three blanks
// after its caption, and the "Select Category" button and names of the category tabs.
#pragma once

#include "engines/browse_engine.h"

#include <string>
#include <vector>

namespace rt {
class Window;
}

namespace tdp {

class CurrentTabStyle {
public:
    explicit CurrentTabStyle(const BrowseMember& member) : member_(member) {}
    // Restores the tab shown bold before and styles the tab of sort order `order` (0-based).
    void Show(rt::Window& w, int order);

private:
    const BrowseMember& member_;
    int bold_ = -1;
};

// "Select Category": the category list in select mode; whatever category it leaves in the
// category buffer (picked, or highlighted when it was closed) ranges the list from then on.
void SelectCategoryForList(BrowseEngine& engine);

// The names of the category record, besides the list's own file: the category tabs range
// and show the pick lists by the category read into that buffer.
const rt::Bindings& CategoryNames();

} // namespace tdp
