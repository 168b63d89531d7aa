// The repair program's work: salvages every readable record of a damaged data file into a
// fresh file of the same layout, keeps the damaged original beside it under a new name, and
// tells what it could not read.
//
// The fresh file starts as a copy of the example file (an empty data file with the declared
// layout, see runtime/upgrader/make_tpe.h). The damaged file is read through a copy of it
// and its journal or WAL, so that it stays as it was unless the repair completes. Records are
// read in the table's order; where the walk meets a page it cannot read, the records around
// it are reached by seeking past it (pointer ranges), and a record whose own page reads but
// whose fields do not is kept with the fields that read. Then every pointer up to the highest
// given is asked for, so that no record a read by pointer gets is left behind. Every record
// keeps its record pointer, and the numbering goes on after the highest pointer the damaged
// file ever gave. Of two records with one unique key, or one pointer, the damaged file's own
// key says which keeps it; the other is written last with a free value past every record's
// (or a free pointer), so that no record met later is pushed on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tpsfix {

// The command line: "name?owner ?owner /E:example?owner /K /H". The owner parts are taken
// and dropped (the store has no passwords); /K keeps the original (always done), /H runs
// without a window (the program never shows one).
struct Arguments {
    std::filesystem::path damaged;
    std::filesystem::path example;
};
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error);

// The names the repair uses beside the damaged file, all made from its last path component:
// the fresh file while it is being filled, the name the original is kept under (the first
// free of "stem.damaged.ext", "stem.damaged2.ext", ...) and the report. Empty with `error`
// set when a name would be longer than the folder allows: nothing is ever cut to fit.
struct Names {
    std::filesystem::path fresh;
    std::filesystem::path kept;
    std::filesystem::path report;
};
std::optional<Names> DeriveNames(const std::filesystem::path& damaged, std::string& error);

struct Outcome {
    enum class Status { Repaired, InUse, Failed } status = Status::Failed;
    std::string error;          // Failed, InUse: why nothing was renamed
    std::int64_t expected = -1; // records by the damaged file's own count; -1 unreadable
    std::int64_t kept = 0;      // records salvaged whole
    std::int64_t partial = 0;   // records salvaged with some fields lost
    std::vector<std::pair<std::int64_t, std::int64_t>> unreadable; // pointer ranges skipped
    std::vector<std::string> notes;                                // fields lost, records refused
    Names names;
};

// Repairs `damaged` with the layout of `example`. A file that another program holds open (or
// writes to) is refused (InUse) and nothing is renamed; so is a file whose layout cannot be
// read at all (Failed).
Outcome Repair(const std::filesystem::path& damaged, const std::filesystem::path& example);

// The report of a repair, as the program prints and keeps it.
std::string Report(const std::filesystem::path& damaged, const Outcome& outcome);

} // namespace tpsfix
