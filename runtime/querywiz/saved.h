// Saved queries: a keyed file of their own (by default "TPDQUERY.tps" in the catalogue's
// folder), one record per query, keyed by set id and description. A set id is shared by
// every window that offers the same kind of records, even with other fields, so a query
// read back is checked against the asking window's fields before it is used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt::querywiz {

// The file's name, as the program sets it at start ("TPDQUERY", also when blank); ".tps"
// is added.
void SetSavedQueryFile(std::string_view name);
std::string SavedQueryFile();

struct SavedQuery {
    std::string description;
    std::string conditions; // StoreConditions' text
};

// The set's queries in description order; empty when the file does not exist yet.
std::vector<SavedQuery> SavedQueries(std::string_view setId);
// Adds or replaces the query of that description; false (with the file error left) when
// the file cannot be opened, created or written.
bool SaveQuery(std::string_view setId, const SavedQuery& query);
bool RemoveQuery(std::string_view setId, std::string_view description);

} // namespace rt::querywiz
