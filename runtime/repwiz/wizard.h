// The report wizard: the column chooser that lets the user lay a list report out at each run
// (URBROWSE), the last choices it keeps per report title (REPWIZINIT), and the check that an
// order it hands back is one the report offered.
//
// ChooserModel is the chooser without its window: the columns offered and chosen, the sort
// order and the layout options. The window (chooser_window.cpp) only edits a model; tests
// drive a model directly, or stand in for the window (SetChooserRunner).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::repwiz {

// A column a report offers (TQRPTFIELD): its caption, the number of the designed control
// that shows it, its field name, and -1 when the report lets it be totalled.
struct Column {
    std::string desc;
    int control = 0;
    std::string name;
    int total = 0;
    bool operator==(const Column&) const = default;
};

// A field of the report's record (TQFIELD).
struct Field {
    std::string desc;
    std::string name;
    bool isString = true;
};

// A named sort order: "UPPER(TUN:Artist),UPPER(TUN:Title)".
struct SortOrder {
    std::string desc;
    std::string sort;
};

// The layout options, for the two group levels the first two sort fields make (a level is
// in use when it has a header, a footer or a page break): a header with the group's value, a
// footer, a new page for each group, totals in the footer (any totals flag also makes a
// closing band after the last record); and repeated values left blank.
struct Layout {
    std::array<std::uint8_t, 2> head{};
    std::array<std::uint8_t, 2> foot{};
    std::array<std::uint8_t, 2> page{};
    std::array<std::uint8_t, 2> total{};
    std::uint8_t suppress = 0;
    bool operator==(const Layout&) const = default;
};

// What the chooser hands back.
struct Choice {
    std::vector<Column> columns; // chosen, in print order
    std::string sortOrder;       // one of the offered orders' texts, or empty
    Layout layout;
    std::string text; // at most 40 characters
};

struct ChooserRequest {
    std::vector<Column> offered; // shown by caption (a blank caption by the field name)
    std::string title;
    std::vector<Field> fields;
    std::vector<SortOrder> sortOrders;
    std::string icon; // the window's icon file; empty: none
};

// The chooser's state while it is open.
class ChooserModel {
public:
    // Starts from the choices last made under the request's title (columns still offered,
    // an order still offered; anything else is dropped).
    explicit ChooserModel(ChooserRequest request);

    const ChooserRequest& Request() const { return request_; }
    // The captions the lists show.
    static std::string Shown(const Column& c);
    // Offered columns not chosen yet, by caption.
    std::vector<Column> Available() const;
    const std::vector<Column>& Chosen() const { return chosen_; }

    // By field name; false when that column is not offered or already chosen.
    bool Add(std::string_view name);
    void Remove(std::size_t index);
    // Moves a chosen column one place up (-1) or down (+1); false at either end.
    bool Move(std::size_t index, int by);

    // 0 = none, else 1-based into the offered orders.
    int SortIndex() const { return sort_; }
    void SetSortIndex(int index);
    // How many of the order's leading fields make groups (0 to 2).
    int GroupLevels() const { return levels_; }
    void SetGroupLevels(int levels);

    // The five options as the window shows them; they apply to every group level in use.
    struct Options {
        bool head = false, foot = false, page = false, total = false, suppress = false;
    };
    Options Flags() const { return flags_; }
    void SetFlags(Options flags) { flags_ = flags; }

    // OK: the choice, and the choices kept for the next run under the title. Nothing
    // chosen is refused (nullopt).
    std::optional<Choice> Finish() const;

private:
    ChooserRequest request_;
    std::vector<Column> chosen_;
    int sort_ = 0;
    int levels_ = 0;
    Options flags_;
};

// REPWIZINIT: where the chooser keeps its last choices ("RptWiz.tps" in the catalogue's
// folder). Without it nothing is kept.
void Init(std::string_view storeName);
std::string StoreName();

// URBROWSE: 1 with `choice` filled, 0 when the user cancelled (choice untouched).
long Browse(const ChooserRequest& request, Choice& choice);

// Stands in for the chooser's window (tests); returns the previous runner. The runner
// edits the model and returns false for Cancel.
using ChooserRunner = std::function<bool(ChooserModel& model)>;
ChooserRunner SetChooserRunner(ChooserRunner runner);
// The chooser's window itself.
bool RunChooserWindow(ChooserModel& model);

// The order a view takes for a sort text the chooser returned: "+TUN:Artist,+TUN:Title"
// for "UPPER(TUN:Artist),UPPER(TUN:Title)". Only a text equal to one of the offered orders
// (letter case and blanks aside) is taken; any other is refused (nullopt). Empty stays empty.
std::optional<std::string> ViewOrder(std::string_view sortText,
                                     const std::vector<SortOrder>& offered);
// The field names of a sort text, in order ("UPPER(...)" taken off).
std::vector<std::string> SortFields(std::string_view sortText);

} // namespace rt::repwiz
