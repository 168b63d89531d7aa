// Links between the data files, kept consistent when a record form changes or deletes a
// record.
//
// Each of ten files has a delete and an update function; each runs one transaction over the
// file and the files that depend on it, so a delete with its cascades, or an update with its
// cascades, happens entirely or not at all. Every refusal and failure has shown its standard
// warning before the function returns: callers look only at the result.
//
//   delete: 0 deleted; 1 not deleted (nothing changed).
//   update: 0 written; 1 not written (nothing changed); 2 another station changed the record
//           since it was read: nothing written, the record buffer now holds the stored version.
//
// The cascades of an update run only when the record's link value (media name, category id,
// album id) differs from the value the form saw when it loaded the record. Each form keeps
// that value in its own RelationSnapshot, filled by its file's snapshot function when the form
// opens and handed to the update function, so two forms of one file open at the same time
// never act on each other's records.
//
// Renaming a media format carries the new name into the songs that held exactly the old text
// and into the albums whose text differs from it in letter case at most (the album form finds
// its media through the media key, which ignores letter case), in the one transaction: a
// failure in either pass leaves songs, albums and the media record as they were.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

namespace tdp {

struct RelationSnapshot {
    rt::FixedText<20> KeptMedia;
    rt::Decimal<11> KeptCategoryID;
    rt::Long KeptAlbumID = 0;
};

// Fill the form's snapshot from the record buffer as it stands.
void RelationSnapshotEmpty(RelationSnapshot& snapshot); // files without a kept value
void RelationSnapshotMedia(RelationSnapshot& snapshot);
void RelationSnapshotCategories(RelationSnapshot& snapshot);
void RelationSnapshotAlbum(RelationSnapshot& snapshot);

// Keeps the file layer's current error for the next standard warning, then rolls back the
// transaction in progress (if any).
void SaveRelationError();

// Delete the record held in the file's record buffer (the caller has read it).
rt::Long RelationDeletePlaylistMaster();
rt::Long RelationDeletePlaylistDetails();
rt::Long RelationDeleteTunedeck();
rt::Long RelationDeleteMedia();
rt::Long RelationDeleteTDPTips();
rt::Long RelationDeleteLabels();
rt::Long RelationDeleteFonts();
rt::Long RelationDeleteCategories();
rt::Long RelationDeleteAlbum();
rt::Long RelationDeleteAddWizard();

// Write the file's record buffer over the stored record. `fromForm` is 1 for a record form,
// 0 for the song form (which is told about another station's change differently).
rt::Long RelationUpdatePlaylistMaster(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdatePlaylistDetails(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateTunedeck(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateMedia(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateTDPTips(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateLabels(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateFonts(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateCategories(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateAlbum(const RelationSnapshot& kept, rt::Byte fromForm);
rt::Long RelationUpdateAddWizard(const RelationSnapshot& kept, rt::Byte fromForm);

} // namespace tdp
