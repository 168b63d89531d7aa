// The column chooser's window: the offered columns on the left, the chosen ones in print
// order on the right, the sort order, how many of its fields make groups, and the layout
// options; OK or Cancel.
#include "runtime/repwiz/wizard.h"
#include "runtime/ui/window.h"

namespace rt::repwiz {

namespace {

enum ChooserControl : int {
    kAvailablePrompt = 1,
    kAvailable,
    kAdd,
    kRemove,
    kUp,
    kDown,
    kChosenPrompt,
    kChosen,
    kSortPrompt,
    kSort,
    kGroupPrompt,
    kGroup,
    kHead,
    kFoot,
    kPage,
    kTotal,
    kSuppress,
    kOk,
    kCancel,
};

// The index is the number of group levels, 0 to 2, the range SetGroupLevels keeps to.
const char* const kGroupTexts[] = {"No groups", "First sort field", "First two sort fields"};

// Shows a ChooserModel and passes the user's actions on to it. Columns, sort order and levels
// change in the model at once, and the controls are then redrawn from it. The check boxes work on
// bound bytes here, and these reach the model only on OK.
class ChooserWindow {
public:
    explicit ChooserWindow(ChooserModel& model)
        : m_(model), w_("Report Wizard - " + model.Request().title, 300, 200) {}

    // Returns true only after OK with at least one column chosen. The result itself stays in the
    // model, from which Browse takes it.
    bool Run() {
        Declare();
        w_.Open();
        // The key order takes row 1, so row n stands for the model's sort index n - 1. That is why
        // 1 is added or taken off wherever the two meet.
        orders_ = {"(Key order)"};
        for (const auto& o : m_.Request().sortOrders)
            orders_.push_back(o.desc);
        w_.SetItems(kSort, orders_);
        w_.SetItems(kGroup, {std::begin(kGroupTexts), std::end(kGroupTexts)});
        const auto f = m_.Flags();
        // The model may hold flags kept from an earlier run; the boxes start from those.
        head_ = f.head, foot_ = f.foot, page_ = f.page, total_ = f.total, suppress_ = f.suppress;
        ShowLists();
        ShowGroups();
        bool ok = false;
        while (auto ev = w_.Accept()) {
            if (ev->event == Event::OpenWindow) {
                w_.Select(kAvailable);
                continue;
            }
            if (ev->event != Event::Accepted)
                continue;
            switch (ev->control) {
            case kAdd:
                if (const int row = w_.Choice(kAvailable); row > 0) {
                    // available_ holds the columns in the order shown, so the row leads to the
                    // name that the model looks up.
                    m_.Add(available_[static_cast<std::size_t>(row - 1)].name);
                    // The added column leaves this list, so the same row now holds the next one
                    // and repeated presses add columns in turn.
                    ShowLists(row);
                }
                break;
            case kRemove:
                if (const int row = w_.Choice(kChosen); row > 0) {
                    m_.Remove(static_cast<std::size_t>(row - 1));
                    ShowLists(0, row);
                }
                break;
            case kUp:
            case kDown:
                if (const int row = w_.Choice(kChosen); row > 0) {
                    const int by = ev->control == kUp ? -1 : 1;
                    // The highlight follows the moved column: row 3 moved up is shown at row 2. At
                    // either end Move returns false and nothing is redrawn.
                    if (m_.Move(static_cast<std::size_t>(row - 1), by))
                        ShowLists(0, row + by);
                }
                break;
            case kSort:
                m_.SetSortIndex(w_.Choice(kSort) - 1);
                // A new order can lower the group levels, so the group controls have to be redrawn
                // too.
                ShowGroups();
                break;
            case kGroup:
                m_.SetGroupLevels(w_.Choice(kGroup) - 1);
                // The model may allow fewer levels than were picked. "First two sort fields" with
                // a one-field order drops to one level, and the redraw shows that.
                ShowGroups();
                break;
            case kOk:
                // The check boxes' state must be in the bound bytes before the flags are made from
                // them.
                w_.Update();
                m_.SetFlags({head_ != 0, foot_ != 0, page_ != 0, total_ != 0, suppress_ != 0});
                // Checked here so that the user can still pick a column: Finish would give
                // nothing, and Browse would then answer as if the window had been cancelled.
                if (m_.Chosen().empty()) {
                    Beep();
                    w_.Select(kAvailable);
                    break;
                }
                ok = true;
                // Only asks the window to close; the loop ends when Accept yields nothing more.
                w_.Post(Event::CloseWindow);
                break;
            case kCancel:
                w_.Post(Event::CloseWindow);
                break;
            default:
                break;
            }
        }
        return ok;
    }

private:
    void Declare() {
        w_.Dialog().Centered();
        w_.SetFont("MS Sans Serif", 8);
        if (!m_.Request().icon.empty())
            w_.SetWindowIcon(m_.Request().icon);
        w_.Prompt(kAvailablePrompt, "Available columns:", {6, 6, 110, 10});
        // Each list's column fits beside its scroll bar: nothing to scroll sideways.
        w_.List(kAvailable, {6, 17, 110, 100}, "96L(1)@s40@");
        w_.Button(kAdd, "&Add >", {122, 30, 56, 14});
        w_.Button(kRemove, "< &Remove", {122, 48, 56, 14});
        w_.Button(kUp, "Move &Up", {122, 72, 56, 14});
        w_.Button(kDown, "Move &Down", {122, 90, 56, 14});
        w_.Prompt(kChosenPrompt, "Columns to print:", {184, 6, 110, 10});
        w_.List(kChosen, {184, 17, 110, 100}, "96L(1)@s40@");
        w_.Prompt(kSortPrompt, "&Sort order:", {6, 124, 60, 10});
        w_.DropList(kSort, Bind(sortText_), {70, 123, 120, 12});
        w_.Prompt(kGroupPrompt, "&Group on:", {6, 140, 60, 10});
        w_.DropList(kGroup, Bind(groupText_), {70, 139, 120, 12});
        w_.Check(kHead, "Group &headers", Bind(head_), {198, 124, 96, 10});
        w_.Check(kFoot, "Group &footers", Bind(foot_), {198, 135, 96, 10});
        w_.Check(kPage, "&New page per group", Bind(page_), {198, 146, 96, 10});
        w_.Check(kTotal, "&Totals", Bind(total_), {198, 157, 96, 10});
        w_.Check(kSuppress, "Blank re&peated values", Bind(suppress_), {6, 158, 120, 10});
        w_.Button(kOk, "OK", {184, 178, 53, 16}).Default();
        w_.Button(kCancel, "Cancel", {241, 178, 53, 16});
    }

