// The names TDPI and RD4TDP start and call procedures by. Every name the programs write is
// checked against the list when it is compiled; here the list is checked against what the
// programs register: a name called by name has a procedure, a name called directly has none.
#include "apps/tdpi/tdpi_procedures.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "designer/designer_procedures.h"

#include <gtest/gtest.h>
#include <set>
#include <string_view>

TEST(ProcedureNames, EveryNameIsRegisteredOrCalledDirectly) {
    tdp::RegisterTdpiProcedures();
    // RD4TDP's own procedures share the list.
    tdp::RegisterDesignerProcedures();
    std::set<std::string_view> seen;
    for (std::string_view name : tdp::kProcedureNames) {
        EXPECT_TRUE(seen.insert(name).second) << name << " stands on the list twice";
        EXPECT_TRUE(tdp::IsRegistered(name))
            << name << " is registered by no part of the program: register it, or mark it as "
            << "called directly";
    }
    for (std::string_view name : tdp::kDirectProcedureNames) {
        EXPECT_TRUE(seen.insert(name).second) << name << " stands on the list twice";
        EXPECT_FALSE(tdp::IsRegistered(name))
            << name << " is registered: mark it as called by name";
    }
}
