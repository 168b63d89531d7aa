// The names TDPI and RD4TDP start and call procedures by. Every name the programs write is
// checked against the two lists when it is compiled; here the lists are checked against what
// the programs register: a name among the procedures has one, a placeholder has none yet.
#include "apps/tdpi/tdpi_procedures.h"
#include "core/procedure_names.h"
#include "designer/designed_report.h"
#include "core/procedures.h"
#include "designer/designer_frame.h"

#include <gtest/gtest.h>
#include <set>
#include <string_view>

TEST(ProcedureNames, EveryNameIsRegisteredOrStillAPlaceholder) {
    tdp::RegisterTdpiProcedures();
    // RD4TDP's own procedures share the lists.
    tdp::designer::RegisterFrameProcedures();
    tdp::RegisterDesignedReports();
    std::set<std::string_view> seen;
    for (std::string_view name : tdp::kProcedureNames) {
        EXPECT_TRUE(seen.insert(name).second) << name << " stands on the lists twice";
        EXPECT_TRUE(tdp::IsRegistered(name))
            << name << " is registered by no part of the program: register it, or list it "
            << "among the placeholders";
    }
    for (std::string_view name : tdp::kNotAvailableNames) {
        EXPECT_TRUE(seen.insert(name).second) << name << " stands on the lists twice";
        EXPECT_FALSE(tdp::IsRegistered(name))
            << name << " is registered: take it off the placeholders";
    }
}
