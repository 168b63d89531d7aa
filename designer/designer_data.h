// What the whole report designer shares: the six catalogue files it reads (core's
// declarations), its report types, its settings file, and UpgraderOpenFile, the open every
// report procedure uses.
#pragma once

#include "runtime/base/value.h"
#include "runtime/data/datafile.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tdp {

// The settings file that keeps the designer's window positions ("Main", "About",
// "SelectDesign").
inline constexpr std::string_view kDesignerIniFile = "RD4TD.INI";
inline constexpr std::string_view kDesignerHelpFile = "rd4tdp.hlp";

// The catalogue files the designer reads, in the order the upgrader is told about them.
std::vector<rt::DataFile*> DesignerCatalogueFiles();

// The report types the designs are made for, with their detail sections and the names a
// design may bind; handed to the report engine at start.
void SetDesignerReportTypes();

// Opens a file (or the file of a view) through the upgrader's open, repairing what can be
// repaired: `create` (default allowed) says whether a missing file may be created, `mode`
// (default shared read/write) how it is opened. A file already open stays as it is (52). An
// error that remains shows "File Access Error" and stops the program with "Disk Error".
void UpgraderOpenFile(rt::DataFile& file, std::optional<rt::Byte> create = std::nullopt,
                      std::optional<rt::Byte> mode = std::nullopt);

// Module start: the catalogue and design buffers and the request globals cleared.
void ClearDesignerData();

} // namespace tdp
