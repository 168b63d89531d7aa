// The texts a report shows around its pages (progress window, questions,
// notes), read at each run from the section "DISPLAY STRINGS 2.0" of an INI
// file so that users can change or translate them. One set for all report
// threads: a load never gives way, so two runs never interleave.
#pragma once

#include "runtime/base/text.h"

#include <string_view>

namespace tdp {

struct DisplayStrings {
    rt::FixedText<63> ProgWinTitlePrvw;
    rt::FixedText<63> ProgWinTitlePrnt;
    rt::FixedText<63> ProgWinPctText;
    rt::FixedText<63> ProgWinRecText;
    rt::FixedText<63> ProgWinUsrText;
    rt::FixedText<63> PrinterDlgTitle;
    rt::FixedText<63> AskPrvwDialogTitle;
    rt::FixedText<63> AskPrvwDialogText;
    rt::FixedText<63> CancelAreYouSureTitle;
    rt::FixedText<63> CancelAreYouSureText;
    rt::FixedText<63> CancelPrvwPartialTitle;
    rt::FixedText<127> CancelPrvwPartialText;
    rt::FixedText<63> NoDfltPrtrTitle;
    rt::FixedText<254> NoDfltPrtrText;
    rt::FixedText<63> NothingToPrvwTitle;
    rt::FixedText<63> NothingToPrvwText;
    rt::FixedText<63> NothingToPrntTitle;
    rt::FixedText<63> NothingToPrntText;
    rt::FixedText<63> AsciiOutTitle;
    rt::FixedText<63> AsciiOutMasks;
    rt::FixedText<63> DynLblErrTitle;
    rt::FixedText<63> DynLblErrText1;
    rt::FixedText<63> DynLblErrText2;
};

inline DisplayStrings ReportTexts;

// Where every report takes its texts from.
inline constexpr std::string_view kReportTextsFile = "CPCSRPTS.INI";

// Loads every text from `file` ("WIN.INI" when blank), the three caller
// texts as the defaults of the user line and the preview question.
void LoadReportDisplayStrings(std::string_view file, std::string_view userLine,
                              std::string_view askTitle, std::string_view askText);

// The load every report run makes at its start.
void PrepareReportTexts();

} // namespace tdp
