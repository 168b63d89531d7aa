// The catalogue's data rules: tables, and the operations that apply them.
#include "designer/catalogue_rules.h"

#include "core/files.h"
#include "core/start.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/expr/binding.h"

#include <functional>

namespace tdp {

namespace {

// Applies the data rules of the six catalogue files to the record in a file's buffer. A new record
// is cleared, given defaults, numbered and added in one call, while checks compare single fields
// with a range or look them up in another file. Everything works on the shared global buffers
// (TUN, ALB, MED, CAT), so a step that reads another record first copies the buffer and restores
// it afterwards. A change needs the snapshot taken when the record was read; deletes and changes
// are then handed to core's relation function for that file.
constexpr std::string_view kContentsTitle = "Field contents error";
// With the label "Category (Unique ID)" and the message "Categories" this reads "The value of
// Category (Unique ID) must be found in the Categories file."
constexpr std::string_view kContentsText =
    "The value of %Field must be found in the %Message file.";
constexpr std::string_view kRangeTitle = "Range Error";
constexpr std::string_view kRangeText = "The value of %Field must be between %Message.";

// Both placeholders must be in the text: find would answer npos for a missing one, and replace
// then throws std::out_of_range. Label "Chart" and message "0 and 100" turn the range text into
// "The value of Chart must be between 0 and 100."
std::string Fill(std::string_view text, std::string_view field, std::string_view message) {
    std::string out(text);
    out.replace(out.find("%Field"), 6, field);
    out.replace(out.find("%Message"), 8, message);
    return out;
}

// A check of one field: a lookup in another file, or a range.
struct FieldCheck {
    rt::DataFile* file;
    // Prefixed name, compared without regard to case; the part after the colon finds the field in
    // the file's declaration.
    const char* field;
    const char* label;
    rt::DataFile* lookupFile; // nullptr: a range check
    const rt::Key* lookupKey;
    std::function<void()> primeLookup; // puts the value into the looked-up buffer
    // Both bounds are allowed values. A lookup check leaves them at 0 and does not read them.
    int low, high;
    // Inserted for %Message: the looked-up file's name, or the bounds in words. The words are not
    // derived from low and high, so a changed bound must be changed in both places.
    const char* message;
};

// Built on first use and then kept. The lambdas read TUN and ALB when a check runs, not when the
// table is built, so they see the record being checked at that moment. A field has at most one
// row, because the validation stops at the first row that matches.
const std::vector<FieldCheck>& Checks() {
    static const std::vector<FieldCheck> checks = {
        {&Tunedeck, "TUN:Media", "Media", &Media, &MED_KeyMedia,
         [] { MED.Media = TUN.Media.str(); }, 0, 0, "Media"},
        {&Tunedeck, "TUN:CategoryID", "Category (Unique ID)", &Categories, &CAT_KeyCategoryID,
         [] { CAT.CategoryID = rt::Decimal<11>(TUN.CategoryID); }, 0, 0, "Categories"},
        {&Tunedeck, "TUN:ChartNumber", "Chart", nullptr, nullptr, {}, 0, 100, "0 and 100"},
        {&Tunedeck, "TUN:TrackNumber", "Track", nullptr, nullptr, {}, 0, 99, "0 and 99"},
        {&Tunedeck, "TUN:Rating", "TUN:Rating", nullptr, nullptr, {}, 0, 10, "0 and 10"},
        {&Album, "ALB:Media", "Media", &Media, &MED_KeyMedia, [] { MED.Media = ALB.Media.str(); },
         0, 0, "Media"},
        {&Album, "ALB:CategoryID", "Category (Unique ID)", &Categories, &CAT_KeyCategoryID,
         [] { CAT.CategoryID = ALB.CategoryID; }, 0, 0, "Categories"},
        {&Album, "ALB:Rating", "Rating", nullptr, nullptr, {}, 0, 10, "0 and 10"},
    };
    return checks;
}

bool SameName(std::string_view a, std::string_view b) {
    return rt::EqualFolded(a, b);
}

// The lookup of a check: true when the record exists. The looked-up buffer is kept.
bool LookupFinds(const FieldCheck& c) {
    // The copy is taken before anything touches the looked-up file, since both Clear and Get
    // overwrite its buffer, which a caller may be using.
    rt::RecordCopy kept(*c.lookupFile);
    FileUse use;
    use.Add(*c.lookupFile);
    use.Open();
    // Clear comes before the priming, otherwise it would wipe the value just put into the key
    // field.
    c.lookupFile->Clear();
    c.primeLookup();
    // Every nonzero answer counts as not found, so a read that fails for another reason also fails
    // the check.
    const bool found = c.lookupFile->Get(*c.lookupKey) == 0;
    use.Release();
    // The lookup leaves through this single path, so the buffer is put back whether or not the
    // record was found.
    kept.Restore(*c.lookupFile);
    return found;
}

// A new song takes its album data from whatever record is in the ALB buffer, so the caller must
// have the right album there before priming a song. Files other than Tunedeck and Album get no
// defaults and stay as Clear left them.
void SetDefaults(rt::DataFile& file) {
    const int year = rt::YearOf(rt::Today());
    if (&file == &Tunedeck) {
        TUN.Artist = ALB.Artist.str();
        TUN.Album = ALB.Album.str();
        TUN.Media = ALB.Media.str();
        TUN.FileNumber = ALB.FileNumber.str();
        // ReleaseDate receives the bare year, such as 2024, not a full date.
        TUN.ReleaseDate = year;
        TUN.Side = 1;
        TUN.AlbumID = ALB.AlbumID;
    } else if (&file == &Album) {
        ALB.ReleaseDate = year;
    }
}

// The highest value of component `n` (1-based) of `key` among the records whose earlier
// components equal the buffer's; 0 for none. The buffer is kept.
std::int64_t Highest(rt::DataFile& file, const rt::Key& key, int n) {
    const rt::KeyDesc& k = file.Decl().keys[static_cast<std::size_t>(key.index)];
    // n counts from 1 and the component list from 0. An n of 0 would index before the list, which
    // is why the caller skips keys without a numbered component.
    const int numbered = k.components[static_cast<std::size_t>(n - 1)];
    rt::RecordCopy kept(file);
    // The group's values are saved before the first read, because each Next replaces the buffer
    // they come from.
    std::vector<rt::Value> group;
    for (int i = 0; i < n - 1; ++i)
        group.push_back(file.GetField(k.components[static_cast<std::size_t>(i)]));
    // Stays 0 when no record qualifies, so the caller's + 1 makes the first number 1.
    std::int64_t highest = 0;
    if (n == 1) {
        // Without earlier components the whole file is one group. Stepping back from the
        // unpositioned key order reads its last record, which holds the highest number while the
        // key ascends, so one read is enough.
        file.Set(key);
        if (file.Previous() == 0)
            highest = file.GetField(numbered).ToInt();
    } else {
        // Only the n - 1 earlier components take part in the positioning; the numbered one is what
        // is being searched for.
        file.SetAt(key, n - 1);
        while (file.Next() == 0) {
            // The earlier components are compared as integers, so this branch suits keys whose
            // leading components are numeric.
            bool same = true;
            for (int i = 0; i < n - 1 && same; ++i)
                same = file.GetField(k.components[static_cast<std::size_t>(i)]).ToInt() ==
                       group[static_cast<std::size_t>(i)].ToInt();
            // Records of one group stand together in key order, so the first one that differs ends
            // the scan.
            if (!same)
                break;
            // Taking the maximum makes the answer independent of the order inside the group.
            // Numbers 1, 2 and 5 give 5, so the next record gets 6 and the gap is not filled.
            highest = std::max(highest, file.GetField(numbered).ToInt());
        }
    }
    // The caller has already put defaults and earlier numbers into this same buffer; without the
    // restore they would be replaced by the last record read.
    kept.Restore(file);
    return highest;
}

} // namespace

// A numbered value of 3, as for TUN_KeyAlbumID, means the third component counts up among records
// whose first two agree. The list order is also the order in which PrimeCatalogueRecord assigns
// numbers. An unknown file gets an empty list and therefore no numbering.
std::vector<CatalogueKeyRule> CatalogueKeys(const rt::DataFile& file) {
    if (&file == &Tunedeck)
        return {{&TUN_SongsByArtist, "Songs By Artist", 0},
                {&TUN_SongsByTitle, "Songs By Title", 0},
                {&TUN_SongsByAlbum, "Songs By Album", 0},
                {&TUN_SongsByMedia, "Songs By Media", 0},
                {&TUN_SONGSBYCATEGORY, "Songs By Category", 0},
                {&TUN_SONGSBYCHARTNUMBER, "By Chart Number", 0},
                {&TUN_SONGSBYUSERDEFINEDKEY, "By User Defined Key", 0},
                {&TUN_KEYID, "Unique Song ID", 1},
                {&TUN_KeyAlbumID, "Album ID", 3},
                {&TUN_KEYBEATSPERMINUTE, "BPM", 0},
                {&TUN_KEYFILENUMBER, "File Number", 0},
                {&TUN_KEYMIX, "Mix", 0}};
    if (&file == &Album)
        return {{&ALB_KEYALBUMID, "Album ID", 1},
                {&ALB_KEYALBUM, "Album", 0},
                {&ALB_KEYARTIST, "Artist", 0},
                {&ALB_KEYCDIDENTIFIER, "CD Serial Number", 0},
                {&ALB_KEYFILENUMBER, "File Number", 0},
                {&ALB_KEYCATEGORY, "Category", 0},
                {&ALB_KEYCATEGORYARTIST, "Category/Artist", 0}};
    if (&file == &Categories)
        return {{&CAT_KeyCategoryID, "CAT:KeyCategoryID", 1},
                {&CAT_KeyCategory, "CAT:KeyCategory", 0}};
    if (&file == &Media)
        return {{&MED_KeyMedia, "MED:KeyMedia", 0}};
    if (&file == &PlaylistMaster)
        return {{&PLD_KeyPlaylistID, "PLD:KeyPlaylistID", 1},
                {&PLD_KEYPLAYLISTDESCRIPTION, "Playlists", 0}};
    if (&file == &PlaylistDetails)
        return {{&PLA_KeyPlaylistID, "Playlist", 2}, {&PLA_KeyID, "PLA:KeyID", 0}};
    return {};
}

const std::vector<CatalogueRelation>& CatalogueRelations() {
    using R = RelationRule;
    // A linked pair may be listed from both sides; the rows with an empty key carry no rule. The
    // operations below do not consult this table, so changing a rule here does not change what a
    // delete or change does.
    static const std::vector<CatalogueRelation> relations = {
        {&Tunedeck, &Media, "", "", R::None, R::None},
        {&Tunedeck, &PlaylistDetails, "PLA:KeyID", "TUN:ID to PLA:ID", R::None, R::Restrict},
        {&Tunedeck, &Categories, "", "", R::None, R::None},
        {&Tunedeck, &Album, "", "", R::None, R::None},
        {&Categories, &Album, "ALB:KEYCATEGORY", "CAT:CategoryID to ALB:CategoryID", R::Restrict,
         R::Restrict},
        {&Categories, &Tunedeck, "TUN:SONGSBYCATEGORY", "CAT:CategoryID to TUN:CategoryID",
         R::Cascade, R::Restrict},
        {&Album, &Categories, "", "", R::None, R::None},
        {&Album, &Media, "MED:KeyMedia", "ALB:Media to MED:Media", R::None, R::None},
        {&Album, &Tunedeck, "TUN:KeyAlbumID", "ALB:AlbumID to TUN:AlbumID", R::Cascade, R::Cascade},
        {&PlaylistMaster, &PlaylistDetails, "PLA:KeyPlaylistID", "PLD:PlaylistID to PLA:PlaylistID",
         R::None, R::Cascade},
        {&PlaylistDetails, &Tunedeck, "", "", R::None, R::None},
        {&PlaylistDetails, &PlaylistMaster, "", "", R::None, R::None},
        {&Media, &Tunedeck, "TUN:SongsByMedia", "MED:Media to TUN:Media", R::Cascade, R::Restrict},
        {&Media, &Album, "", "", R::None, R::None},
    };
    return relations;
}

void BindCatalogueFields(rt::Bindings& names, rt::DataFile& file) {
    const rt::FileDecl& d = file.Decl();
    for (int i = 0; i < static_cast<int>(d.fields.size()); ++i) {
        const rt::FieldDesc& f = d.fields[static_cast<std::size_t>(i)];
        // Memos are bound with their sizes in characters, the fields with their widths.
        const rt::NameKind kind = f.IsText() ? rt::NameKind::Text(f.width) : rt::NameKind::Number();
        // The accessors hold a reference to the file and a copy of the index. They read and write
        // the buffer as it is at the time of the call, and the file object must outlive the
        // bindings.
        names.Bind(
            d.BoundName(i), kind, [&file, i] { return file.GetField(i); },
            [&file, i](const rt::Value& v) { file.SetField(i, v); });
    }
}

// The order matters: Clear would wipe the defaults, fill may override them, and the numbering
// needs the group values that fill supplies.
int PrimeCatalogueRecord(rt::DataFile& file, const std::function<void()>& fill) {
    file.Clear();
    SetDefaults(file);
    if (fill)
        fill();
    for (const CatalogueKeyRule& k : CatalogueKeys(file)) {
        if (k.numbered == 0)
            continue;
        const rt::KeyDesc& d = file.Decl().keys[static_cast<std::size_t>(k.key->index)];
        const int field = d.components[static_cast<std::size_t>(k.numbered - 1)];
        // Highest restores the buffer before SetField runs, so a number assigned for one key is
        // still there when the next key is numbered.
        file.SetField(field, rt::Value(Highest(file, *k.key, k.numbered) + 1));
    }
    return file.Add();
}

// The first table row for the file and field decides the answer. A field without a row passes.
int ValidateCatalogueField(rt::DataFile& file, std::string_view field) {
    for (const FieldCheck& c : Checks()) {
        if (c.file != &file || !SameName(c.field, field))
            continue;
        if (c.lookupFile) {
            if (LookupFinds(c))
                return 0;
            // The message names the field by its label and the looked-up file by its name. The
            // caller only has to act on the returned code.
            rt::Message(Fill(kContentsText, c.label, c.message), std::string(kContentsTitle),
                        rt::Icon::Exclamation);
            return kFieldCheckFailed;
        }
        // Drops the prefix: "TUN:Rating" becomes "Rating". Without a colon, npos + 1 wraps to 0
        // and the whole name is used.
        const int i = file.Decl().FieldIndex(field.substr(field.find(':') + 1));
        const std::int64_t v = file.GetField(i).ToInt();
        // For TUN:ChartNumber 0 and 100 pass and 101 fails.
        if (v >= c.low && v <= c.high)
            return 0;
        rt::Message(Fill(kRangeText, c.label, c.message), std::string(kRangeTitle),
                    rt::Icon::Exclamation);
        return kFieldCheckFailed;
    }
    return 0;
}

// Goes through the declared fields, not the check table, so the first message shown follows the
// file's field order.
int ValidateCatalogueRecord(rt::DataFile& file) {
    const rt::FileDecl& d = file.Decl();
    for (int i = 0; i < static_cast<int>(d.fields.size()); ++i)
        if (const int failed = ValidateCatalogueField(file, d.BoundName(i)))
            return failed;
    return 0;
}

rt::Long DeleteCatalogueRecord(rt::DataFile& file) {
    if (&file == &Tunedeck)
        return RelationDeleteTunedeck();
    if (&file == &Album)
        return RelationDeleteAlbum();
    if (&file == &Categories)
        return RelationDeleteCategories();
    if (&file == &Media)
        return RelationDeleteMedia();
    if (&file == &PlaylistMaster)
        return RelationDeletePlaylistMaster();
    if (&file == &PlaylistDetails)
        return RelationDeletePlaylistDetails();
    // A file outside the six is answered like a refused delete, so the caller does not take it for
    // done.
    return 1;
}

// Fills the snapshot only for Media, Categories and Album, the files whose table rows cascade or
// restrict a change. For the others it comes back as constructed, and ChangeCatalogueRecord can
// still be given it.
RelationSnapshot SnapshotCatalogueRecord(rt::DataFile& file) {
    RelationSnapshot s;
    if (&file == &Media)
        RelationSnapshotMedia(s);
    else if (&file == &Categories)
        RelationSnapshotCategories(s);
    else if (&file == &Album)
        RelationSnapshotAlbum(s);
    return s;
}

// The snapshot must come from the same file and be taken before the buffer is edited; taken later
// it would hold the new values instead of the stored ones.
rt::Long ChangeCatalogueRecord(rt::DataFile& file, const RelationSnapshot& kept) {
    if (&file == &Tunedeck)
        return RelationUpdateTunedeck(kept, 1);
    if (&file == &Album)
        return RelationUpdateAlbum(kept, 1);
    if (&file == &Categories)
        return RelationUpdateCategories(kept, 1);
    if (&file == &Media)
        return RelationUpdateMedia(kept, 1);
    if (&file == &PlaylistMaster)
        return RelationUpdatePlaylistMaster(kept, 1);
    if (&file == &PlaylistDetails)
        return RelationUpdatePlaylistDetails(kept, 1);
    return 1;
}

} // namespace tdp