    // Both lists again, with a row highlighted in each (0: the first).
    void ShowLists(int availableRow = 0, int chosenRow = 0) {
        // Read again before the list is filled, so that the rows shown and the rows looked up by
        // kAdd stay the same.
        available_ = m_.Available();
        std::vector<std::string> left, right;
        for (const auto& c : available_)
            left.push_back(ChooserModel::Shown(c));
        for (const auto& c : m_.Chosen())
            right.push_back(ChooserModel::Shown(c));
        w_.SetItems(kAvailable, left);
        w_.SetItems(kChosen, right);
        // Keeps the row within the list. After adding row 5 of five, four are left and row 4 is
        // highlighted; row 0 becomes the first, and an empty list gets no highlight.
        auto clamp = [](int row, std::size_t n) {
            return n == 0 ? 0 : std::clamp(row, 1, static_cast<int>(n));
        };
        w_.SetChoice(kAvailable, clamp(availableRow, left.size()));
        w_.SetChoice(kChosen, clamp(chosenRow, right.size()));
    }

    // Groups need an order to break on; the group options need groups.
    void ShowGroups() {
        // The drop lists show their bound texts.
        sortText_ = orders_[static_cast<std::size_t>(m_.SortIndex())];
        // Both texts are set from the model and not from the user's pick, so a level or order the
        // model has corrected is shown as it now stands.
        groupText_ = kGroupTexts[m_.GroupLevels()];
        w_.SetChoice(kSort, m_.SortIndex() + 1);
        w_.SetChoice(kGroup, m_.GroupLevels() + 1);
        // The key order gives no fields to group on, so the list is off while it is chosen.
        w_.Enable(kGroup, m_.SortIndex() > 0);
        // Totals stay available without groups, since the model then uses them for the closing
        // band. kSuppress is not in the list because it does not depend on groups.
        for (int n : {kHead, kFoot, kPage, kTotal})
            w_.Enable(n, m_.GroupLevels() > 0 || n == kTotal);
        // Brings the newly set bound texts onto the screen.
        w_.Display();
    }

    ChooserModel& m_;
    Window w_;
    std::vector<Column> available_;
    std::vector<std::string> orders_;
    std::string sortText_, groupText_;
    Byte head_ = 0, foot_ = 0, page_ = 0, total_ = 0, suppress_ = 0;
};

} // namespace

bool RunChooserWindow(ChooserModel& model) {
    // The window lasts just for this call; the caller's model keeps the columns, order, levels and
    // flags.
    return ChooserWindow(model).Run();
}

} // namespace rt::repwiz
