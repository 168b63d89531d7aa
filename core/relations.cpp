// Links between the data files, kept consistent when a form changes or deletes a record.
#include "core/relations.h"

#include "core/files.h"
#include "core/start.h"
#include "core/warnings.h"
#include "runtime/data/view.h"

#include <chrono>
#include <functional>
#include <vector>

namespace tdp {

namespace {

constexpr std::chrono::milliseconds kTransactionWait{2000};

// Child routines: 0 nothing stands in the way (or the cascade is done), 1 refused or failed
// (the warning has been shown and the transaction rolled back).
using ChildRoutine = std::function<int(const RelationSnapshot&)>;

// Walks the records of `child` from the first entry at or after the value `prime` puts into
// the first component of `key` (the other components lowest), while `inGroup` holds, calling
// `each` for every record; `each` returns 1 to end the walk with 1.
int WalkGroup(rt::DataFile& child, const rt::Key& key, const std::function<void()>& prime,
              const std::function<bool()>& inGroup, const std::function<int()>& each) {
    child.Clear();
    prime();
    child.SetAt(key, 1);
    for (;;) {
        const int error = child.Next();
        if (error == rt::ErrNoRecord)
            return 0;
        if (error != 0) {
            SaveRelationError();
            ShowWarningFor(35, child.Label());
            return 1;
        }
        if (!inGroup())
            return 0;
        if (each() != 0)
            return 1;
    }
}

int Refuse(int warning, const std::string& label) {
    SaveRelationError();
    ShowWarningFor(warning, label);
    return 1;
}

// Writes the child's buffer over its current record inside the transaction.
int PutChild(rt::DataFile& child) {
    if (child.Put() == 0)
        return 0;
    return Refuse(15, child.Label());
}

int DeleteChild(rt::DataFile& child) {
    if (child.Delete() == 0)
        return 0;
    return Refuse(17, child.Label());
}

// ---- child routines ----

int DeletePlaylistEntries(const RelationSnapshot&) {
    return WalkGroup(
        PlaylistDetails, PLA_KeyPlaylistID, [] { PLA.PlaylistID = PLD.PlaylistID; },
        [] { return PLA.PlaylistID == PLD.PlaylistID; },
        [] { return DeleteChild(PlaylistDetails); });
}

int RestrictSongInPlaylists(const RelationSnapshot& = {}) {
    return WalkGroup(
        PlaylistDetails, PLA_KeyID, [] { PLA.ID = rt::Decimal<11>(TUN.ID); },
        [] { return PLA.ID.Scaled() == TUN.ID; },
        [] { return Refuse(13, PlaylistDetails.Label()); });
}

// Songs name their media by text. The key groups media names without letter case, while a
// song holds up the delete only with exactly the media's text; so the whole group is looked
// at, not its first song only.
int RestrictMediaInSongs(const RelationSnapshot&) {
    return WalkGroup(
        Tunedeck, TUN_SongsByMedia, [] { TUN.Media = MED.Media.str(); },
        [] { return rt::EqualFolded(TUN.Media.str(), MED.Media.str()); },
        [] { return TUN.Media.str() == MED.Media.str() ? Refuse(13, Tunedeck.Label()) : 0; });
}

int RestrictCategoryInSongs(const RelationSnapshot&) {
    return WalkGroup(
        Tunedeck, TUN_SONGSBYCATEGORY,
        [] { TUN.CategoryID = static_cast<rt::Long>(CAT.CategoryID.Scaled()); },
        [] { return TUN.CategoryID == CAT.CategoryID.Scaled(); },
        [] { return Refuse(13, Tunedeck.Label()); });
}

int RestrictCategoryInAlbums(const RelationSnapshot&) {
    return WalkGroup(
        Album, ALB_KEYCATEGORY, [] { ALB.CategoryID = CAT.CategoryID; },
        [] { return ALB.CategoryID == CAT.CategoryID; }, [] { return Refuse(13, Album.Label()); });
}

// Album number 0 is "no album": songs holding it belong to no album and are never its.
int DeleteAlbumSongs(const RelationSnapshot&) {
    if (ALB.AlbumID == 0)
        return 0;
    return WalkGroup(
        Tunedeck, TUN_KeyAlbumID, [] { TUN.AlbumID = ALB.AlbumID; },
        [] { return TUN.AlbumID == ALB.AlbumID; },
        [] {
            if (RestrictSongInPlaylists() != 0)
                return 1;
            return DeleteChild(Tunedeck);
        });
}

// Rewrites the songs that hold exactly the old media text, across the whole group of names
// that differ from it only in letter case.
int CascadeMediaToSongs(const RelationSnapshot& kept) {
    return WalkGroup(
        Tunedeck, TUN_SongsByMedia, [&] { TUN.Media = kept.KeptMedia.str(); },
        [&] { return rt::EqualFolded(TUN.Media.str(), kept.KeptMedia.str()); },
        [&] {
            if (TUN.Media.str() != kept.KeptMedia.str())
                return 0;
            TUN.Media = MED.Media.str();
            return PutChild(Tunedeck);
        });
}

// Albums name their media by text too, and the album form accepts a media text when the media
// key, which ignores letter case, finds it. So the rename reaches every album whose text differs
// from the old name in letter case at most: an album left with any of them would name a media
// format the key no longer finds. A blank name is no media at all and is never carried over.
// Albums have no key on their media: a view in id order walks them all. The album buffer is
// given back as it was, since another window may hold its album there.
int CascadeMediaToAlbums(const RelationSnapshot& kept) {
    const std::string& from = kept.KeptMedia.str();
    const std::string to = MED.Media.str();
    if (from.empty())
        return 0;
    const rt::RecordCopy keep(Album);
    rt::View albums(Album);
    albums.Order(ALB_KEYALBUMID);
    int result = albums.Open() == 0 ? 0 : Refuse(35, Album.Label());
    while (result == 0) {
        const int error = albums.Next();
        if (error == rt::ErrNoRecord)
            break;
        if (error != 0) {
            result = Refuse(35, Album.Label());
            break;
        }
        const std::string& media = ALB.Media.str();
        if (media == to || !rt::EqualFolded(media, from))
            continue;
        ALB.Media = to;
        result = PutChild(Album);
    }
    keep.Restore(Album);
    return result;
}

int CascadeCategoryToSongs(const RelationSnapshot& kept) {
    const std::int64_t old = kept.KeptCategoryID.Scaled();
    return WalkGroup(
        Tunedeck, TUN_SONGSBYCATEGORY, [&] { TUN.CategoryID = static_cast<rt::Long>(old); },
        [&] { return TUN.CategoryID == old; },
        [] {
            TUN.CategoryID = static_cast<rt::Long>(CAT.CategoryID.Scaled());
            return PutChild(Tunedeck);
        });
}

int RestrictCategoryChange(const RelationSnapshot& kept) {
    return WalkGroup(
        Album, ALB_KEYCATEGORY, [&] { ALB.CategoryID = kept.KeptCategoryID; },
        [&] { return ALB.CategoryID == kept.KeptCategoryID; },
        [&] {
            Refuse(12, Album.Label());
            CAT.CategoryID = kept.KeptCategoryID;
            return 1;
        });
}

int CascadeAlbumIdToSongs(const RelationSnapshot& kept) {
    if (kept.KeptAlbumID == 0)
        return 0;
    return WalkGroup(
        Tunedeck, TUN_KeyAlbumID, [&] { TUN.AlbumID = kept.KeptAlbumID; },
        [&] { return TUN.AlbumID == kept.KeptAlbumID; },
        [] {
            TUN.AlbumID = ALB.AlbumID;
            return PutChild(Tunedeck);
        });
}

// ---- the two engines ----

struct Family {
    rt::DataFile& file;
    const rt::Key& identity;
    std::vector<rt::DataFile*> deleteChildren;
    std::vector<ChildRoutine> deleteRoutines;
    std::vector<rt::DataFile*> updateChildren;
    std::function<bool(const RelationSnapshot&)> linkChanged; // empty: no update routines
    std::vector<ChildRoutine> updateRoutines;
    bool updateByPlace = false; // the file has no primary key: its place in the file
};

std::vector<rt::DataFile*> Listed(rt::DataFile& file, const std::vector<rt::DataFile*>& children) {
    std::vector<rt::DataFile*> files{&file};
    files.insert(files.end(), children.begin(), children.end());
    return files;
}

void OpenChildren(FileUse& use, const std::vector<rt::DataFile*>& children) {
    for (rt::DataFile* child : children)
        use.Add(*child);
    use.Open();
}

rt::Long Delete(const Family& f) {
    const std::string position = f.file.Position(f.identity);
    FileUse children;
    OpenChildren(children, f.deleteChildren);
    if (rt::BeginTransaction(kTransactionWait, Listed(f.file, f.deleteChildren)) != 0) {
        SaveRelationError();
        ShowWarning(34, f.file.Label(), "Delete");
        return 1;
    }
    // A record that has gone in the meantime is caught by the delete below (no record).
    f.file.Reget(position);
    for (const auto& routine : f.deleteRoutines)
        if (routine(RelationSnapshot{}) != 0) {
            rt::RollbackTransaction();
            return 1;
        }
    if (f.file.Delete() != 0 || rt::CommitTransaction() != 0) {
        SaveRelationError();
        ShowWarningFor(17, f.file.Label());
        return 1;
    }
    return 0;
}

rt::Long Update(const Family& f, const RelationSnapshot& kept, rt::Byte fromForm) {
    FileUse children;
    OpenChildren(children, f.updateChildren);
    if (rt::BeginTransaction(kTransactionWait, Listed(f.file, f.updateChildren)) != 0) {
        SaveRelationError();
        ShowWarning(34, f.file.Label(), "Update");
        return 1;
    }
    const std::string position = f.updateByPlace ? f.file.Position() : f.file.Position(f.identity);
    if (f.file.Put() != 0) {
        SaveRelationError();
        if (KeptErrorCode == rt::ErrChanged) {
            if (fromForm)
                ShowWarningPlain(38);
            else
                ShowWarningFor(15, "Record Changed by Another Station");
            // Show the other station's version, and catch its next change too.
            f.file.Watch();
            f.file.Reget(position);
            return 2;
        }
        ShowWarningFor(15, f.file.Label());
        return 1;
    }
    if (f.linkChanged && f.linkChanged(kept))
        for (const auto& routine : f.updateRoutines)
            if (routine(kept) != 0) {
                rt::RollbackTransaction();
                return 1;
            }
    if (rt::CommitTransaction() != 0) {
        SaveRelationError();
        ShowWarningFor(15, f.file.Label());
        return 1;
    }
    return 0;
}

const Family& PlaylistMasterFamily() {
    static const Family f{
        PlaylistMaster, PLD_KeyPlaylistID, {&PlaylistDetails}, {DeletePlaylistEntries}, {}, {}, {}};
    return f;
}
const Family& PlaylistDetailsFamily() {
    static const Family f{PlaylistDetails, PLA_KeyPlaylistID, {}, {}, {}, {}, {}};
    return f;
}
const Family& TunedeckFamily() {
    static const Family f{Tunedeck, TUN_KEYID, {&PlaylistDetails}, {RestrictSongInPlaylists}, {},
                          {},       {}};
    return f;
}
const Family& MediaFamily() {
    static const Family f{Media,
                          MED_KeyMedia,
                          {&Tunedeck},
                          {RestrictMediaInSongs},
                          {&Tunedeck, &Album},
                          [](const RelationSnapshot& k) {
                              return MED.Media.str() != k.KeptMedia.str(); // case counts
                          },
                          {CascadeMediaToSongs, CascadeMediaToAlbums},
                          true};
    return f;
}
const Family& TDPTipsFamily() {
    static const Family f{TDPTips, TIP_KEYID, {}, {}, {}, {}, {}};
    return f;
}
const Family& LabelsFamily() {
    static const Family f{Labels, LAB_KeyLabelID, {}, {}, {}, {}, {}};
    return f;
}
const Family& FontsFamily() {
    static const Family f{Fonts, FON_KeyFontID, {}, {}, {}, {}, {}};
    return f;
}
const Family& CategoriesFamily() {
    static const Family f{
        Categories,
        CAT_KeyCategoryID,
        {&Album, &Tunedeck},
        {RestrictCategoryInAlbums, RestrictCategoryInSongs},
        {&Album, &Tunedeck},
        [](const RelationSnapshot& k) { return CAT.CategoryID != k.KeptCategoryID; },
        {RestrictCategoryChange, CascadeCategoryToSongs}};
    return f;
}
const Family& AlbumFamily() {
    static const Family f{Album,
                          ALB_KEYALBUMID,
                          {&Tunedeck, &PlaylistDetails},
                          {DeleteAlbumSongs},
                          {&Tunedeck},
                          [](const RelationSnapshot& k) { return ALB.AlbumID != k.KeptAlbumID; },
                          {CascadeAlbumIdToSongs}};
    return f;
}
const Family& AddWizardFamily() {
    static const Family f{AddWizard, AW_KeyInstance, {}, {}, {}, {}, {}};
    return f;
}

} // namespace

void RelationSnapshotEmpty(RelationSnapshot&) {}
void RelationSnapshotMedia(RelationSnapshot& s) {
    s.KeptMedia = MED.Media.str();
}
void RelationSnapshotCategories(RelationSnapshot& s) {
    s.KeptCategoryID = CAT.CategoryID;
}
void RelationSnapshotAlbum(RelationSnapshot& s) {
    s.KeptAlbumID = ALB.AlbumID;
}

void SaveRelationError() {
    KeptErrorCode = rt::ErrorCode();
    KeptErrorText = rt::ErrorText();
    KeptFileErrorCode = rt::FileErrorCode();
    KeptFileErrorText = rt::FileErrorText();
    rt::RollbackTransaction();
}

rt::Long RelationDeletePlaylistMaster() {
    return Delete(PlaylistMasterFamily());
}
rt::Long RelationDeletePlaylistDetails() {
    return Delete(PlaylistDetailsFamily());
}
rt::Long RelationDeleteTunedeck() {
    return Delete(TunedeckFamily());
}
rt::Long RelationDeleteMedia() {
    return Delete(MediaFamily());
}
rt::Long RelationDeleteTDPTips() {
    return Delete(TDPTipsFamily());
}
rt::Long RelationDeleteLabels() {
    return Delete(LabelsFamily());
}
rt::Long RelationDeleteFonts() {
    return Delete(FontsFamily());
}
rt::Long RelationDeleteCategories() {
    return Delete(CategoriesFamily());
}
rt::Long RelationDeleteAlbum() {
    return Delete(AlbumFamily());
}
rt::Long RelationDeleteAddWizard() {
    return Delete(AddWizardFamily());
}

rt::Long RelationUpdatePlaylistMaster(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(PlaylistMasterFamily(), k, fromForm);
}
rt::Long RelationUpdatePlaylistDetails(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(PlaylistDetailsFamily(), k, fromForm);
}
rt::Long RelationUpdateTunedeck(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(TunedeckFamily(), k, fromForm);
}
rt::Long RelationUpdateMedia(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(MediaFamily(), k, fromForm);
}
rt::Long RelationUpdateTDPTips(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(TDPTipsFamily(), k, fromForm);
}
rt::Long RelationUpdateLabels(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(LabelsFamily(), k, fromForm);
}
rt::Long RelationUpdateFonts(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(FontsFamily(), k, fromForm);
}
rt::Long RelationUpdateCategories(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(CategoriesFamily(), k, fromForm);
}
rt::Long RelationUpdateAlbum(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(AlbumFamily(), k, fromForm);
}
rt::Long RelationUpdateAddWizard(const RelationSnapshot& k, rt::Byte fromForm) {
    return Update(AddWizardFamily(), k, fromForm);
}

} // namespace tdp
