// The designed-report procedure: one body for all 19 members (designed_members.h). A run
// asks its query and the preview question, takes its files through their process-wide use
// counts, has the user pick the album or playlist it prints (where the member has one), looks
// up its report type and has the user choose a design, then reads its records in time slices
// into the design, which it reads into the member's bands at the first record.
#pragma once

#include "designer/designed_members.h"

#include <functional>

namespace tdp {

// Runs the member to its end; CallResponse holds completed or cancelled.
void RunDesignedReport(const DesignedMember& member);

// Texts of the run's own messages.
inline constexpr std::string_view kReportTypeNotFound = "Report type not found";
inline constexpr std::string_view kLayoutNotFound = "Layout not found/selected";
inline constexpr std::string_view kApplyQueryText =
    "Would you like to apply a query to this report?";
inline constexpr std::string_view kApplyQueryCaption = "Query Wizard";

// The choices a run hands to windows: the design (SelectDesign), the playlist and the album.
// Each is called with CallRequest at select and answers through CallResponse with the choice
// in its file's buffer. Tests stand in for the windows; empty restores them.
struct DesignedChoices {
    std::function<void()> design{};
    std::function<void()> playlist{};
    std::function<void()> album{};
};
DesignedChoices SetDesignedChoices(DesignedChoices choices);

} // namespace tdp
