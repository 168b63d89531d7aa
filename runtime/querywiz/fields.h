// The fields a query may test, as a window offers them to the query wizard.
//
// A window describes its fields in one descriptor text: one row per field, each row nine
// cells, each cell ended by the byte 0xA6 and the row by the byte 0xAB. The cells: the
// caption the user sees, "0", the bound name ("TUN:Artist"), the display picture, the size,
// 1 text or 2 number, 1 entry, 2 check box or 3 drop list, an empty cell, and the check
// box's text or the drop list's choices separated by "|".
#pragma once

#include "runtime/base/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace rt::querywiz {

inline constexpr char kCellEnd = '\xA6';
inline constexpr char kRowEnd = '\xAB';

enum class FieldKind { Text = 1, Number = 2 };
enum class FieldControl { Entry = 1, Check = 2, DropList = 3 };

struct QueryField {
    std::string caption;
    std::string name;    // the bound name the filter uses
    std::string picture; // "@s50", "@d17-"
    int size = 0;
    FieldKind kind = FieldKind::Text;
    FieldControl control = FieldControl::Entry;
    std::string extra; // the check box's text or the drop list's choices
    std::vector<std::string> Choices() const;
};

struct FieldsQueue {
    std::vector<QueryField> fields;
    std::string setId; // the saved queries' set: "SONGS", "ALBUMS"
    // The field of that bound name (letter case ignored), or nullptr.
    const QueryField* Find(std::string_view name) const;
};

// Adds the descriptor's rows to the queue (TC_ADDFIELDSQUEUEDATA). `error` is 0 when every
// row was taken, otherwise the 1-based number of the first row refused (a row without nine
// cells, a blank name or one that is not a name, a kind or control out of range); the rows
// before it stay added.
void AddFieldsQueueData(FieldsQueue& queue, Long& error, std::string_view descriptor);

// Names the queue's set of saved queries (TC_INITFIELDSQUEUE).
void InitFieldsQueue(FieldsQueue& queue, std::string_view setId);

// One descriptor row, for the windows that write their descriptors in code.
std::string DescriptorRow(std::string_view caption, std::string_view name, std::string_view picture,
                          int size, FieldKind kind, FieldControl control = FieldControl::Entry,
                          std::string_view extra = {});

} // namespace rt::querywiz
