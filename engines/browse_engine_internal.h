// The browse engine's own parts shared by its source files: the state of each sort order
// and the small text helpers of the locators. Not for members.
#pragma once

#include "engines/browse_engine.h"
#include "runtime/base/text.h"
#include "runtime/data/view.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tdp::browse_detail {

inline constexpr int kSteps = 100;
inline constexpr std::size_t kLocatorChars = 30;

// The first character of a text, upper-cased ("" for a blank text).
inline std::string FirstUpper(std::string_view text) {
    text = rt::LTrim(text);
    if (text.empty())
        return {};
    return rt::Upper(rt::CutChars(text, 1));
}

inline bool IsBlank(std::string_view character) {
    return rt::Trim(character).empty();
}

} // namespace tdp::browse_detail

namespace tdp {

// Per sort order: its view, resolved fields, step table, locator and range state.
struct BrowseEngine::SortState {
    const BrowseSortOrder* decl = nullptr;
    rt::Key key;
    std::vector<int> components; // field indexes of the key
    // The file of the locator and thumb fields: the browse's own, or for a column order a
    // file joined to it.
    rt::DataFile* fieldFile = nullptr;
    int locatorField = -1;
    int thumbField = -1;
    int rangeField = -1;
    // The reset name's field when a file of the view holds it: reading it fills it.
    rt::DataFile* resetFile = nullptr;
    int resetField = -1;
    std::unique_ptr<rt::View> view;
    bool viewOk = true;
    std::array<std::string, browse_detail::kSteps> textSteps{};
    std::array<std::int64_t, browse_detail::kSteps> numberSteps{};
    bool stepsBuilt = false;
    std::string locator; // incremental locator text, at most 30 characters
    int locatorLength = 0;
    rt::Value savedReset;
    // A column order's reading of the locator text (BrowseColumnOrder::locatorValue).
    std::function<rt::Value(const std::string&)> locatorValue;
    std::function<std::optional<rt::Value>(const std::string&, const rt::Value&)> locatorAgain;
    bool HasSteps() const { return decl->thumb != BrowseThumb::Fixed; }
};

} // namespace tdp
