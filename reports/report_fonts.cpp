// A report's custom font, kept per report.
#include "reports/report_fonts.h"

#include "runtime/base/text.h"
#include "runtime/data/read_scope.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"

namespace tdp {

namespace {
constexpr std::string_view kSection = "Fonts";
}

// The weight stays below 0x1000, so adding the flags cannot disturb it, and ApplyStyleNumber can
// take the sum apart again: bold italic is 700 + 4096 = 4796.
int StyleNumber(const rt::print::FontSpec& font) {
    return (font.bold ? 700 : 400) + (font.italic ? kStyleItalic : 0) +
           (font.underline ? kStyleUnderline : 0) + (font.strikeOut ? kStyleStrikeOut : 0);
}

void ApplyStyleNumber(rt::print::FontSpec& font, int style) {
    // The mask drops the flag bits and leaves the weight: 4796 & 0xFFF is 700, so bold. A stored
    // weight of 600 also reads as bold, but StyleNumber writes it back as 700.
    font.bold = (style & 0xFFF) >= 600;
    font.italic = style & kStyleItalic;
    font.underline = style & kStyleUnderline;
    font.strikeOut = style & kStyleStrikeOut;
}

bool ChooseCustomFont(rt::print::ReportModel& model, const std::string& key) {
    rt::FontChoice choice;
    const std::string face = rt::GetIni(kFontsFile, kSection, "FontName" + key);
    choice.family = std::string(rt::CutChars(face, 32));
    choice.points = rt::GetIniLong(kFontsFile, kSection, "FontSize" + key);
    choice.colour = rt::GetIniLong(kFontsFile, kSection, "FontColor" + key);
    const int style = rt::GetIniLong(kFontsFile, kSection, "FontStyle" + key);
    // Only bold and italic pass to the dialog and back. Underline and strikeout stay in this spec
    // as they were saved, so they reach the layout and the INI unchanged.
    rt::print::FontSpec spec;
    ApplyStyleNumber(spec, style);
    choice.bold = spec.bold;
    choice.italic = spec.italic;
    // The dialog opens as the report opens, inside its reading tick: the data files' read
    // lock is given back while the user chooses, so that other programs can write.
    rt::ReadScope::EndReads();
    // Cancel has to leave here, before the model or the INI is touched.
    if (!rt::FontDialog("Select Custom Font for Report", choice))
        return false;
    spec.face = choice.family;
    spec.points = choice.points;
    // The layout gets the low 24 bits of the colour, while the INI below stores the number as the
    // dialog left it.
    spec.color = static_cast<rt::print::Rgb>(choice.colour) & 0xFFFFFF;
    spec.bold = choice.bold;
    spec.italic = choice.italic;
    rt::print::ApplyFont(model, spec);
    rt::PutIni(kFontsFile, kSection, "FontName" + key, spec.face);
    rt::PutIni(kFontsFile, kSection, "FontSize" + key, std::to_string(choice.points));
    rt::PutIni(kFontsFile, kSection, "FontColor" + key, std::to_string(choice.colour));
    rt::PutIni(kFontsFile, kSection, "FontStyle" + key, std::to_string(StyleNumber(spec)));
    return true;
}

} // namespace tdp
