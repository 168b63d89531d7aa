// Finding the record table of a data file whose table list cannot be read (a page of it cut
// off or overwritten): the table's pages are found by their own layout, and the file is
// given a table list that names only that table, with the example file's layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tpsfix {

// The page of the table whose leaves hold records of `columns` columns, with the most such
// leaves below it and no page above it; 0 when there is none.
std::uint32_t FindRecordRoot(const std::string& bytes, int columns);

// Writes into `file` (a working copy, never the damaged file itself) a table list that holds
// only the table `records` made by `sql` with its root at `root`. Empty, or why not.
std::string RewriteTableList(const std::filesystem::path& file, std::uint32_t root,
                             const std::string& sql);

// Why a file's layout cannot be read: the file cut short, or what SQLite says of it.
std::string UnreadableLayoutCause(const std::filesystem::path& file, const std::string& sqlite);

} // namespace tpsfix
