// The catalogue's data rules as the designer's file objects carry them: key descriptions and
// numbering, memo names, the defaults of a new record, the checks of single fields with their
// messages, and the relations between the six files.
//
// The relations are carried out by core's referential-integrity functions (core/relations.h),
// one implementation for both programs. The table below says which rule each relation has;
// where TDPI's functions do more, that is the rule in force:
//   - renaming a media format also renames it in the albums (the designer's table has no rule
//     from Media to Album);
//   - deleting an album whose songs are in a playlist is refused as a whole, the songs' own
//     restriction acting inside the album's cascade.
#pragma once

#include "core/relations.h"
#include "runtime/base/value.h"
#include "runtime/data/datafile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Bindings;
}

namespace tdp {

struct CatalogueKeyRule {
    const rt::Key* key;
    const char* description; // shown in messages about the key
    int numbered;            // the component numbered (1-based), 0 none
};

enum class RelationRule { None, Cascade, Restrict };

struct CatalogueRelation {
    rt::DataFile* file;
    rt::DataFile* related;
    const char* key;     // the related file's key; "" for a link held on the other side
    const char* linking; // "TUN:ID to PLA:ID"
    RelationRule change, remove;
};

// The keys of a file in registration order.
std::vector<CatalogueKeyRule> CatalogueKeys(const rt::DataFile& file);
// The relations of every file, in set-up order and table order.
const std::vector<CatalogueRelation>& CatalogueRelations();

// Binds the file's record fields by name ("TUN:Artist") and its memos with their sizes.
void BindCatalogueFields(rt::Bindings& names, rt::DataFile& file);

// Prepares a new record in the file's buffer: cleared, the defaults set, every numbered key
// given the next number among the records that share its earlier components (1 for none), and
// added at once so the numbers are taken. `fill` sets what the caller's range holds (the
// playlist of an entry) after the defaults and before the numbering. 0, or the add's error.
int PrimeCatalogueRecord(rt::DataFile& file, const std::function<void()>& fill = {});

// The failure answer of a field check.
inline constexpr int kFieldCheckFailed = 3;
// Checks one field ("TUN:ChartNumber") of the record in the buffer: 0 when it passes, else
// the message has been shown and kFieldCheckFailed is answered. A lookup keeps the looked-up
// file's buffer as it was.
int ValidateCatalogueField(rt::DataFile& file, std::string_view field);
// Checks every field in order, stopping at the first that fails.
int ValidateCatalogueRecord(rt::DataFile& file);

// Deletes the record in the buffer, or writes it over the stored one, with the relations'
// cascades and restrictions in one transaction (core's functions: 0 done, 1 refused or failed,
// 2 changed meanwhile). `kept` is the snapshot taken when the record was read.
rt::Long DeleteCatalogueRecord(rt::DataFile& file);
rt::Long ChangeCatalogueRecord(rt::DataFile& file, const RelationSnapshot& kept);
// The snapshot of the record in the buffer, for a later ChangeCatalogueRecord.
RelationSnapshot SnapshotCatalogueRecord(rt::DataFile& file);

} // namespace tdp
