// The columns of an explorer view's list: the view's column table, the queue of every
// column it can show and the queue of the shown ones (the list's layout, left to right),
// the order a column gives the list, and the list format built from the shown columns or
// read back from a kept one.
//
// Plain C++: the explorer window and the format dialog edit these queues and hand the
// composed format to the list; tests drive them without a window.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

// One row of a view's column table.
struct XploreColumnDef {
    const char* field;       // "TUN:Artist": what orders and locates
    const char* description; // the name in the format dialog
    int defaultWidth;        // dialog units, for a column the user adds
    const char* header;
    const char* picture; // "@s50"
    bool shown;          // shown as designed
    int pageField;       // the page field (1-based) the column shows
};

// A column record of the two queues.
struct XploreColumn {
    std::string field;
    std::string description;
    bool checked = false; // all-columns queue: shown (the dialog's check mark)
    int pageField = 0;
    int seq = 0; // all columns: table row; shown columns: place, 1 = leftmost
    int col = 0; // all columns: table row when shown at load, else 0; shown: = seq
    std::string header;
    int headerOffset = 0;
    std::string picture;
    char headerJust = 'L';
    int width = 0; // dialog units
    char just = 'L';
    int dataOffset = 0;
    bool underline = false;
    bool fixed = false;
    bool border = false;
    bool resizable = false;
    bool display = false;
    bool descending = false;
    bool designed = false; // shown as designed
    bool viewField = true;
    bool sortable = true;
};

class XploreColumns {
public:
    // Both queues from the table; the shown columns in table order.
    void Load(std::span<const XploreColumnDef> table);

    const std::vector<XploreColumn>& All() const { return all_; }
    const std::vector<XploreColumn>& Shown() const { return shown_; }
    std::vector<XploreColumn>& Shown() { return shown_; }
    // The shown column at a place (1-based), or nullptr.
    XploreColumn* AtPlace(int place);
    const XploreColumn* AtPlace(int place) const;
    // The place of the shown column with that page field, 0 when it is not shown.
    int PlaceOf(int pageField) const;

    // The order expression of the column at a place: "UPPER(TUN:Artist)" for a text
    // picture ("-UPPER(...)" descending), the field label otherwise ("-" descending); blank
    // for no column or one outside the view.
    std::string OrderExpression(int place) const;
    // The same order as a view takes it ("+TUN:Artist", "-TUN:Time"); only the field labels
    // of the column table ever reach it.
    std::string ViewOrder(int place) const;

    // The list format of the shown columns, renumbering their places; `marker` goes in
    // front of the header of the column at `markerPlace` (0: none).
    std::string Compose(int markerPlace = 0, char marker = ' ');
    // Takes a list format as the layout: each of its columns that shows the page field of a
    // column of the table becomes that shown column with the format's width, header,
    // picture, justification and flags. Columns of unknown page fields, and a second column
    // of the same field, are left out. False (nothing changed) when the text is no format
    // or names no column of the table.
    bool Parse(std::string_view format);

    // The format dialog's edits. False (and nothing changed) where they only beep.
    bool MoveLater(int place);
    bool MoveEarlier(int place);
    bool Add(int pageField); // at the right end
    bool Hide(int place);
    // The designed columns in the designed order (the designed format as parsed at open).
    void RestoreDesigned();
    // Keeps the present layout as the designed one (once, after the designed format).
    void KeepAsDesigned() { designed_ = shown_; }

private:
    void Renumber();
    std::vector<XploreColumn> all_;
    std::vector<XploreColumn> shown_;
    std::vector<XploreColumn> designed_;
};

// The list settings an explorer view keeps in the position file, per list.
struct XploreListSettings {
    std::string designedFormat;              // compared with the kept one at open
    int x = 0, y = 0, width = 0, height = 0; // dialog units
    int lineHeight = 0;
    bool hscroll = true, vscroll = true;
    std::string font;
    int points = 0;
    long color = 0;
    long style = 0;
    int previousColumn = 1; // the ordered column's place at the last close, 0 none
};

// Reads the kept settings over `settings` (which hold the designed ones): when the kept
// designed format equals `settings.designedFormat`, the kept layout goes into `columns`
// and the kept geometry, scroll bars, line height and font into `settings`; a value that
// is missing, not a number or out of reach keeps the designed one. The previous column is
// read in any case (default 1).
void RestoreXploreSettings(std::string_view iniFile, std::string_view section,
                           std::string_view listName, XploreListSettings& settings,
                           XploreColumns& columns);
// Writes every key, the present format without marker first, as the close routine does.
void SaveXploreSettings(std::string_view iniFile, std::string_view section,
                        std::string_view listName, const XploreListSettings& settings,
                        const std::string& presentFormat);

} // namespace tdp
