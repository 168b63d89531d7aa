// TC_QWPREACTION: the question a report asks before its query wizard, whether and how to
// apply a query: a new one built in the wizard, one kept earlier (the wizard opens with its
// saved queries to hand), or none.
#pragma once

#include <string_view>

namespace rt::querywiz {

enum PreAction : int {
    PreActionWizard = 1, // the wizard
    PreActionSaved = 2,  // the wizard, with its last option 1 (a saved query)
    PreActionNone = 3,   // no query
};

inline constexpr std::string_view kPreActionText =
    "Would you like to apply a query to this report?|Choose New Query to build one, Saved "
    "Query to use one you kept, or No Query to print every record.";
inline constexpr std::string_view kPreActionCaption = "Query Wizard";
inline constexpr std::string_view kPreActionButtons = "&New Query|&Saved Query|No &Query";

// Asks the question; 1, 2 or 3. Closing the box any other way is No Query.
int TC_QWPREACTION();

} // namespace rt::querywiz
