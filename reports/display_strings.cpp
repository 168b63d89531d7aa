// The texts a report shows around its pages.
#include "reports/display_strings.h"

#include "runtime/ini/ini.h"

#include <string>

namespace tdp {

namespace {

// Fills the one shared set of report texts from an INI file, with a built-in English default for
// nearly every key. PrepareReportTexts is the entry for a report run and supplies the preview
// question; LoadReportDisplayStrings settles the file name and then reads key by key through Load.
// Each load overwrites the whole set, so texts from an earlier run do not linger.
constexpr std::string_view kSection = "DISPLAY STRINGS 2.0";

// Takes the field's capacity N from its type, so fields of different lengths share this one
// function.
template <std::size_t N>
void Load(std::string_view file, rt::FixedText<N>& text, std::string_view key,
          std::string_view def) {
    text = rt::GetIni(file, kSection, key, def);
}

} // namespace

void LoadReportDisplayStrings(std::string_view file, std::string_view userLine,
                              std::string_view askTitle, std::string_view askText) {
    std::string name(rt::RTrim(file));
    // Tested after the trailing blanks are cut, so a name of blanks alone also falls back to
    // WIN.INI.
    if (name.empty())
        name = "WIN.INI";
    // Callers must keep a path within 62 characters, as only that much of it is used.
    name = std::string(rt::CutChars(name, 62));
    DisplayStrings& t = ReportTexts;
    Load(name, t.ProgWinTitlePrvw, "ProgWinTitlePrvw", "Generating Report");
    Load(name, t.ProgWinTitlePrnt, "ProgWinTitlePrnt", "Printing Report");
    Load(name, t.ProgWinPctText, "ProgWinPctText", "% Completed");
    Load(name, t.ProgWinRecText, "ProgWinRecText", "Records Read");
    Load(name, t.ProgWinUsrText, "ProgWinUsrText", userLine);
    Load(name, t.PrinterDlgTitle, "PrinterDlgTitle", "Report Destination");
    Load(name, t.AskPrvwDialogTitle, "AskPrvwDialogTitle", askTitle);
    Load(name, t.AskPrvwDialogText, "AskPrvwDialogText", askText);
    Load(name, t.CancelAreYouSureTitle, "CancelAreYouSureTitle", "Question");
    Load(name, t.CancelAreYouSureText, "CancelAreYouSureText",
         "Are you sure you want to CANCEL this Report?");
    Load(name, t.CancelPrvwPartialTitle, "CancelPrvwPartialTitle", "Question");
    // This default has 64 characters, one more than the usual field of 63 holds, so its field is
    // declared with 127. Check the capacity before lengthening a default.
    Load(name, t.CancelPrvwPartialText, "CancelPrvwPartialText",
         "Report Cancellation Requested!||Preview Report generated so far?");
    Load(name, t.NoDfltPrtrTitle, "NoDfltPrtrTitle", "WARNING!");
    Load(name, t.NoDfltPrtrText, "NoDfltPrtrText",
         "Warning:  No DEFAULT Printer Driver Found!||Printing may not occur correctly (or at "
         "all)|without a Default printer assigned.||Use CONTROL PANEL (PRINTERS) to set a|"
         "printer as your Default.||Continue with report anyway?");
    Load(name, t.NothingToPrvwTitle, "NothingToPrvwTitle", "NOTE...");
    Load(name, t.NothingToPrvwText, "NothingToPrvwText", "Nothing to Preview.");
    Load(name, t.NothingToPrntTitle, "NothingToPrntTitle", "NOTE...");
    Load(name, t.NothingToPrntText, "NothingToPrntText", "Nothing to Print.");
    Load(name, t.AsciiOutTitle, "AsciiOutTitle", "Save to what Filename?");
    // Descriptions and file masks alternate between the bars, so a translation must keep their
    // number and order.
    Load(name, t.AsciiOutMasks, "AsciiOutMasks", "Text|*.TXT|All Files|*.*");
    Load(name, t.DynLblErrTitle, "DynLblErrTitle", "Problem!");
    Load(name, t.DynLblErrText1, "DynLblErrText1", "Sorry!||");
    Load(name, t.DynLblErrText2, "DynLblErrText2", "||Does not support paper type:");
}

// Has to run before the first question of a report, as ReportAlbumList does it, because the
// questions take their wording from the loaded set.
void PrepareReportTexts() {
    LoadReportDisplayStrings(kReportTextsFile, "", "Preview",
                             "Do you wish to PREVIEW this Report?");
}

} // namespace tdp
