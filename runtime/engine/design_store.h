// A design as a whole: what the layout editor saves and what the reader reads back.
//
// Positions and sizes are in 1/1000 inch, measured from the top-left corner of the control's
// section; fonts in points. Controls keep the order they were saved in within their section.
#pragma once

#include "runtime/engine/design_files.h"
#include "runtime/print/report_model.h"

#include <optional>
#include <string>
#include <vector>

namespace rt::engine {

enum class ControlKind { Text, Field, Image, Line, Box, PageNumber, RunDate };

struct DesignControl {
    ControlKind kind = ControlKind::Text;
    rt::print::Rect rect;
    std::string text{};      // Text: the text; Image: a fixed file (when no field names it)
    std::string fieldName{}; // Field, Image: the bound name (at most 32 characters)
    std::string picture{};   // Field, RunDate: display picture ("@d2")
    rt::print::Align align = rt::print::Align::Left;
    std::optional<rt::print::FontSpec> font{};
    bool operator==(const DesignControl&) const = default;
};

struct DesignSection {
    int section = 7; // 5 page header, 6 page footer, 7 detail
    int level = 0;   // detail level 1..3; 0 for the page header and footer
    rt::print::Mils height = 0;
    std::vector<DesignControl> controls;
    bool operator==(const DesignSection&) const = default;
};

struct Design {
    std::string typeName;
    std::string name;
    rt::print::Paper paper;
    rt::print::Mils marginLeft = 500, marginTop = 500, marginRight = 500, marginBottom = 500;
    std::vector<DesignSection> sections;
    bool operator==(const Design&) const = default;
};

// The longest bound name a control may carry.
inline constexpr std::size_t kMaxFieldName = 32;

// The number of a report type by name (letter case ignored), or 0.
rt::Long TypeNumberOf(std::string_view typeName);

// Deletes every layout row of a design number (inside the caller's transaction); false when a
// row could not be deleted.
bool DeleteLayout(rt::Long design);

// Saves the design under its type and name: a new design gets the next design number, an
// existing one (same type, same name without regard to letter case) has its layout replaced.
// Opens and closes the files it needs. Returns the design number, or 0 with the file error
// left (unknown type: 35).
rt::Long SaveDesign(const Design& design);

// Why the last SaveDesign or LoadDesign could not open a design file, naming the file and the
// cause (OpenFailure); empty when its files opened, its failure, if any, then being the file
// error.
std::string DesignFilesFault();

// Reads a design by type and design name (letter case ignored). Damaged layout rows (unknown
// kind, negative size, outside their section, a bound name over 32 characters) are left out;
// `damaged`, when given, receives one line for each ("row 7: a negative size").
std::optional<Design> LoadDesign(std::string_view typeName, std::string_view designName,
                                 std::vector<std::string>* damaged = nullptr);

} // namespace rt::engine
