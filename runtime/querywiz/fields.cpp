// The fields a query may test, as a window offers them.
#include "runtime/querywiz/fields.h"

#include "runtime/base/text.h"
#include "runtime/expr/expr.h"

namespace rt::querywiz {

namespace {

// Reads a window's descriptor text into query fields, and writes such rows from code.
// AddFieldsQueueData cuts the text into rows and each row into cells with the same helper, and
// takes a row only when its cell count, name, kind and control all pass. DescriptorRow is the
// writing side, so both must keep the same cell order. Find and Choices work on the fields that
// were taken.
std::vector<std::string> Split(std::string_view text, char end) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(end); at != std::string_view::npos; at = text.find(end, from)) {
        parts.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    if (from < text.size())
        parts.emplace_back(text.substr(from)); // an unended rest: refused by its caller
    return parts;
}

bool IsName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> QueryField::Choices() const {
    std::vector<std::string> out;
    if (control != FieldControl::DropList)
        return out;
    std::size_t from = 0;
    for (;;) {
        // Past the last bar `bar` is npos, and substr cuts the huge count down to the rest.
        // "Yes|No" gives two choices, "Yes|No|" a third, empty one, and an empty text gives one
        // empty choice.
        std::size_t bar = extra.find('|', from);
        out.emplace_back(std::string_view(extra).substr(from, bar - from));
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    return out;
}

// The pointer leads into `fields`, so adding a field later may leave it dangling. Of two fields
// with the same name the first is found.
const QueryField* FieldsQueue::Find(std::string_view name) const {
    const std::string upper = Upper(Trim(name));
    for (const auto& f : fields)
        if (Upper(f.name) == upper)
            return &f;
    return nullptr;
}

void AddFieldsQueueData(FieldsQueue& queue, Long& error, std::string_view descriptor) {
    error = 0;
    const auto rows = Split(descriptor, kRowEnd);
    Long number = 0;
    for (const auto& row : rows) {
        ++number;
        // Split drops the enders, so a last row without its 0xAB looks whole by now; only the
        // descriptor's own last byte tells.
        const bool lastUnended = number == static_cast<Long>(rows.size()) &&
                                 (descriptor.empty() || descriptor.back() != kRowEnd);
        const bool ended = !lastUnended && !row.empty() && row.back() == kCellEnd;
        const auto cells = Split(row, kCellEnd);
        QueryField f;
        // Eight ended cells and a loose rest also split into nine, so the count alone does not
        // prove the row complete.
        if (ended && cells.size() == 9) {
            f.caption = cells[0];
            f.name = std::string(Trim(cells[2]));
            f.picture = cells[3];
            f.size = static_cast<int>(TextToInt(cells[4]));
            const auto kind = TextToInt(cells[5]);
            const auto control = TextToInt(cells[6]);
            f.extra = cells[8];
            if (IsName(f.name) && (kind == 1 || kind == 2) && control >= 1 && control <= 3 &&
                IsNumericText(cells[5]) && IsNumericText(cells[6])) {
                // The range tests above must come before these casts, so that only declared enum
                // values are stored.
                f.kind = static_cast<FieldKind>(kind);
                f.control = static_cast<FieldControl>(control);
                queue.fields.push_back(std::move(f));
                continue;
            }
        }
        error = number;
        return;
    }
}

void InitFieldsQueue(FieldsQueue& queue, std::string_view setId) {
    queue.setId = std::string(Trim(setId));
}

std::string DescriptorRow(std::string_view caption, std::string_view name, std::string_view picture,
                          int size, FieldKind kind, FieldControl control, std::string_view extra) {
    std::string row;
    // Kept in a named string because the cell list below holds only views, which must stay valid
    // through the loop.
    const std::string sizeText = std::to_string(size);
    for (std::string_view cell :
         {caption, std::string_view("0"), name, picture, std::string_view(sizeText),
          std::string_view(kind == FieldKind::Text ? "1" : "2"),
          std::string_view(control == FieldControl::Entry   ? "1"
                           : control == FieldControl::Check ? "2"
                                                            : "3"),
          std::string_view(), extra}) {
        row += cell;
        row += kCellEnd;
    }
    return row + kRowEnd;
}

} // namespace rt::querywiz
