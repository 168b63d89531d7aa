// The media and category drop lists of the song and album forms.
#include "engines/choice_lists.h"

#include "core/files.h"
#include "core/warnings.h"
#include "runtime/base/text.h"

#include <algorithm>

namespace tdp {

// Fills the media and category drop lists in the same way: the whole file is read until Next
// returns rt::ErrNoRecord, the entries are sorted by folded name, and the names go to the control.
// Another error shows a warning and returns false, leaving the vector partly filled and the
// control's items as they were.
bool LoadMediaChoices(std::vector<std::string>& media, rt::Window& w, int control) {
    media.clear();
    Media.Set();
    int error;
    while ((error = Media.Next()) == 0)
        media.push_back(MED.Media.str());
    if (error != rt::ErrNoRecord) {
        ShowWarningFor(35, "Media");
        return false;
    }
    std::sort(media.begin(), media.end(), [](const std::string& a, const std::string& b) {
        return rt::CompareFolded(a, b) < 0;
    });
    w.SetItems(control, media);
    return true;
}

bool LoadCategoryChoices(std::vector<std::pair<std::string, rt::Long>>& categories, rt::Window& w,
                         int control) {
    categories.clear();
    Categories.Set(CAT_KeyCategoryID);
    int error;
    while ((error = Categories.Next()) == 0)
        categories.emplace_back(CAT.Category.str(), static_cast<rt::Long>(CAT.CategoryID.Scaled()));
    if (error != rt::ErrNoRecord) {
        ShowWarningFor(35, "Categories");
        return false;
    }
    std::stable_sort(categories.begin(), categories.end(), [](const auto& a, const auto& b) {
        return rt::CompareFolded(a.first, b.first) < 0;
    });
    // Built from the sorted pairs, so a name's position in the control matches the position of its
    // id in `categories`.
    std::vector<std::string> names;
    for (const auto& c : categories)
        names.push_back(c.first);
    w.SetItems(control, names);
    return true;
}

} // namespace tdp
