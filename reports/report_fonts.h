// Internal to reports: its own sources (and their tests) include it, no other library.
// A report's custom font: kept per report in the section "Fonts" of
// "DIDod98.INI" as typeface, size, colour and style, chosen through our own
// font dialog (with colour) and laid over every text of the layout.
#pragma once

#include "runtime/print/report_model.h"

#include <string>

namespace tdp {

inline constexpr std::string_view kFontsFile = "DIDod98.INI";

// Style numbers: the weight (400 normal, 700 bold) plus these flags.
inline constexpr int kStyleItalic = 0x1000;
inline constexpr int kStyleUnderline = 0x2000;
inline constexpr int kStyleStrikeOut = 0x4000;

int StyleNumber(const rt::print::FontSpec& font);
void ApplyStyleNumber(rt::print::FontSpec& font, int style);

// `key` is the kind and the report's part: "PrintTUN:SongsByArtist". Shows
// the font dialog preset from the INI; on OK lays the font over the model
// and writes it back. False when the user cancelled (nothing changes).
bool ChooseCustomFont(rt::print::ReportModel& model, const std::string& key);

} // namespace tdp
