// List format texts: the one parser and composer of the column syntax that
// list boxes are designed with, e.g.
//   75L(2)|M~Artist~@s50@[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~200L~Title~L@s50@#1#
// Stored formats are compared as text, so a parsed format composes back to
// the very same bytes: each column remembers the order its parts were written
// in, and parts added later go where a freshly composed column has them.
// Plain C++ (no Qt) so that non-window code can build and read formats.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Column modifiers, one character each in the text.
enum ListFlag : unsigned {
    kListColours = 1u << 0,     // '*': four more fields hold the cell's colours
    kListIcon = 1u << 1,        // 'I': one more field holds the row icon
    kListFixed = 1u << 2,       // 'F': stays put when the list scrolls sideways
    kListUnderline = 1u << 3,   // '_'
    kListResizable = 1u << 4,   // 'M': the user may drag its width
    kListRightBorder = 1u << 5, // '|'
};

// The parts a column or group may carry after its width and justification.
struct ListDecor {
    unsigned flags = 0;                // ListFlag bits
    std::optional<std::string> header; // text between the tildes, as written
    char headerJust = 0;               // 'L', 'R', 'C', 'D', or 0 when not written
    std::optional<int> headerOffset;   // "(n)" after the header justification
    // The parts in written order: modifier characters, '~' header, '@' picture,
    // '#' field number. Empty for a column built in code.
    std::string order;

    bool Has(unsigned flag) const { return (flags & flag) != 0; }
    void Set(unsigned flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
};

struct ListColumn : ListDecor {
    int width = 0;                      // dialog units
    char just = 'L';                    // 'L', 'R', 'C' or 'D' (decimal)
    std::optional<int> offset;          // data offset "(n)"; absent when not written
    std::optional<std::string> picture; // without the at signs, e.g. "s30"
    std::optional<int> field;           // "#n#": the queue field shown, when written

    // Queue fields this column takes: the value, four colours, the icon.
    int FieldCount() const { return 1 + (Has(kListColours) ? 4 : 0) + (Has(kListIcon) ? 1 : 0); }
};

// "[...](width)" with its own modifiers and header over a run of columns.
struct ListGroup : ListDecor {
    std::size_t first = 0; // index of its first column in ListFormat::columns
    std::size_t count = 0;
    std::optional<int> width;
};

struct ListFormatError {
    std::size_t position = 0; // byte offset in the text
    std::string message;
};

// Where a column stands after the user dragged or resized the list's header.
struct ColumnPlacement {
    std::size_t column = 0; // index into ListFormat::columns
    int width = 0;          // dialog units
};

class ListFormat {
public:
    // Reads a format text (trailing blanks ignored). nullopt when the text is
    // not a format; `error` then says where and why.
    static std::optional<ListFormat> Parse(std::string_view text, ListFormatError* error = nullptr);

    // The format text.
    std::string Compose() const;

    // The queue field (1-based) each column shows: one after the previous
    // column's last field, or its "#n#".
    std::vector<int> FieldNumbers() const;

    // The group holding a column, or nullptr.
    const ListGroup* GroupOf(std::size_t column) const;

    std::vector<ListColumn> columns; // in display order, groups flattened
    std::vector<ListGroup> groups;   // in display order, never nested
};

// The format after the user rearranged its columns: `placements` lists the
// columns from left to right with their present widths; columns left out are
// dropped. Columns of a group stay together where its leftmost member now
// stands. A column that would now pick up another queue field gets its field
// number written, so every column keeps showing what it showed; nothing else
// of the text changes.
std::string ComposeArranged(const ListFormat& format, std::span<const ColumnPlacement> placements);

// Puts the program-wide date picture into a format: each "@D" (either case)
// up to the next "@" becomes "@" + dateFormat without trailing blanks + "@".
// A date picture with no closing at sign is left as it is.
std::string SubstituteDatePictures(std::string_view format, std::string_view dateFormat);

// The text of the widest value a column picture shows, digits written as "0": for numbers,
// dates, times and patterns, whose every value takes the picture's set form. Empty for a
// text picture (a text column is designed for the values it usually holds, not its
// longest) and for a text that is not a picture.
std::string WidestShownValue(std::string_view picture);

} // namespace rt
