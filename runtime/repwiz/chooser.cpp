// The column chooser's model, the call that runs it, and the check of the orders it returns.
#include "runtime/base/text.h"
#include "runtime/repwiz/store.h"
#include "runtime/repwiz/wizard.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rt::repwiz {

namespace {

// Guards the store name alone. Init and StoreName hold it around each use of Store(), and
// StoreName returns a copy, so no reference outlives the lock.
std::mutex& NameLock() {
    static std::mutex m;
    return m;
}

std::string& Store() {
    static std::string name;
    return name;
}

ChooserRunner& Runner() {
    static ChooserRunner runner;
    return runner;
}

// Column names are matched without outer blanks and letter case, for kept names as well as for new
// ones.
bool SameName(std::string_view a, std::string_view b) {
    return Upper(Trim(a)) == Upper(Trim(b));
}

// A sort text without blanks and letter case, for comparing with the offered ones.
std::string Folded(std::string_view text) {
    // "Upper(Name), Id" becomes "UPPER(NAME),ID", so spacing and case do not make two orders
    // differ.
    std::string out;
    for (char c : Upper(text))
        if (c != ' ')
            out += c;
    return out;
}

// One letter for each flag, in the order of the on[] array in Finish. The constructor looks for
// the same letters, so a change here must be made in both places.
constexpr const char kFlagLetters[] = "HFPTS";

} // namespace

// Starts from what was kept under the request's title, or with nothing chosen when nothing was
// kept.
ChooserModel::ChooserModel(ChooserRequest request) : request_(std::move(request)) {
    const std::optional<Kept> kept = ReadKept(request_.title);
    if (!kept)
        return;
    // Add takes only offered columns not yet chosen, so a kept name that the report has dropped,
    // or one kept twice, is passed over silently.
    for (const auto& name : kept->columns)
        Add(name);
    // A kept order the report no longer offers is not taken.
    for (std::size_t i = 0; i < request_.sortOrders.size(); ++i)
        if (!kept->sortOrder.empty() &&
            Folded(request_.sortOrders[i].sort) == Folded(kept->sortOrder))
            sort_ = static_cast<int>(i) + 1;
    // This must follow the search for the sort order: the levels are limited by the fields of the
    // chosen order, and with sort_ still 0 they would be cut to 0.
    SetGroupLevels(kept->levels);
    auto has = [&](char c) { return kept->flags.find(c) != std::string::npos; };
    flags_ = {has('H'), has('F'), has('P'), has('T'), has('S')};
}

std::string ChooserModel::Shown(const Column& c) {
    // Columns without a caption still have to be told apart.
    return Trim(c.desc).empty() ? c.name : c.desc;
}

std::vector<Column> ChooserModel::Available() const {
    std::vector<Column> out;
    for (const auto& c : request_.offered) {
        const bool taken = std::any_of(chosen_.begin(), chosen_.end(),
                                       [&](const Column& d) { return SameName(d.name, c.name); });
        if (!taken)
            out.push_back(c);
    }
    // Sorted by the text the user sees, without regard to case. The stable sort leaves columns
    // with equal texts in the order they were offered.
    std::stable_sort(out.begin(), out.end(), [](const Column& a, const Column& b) {
        return Upper(Shown(a)) < Upper(Shown(b));
    });
    return out;
}

bool ChooserModel::Add(std::string_view name) {
    // Searching only the available columns refuses both unknown names and columns already chosen.
    for (const auto& c : Available()) {
        if (SameName(c.name, name)) {
            chosen_.push_back(c);
            return true;
        }
    }
    return false;
}

