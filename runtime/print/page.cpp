// Pages as display lists.
#include "runtime/print/page.h"

#include <algorithm>

namespace rt::print {

// The pointers lead into items and hold only until that vector changes. Texts at the same place
// keep their display order.
std::vector<const Item*> Page::Texts() const {
    std::vector<const Item*> out;
    for (const auto& it : items) {
        if (it.kind == ItemKind::Text)
            out.push_back(&it);
    }
    std::stable_sort(out.begin(), out.end(), [](const Item* a, const Item* b) {
        return a->rect.y != b->rect.y ? a->rect.y < b->rect.y : a->rect.x < b->rect.x;
    });
    return out;
}

// Searches in display order, not in the sorted order of Texts, and minds letter case.
const Item* Page::FindText(std::string_view text) const {
    for (const auto& it : items) {
        if (it.kind == ItemKind::Text && it.text == text)
            return &it;
    }
    return nullptr;
}

} // namespace rt::print
