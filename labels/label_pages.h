// The pages of the label prints and previews: the CD page (back inlay with
// its two spines, front and inside panels) and the cassette cards (standard,
// the standard preview's, alternate), as report models whose texts are the
// `Labels` fields by name; and the set-up a design gives them (favourite
// fonts, picture, justifications).
#pragma once

#include "core/files.h"
#include "runtime/print/report_model.h"

#include <string_view>

namespace tdp {

inline constexpr std::string_view kCdLabelTitle = "Tunedeck Pro Compact Disc Label";
inline constexpr std::string_view kCassetteLabelTitle = "Tunedeck Pro Cassette Label";
inline constexpr std::string_view kLabelPreviewTitle = "Preview";

enum class CassetteCard { Standard, StandardPreview, Alternate };

// The CD page as designed (one detail band, the picture at its default place).
rt::print::ReportModel CdLabelPage(std::string_view title);
rt::print::ReportModel CassetteLabelPage(CassetteCard card, std::string_view title);

// The CD page set up for `label`: favourite fonts (the Fonts file open), the
// picture, its place and size, and the justifications.
void SetUpCdLabelPage(rt::print::ReportModel& page, const LabelsRecord& label);
// The favourite fonts of a cassette card.
void SetUpCassetteLabelPage(rt::print::ReportModel& page, const LabelsRecord& label);

// A picture side as the design gives it: the number a text holds (blanks
// around allowed); 0 for anything else, which keeps the picture's own side.
int PictureSide(std::string_view text);

} // namespace tdp