void ChooserModel::Remove(std::size_t index) {
    if (index < chosen_.size())
        chosen_.erase(chosen_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool ChooserModel::Move(std::size_t index, int by) {
    // Worked out as a signed number, so moving the first column up gives -1 and is refused instead
    // of wrapping round to a huge index.
    const auto to = static_cast<std::ptrdiff_t>(index) + by;
    if (index >= chosen_.size() || to < 0 || to >= static_cast<std::ptrdiff_t>(chosen_.size()))
        return false;
    std::swap(chosen_[index], chosen_[static_cast<std::size_t>(to)]);
    return true;
}

void ChooserModel::SetSortIndex(int index) {
    // 0 is the key order and n stands for sortOrders[n - 1]; an index out of range falls back to
    // 0.
    sort_ = index >= 0 && index <= static_cast<int>(request_.sortOrders.size()) ? index : 0;
    // The new order may have fewer fields: two levels become one when it has a single field.
    SetGroupLevels(levels_);
}

void ChooserModel::SetGroupLevels(int levels) {
    // Groups need fields to break on: at most as many as the order has.
    const int fields =
        sort_ == 0 ? 0 : static_cast<int>(SortFields(request_.sortOrders[sort_ - 1].sort).size());
    // A three-field order still allows only two levels, and the key order allows none.
    levels_ = std::clamp(levels, 0, std::min(2, fields));
}

std::optional<Choice> ChooserModel::Finish() const {
    // Without columns there is no report, and the kept choices are left as they were.
    if (chosen_.empty())
        return std::nullopt;
    Choice c;
    c.columns = chosen_;
    if (sort_ > 0)
        c.sortOrder = request_.sortOrders[sort_ - 1].sort;
    // Only the levels in use are filled in.
    for (int i = 0; i < levels_; ++i) {
        c.layout.head[i] = flags_.head;
        // A group asked for shows at least where it ends.
        c.layout.foot[i] = flags_.foot || !(flags_.head || flags_.page);
        c.layout.page[i] = flags_.page;
        c.layout.total[i] = flags_.total;
    }
    // Without groups, totals are the closing band's alone.
    if (levels_ == 0)
        c.layout.total[0] = flags_.total;
    c.layout.suppress = flags_.suppress;
    // Keeps the flags as the user set them, not the layout made from them: a footer forced on
    // above is not remembered as ticked.
    Kept k;
    for (const auto& col : chosen_)
        k.columns.push_back(col.name);
    k.sortOrder = c.sortOrder;
    k.levels = levels_;
    const bool on[] = {flags_.head, flags_.foot, flags_.page, flags_.total, flags_.suppress};
    for (int i = 0; i < 5; ++i)
        if (on[i])
            k.flags += kFlagLetters[i];
    WriteKept(request_.title, k);
    return c;
}

void Init(std::string_view storeName) {
    std::lock_guard<std::mutex> hold(NameLock());
    Store() = std::string(Trim(storeName));
}

std::string StoreName() {
    std::lock_guard<std::mutex> hold(NameLock());
    return Store();
}

ChooserRunner SetChooserRunner(ChooserRunner runner) {
    return std::exchange(Runner(), std::move(runner));
}

// Returns 1 with the choice filled in. On cancel, or when no column was chosen, it returns 0 and
// leaves the caller's choice untouched.
long Browse(const ChooserRequest& request, Choice& choice) {
    ChooserModel model(request);
    const bool ok = Runner() ? Runner()(model) : RunChooserWindow(model);
    if (!ok)
        return 0;
    std::optional<Choice> c = model.Finish();
    if (!c)
        return 0;
    choice = std::move(*c);
    return 1;
}

// Splits at commas and takes off an UPPER() around a field: "UPPER(Name), Id" gives "Name" and
// "Id". Empty items are skipped.
std::vector<std::string> SortFields(std::string_view sortText) {
    std::vector<std::string> out;
    std::string_view rest = sortText;
    while (!Trim(rest).empty()) {
        const auto comma = rest.find(',');
        std::string_view item = Trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        // "UPPER(" and ")" take 7 characters, so a longer item has something between them.
        // "UPPER(Name)" has 11, which leaves the 4 from position 6.
        if (item.size() > 7 && Upper(item.substr(0, 6)) == "UPPER(" && item.back() == ')')
            item = Trim(item.substr(6, item.size() - 7));
        if (!item.empty())
            out.emplace_back(item);
    }
    return out;
}

std::optional<std::string> ViewOrder(std::string_view sortText,
                                     const std::vector<SortOrder>& offered) {
    // A blank sort text is valid and means no order; an unknown one gives nullopt, so callers must
    // tell the two apart.
    if (Trim(sortText).empty())
        return std::string();
    const bool known = std::any_of(offered.begin(), offered.end(), [&](const SortOrder& o) {
        return Folded(o.sort) == Folded(sortText);
    });
    if (!known)
        return std::nullopt;
    // Each field gets a "+" and the fields are joined by commas: "UPPER(Name),Id" gives
    // "+Name,+Id".
    std::string order;
    for (const auto& f : SortFields(sortText))
        order += (order.empty() ? "+" : ",+") + f;
    return order;
}

} // namespace rt::repwiz
