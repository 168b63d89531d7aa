// The report criteria window: style, preview, custom font and which records
// to include, edited in the shared globals as the user changes them (a
// change stays even when the window is cancelled).
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <string>

namespace tdp {

// Not reset by a settings load (ReportStyle, ReportPreviewFlag and
// SelectedOrAll live with the settings and are).
inline rt::Byte ReportCustomFont = 0;
inline rt::FixedText<30> ReportSelection;

// Shows the window with the plural noun of the report's selection field;
// true when the user pressed OK. CallResponse says the same.
bool ReportCriteria(const std::string& noun);

// Control numbers.
enum CriteriaControl {
    kCriteriaStyle = 1,
    kCriteriaStandard,
    kCriteriaBrief,
    kCriteriaPreview,
    kCriteriaCustomFont,
    kCriteriaInclude,
    kCriteriaAll,
    kCriteriaSelected,
    kCriteriaPrompt,
    kCriteriaSelection,
    kCriteriaOk,
    kCriteriaCancel,
};

} // namespace tdp
