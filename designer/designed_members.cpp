// The member table of the designed reports: nine song orders, five album orders, the CD
// covers, two playlist reports, the categories and the media formats.
#include "designer/designed_members.h"

#include "core/files.h"
#include "core/procedure_names.h"
#include "core/query_fields.h"
#include "runtime/engine/design_files.h"

#include <array>

namespace tdp {

namespace {

using B = DesignedBand;
using rt::querywiz::FieldKind;

// Describes each designed report as one table entry: which files it reads, how they are joined,
// its order and grouping, its band plan and the names a design may bind. Small builder functions
// fill the parts that related reports share, and Covers starts from a song entry and overrides
// what differs. Members builds the table once on first use, and the lookup functions hand out
// views of it. Entries point to the band plans and keys instead of copying them, so those must
// live as long as the table.
constexpr auto T = FieldKind::Text;
constexpr auto N = FieldKind::Number;

// Page header, page footer, then details 2, 1 and 3 into the group header, the detail and
// the group footer.
DesignedPlan FullPlan(std::string_view name, std::array<int, 5> c) {
    return {name,
            {{B::PageHeader, c[0], 5, 0},
             {B::GroupHeader, c[1], 7, 2},
             {B::Detail, c[2], 7, 1},
             {B::GroupFooter, c[3], 7, 3},
             {B::PageFooter, c[4], 6, 0}},
            {c[0], c[4], c[1], c[2], c[3]}};
}

// The three song plans differ only in the value for the detail band: 20, 5 or 4. Plans are
// constants at file level because the members keep their addresses.
const DesignedPlan kPlanA20 = FullPlan("A20", {1, 3, 20, 51, 52});
const DesignedPlan kPlanA5 = FullPlan("A5", {1, 3, 5, 51, 52});
const DesignedPlan kPlanA4 = FullPlan("A4", {1, 3, 4, 51, 52});
// Songs by media: no page bands at all.
const DesignedPlan kPlanM = {
    "M", {{B::GroupHeader, 1, 7, 2}, {B::Detail, 3, 7, 1}, {B::GroupFooter, 50, 7, 3}}, {1, 3, 50}};
// Used by the album orders by album, by artist and by file number; the two category orders use
// kPlanAlbumA.
const DesignedPlan kPlanB = FullPlan("B", {1, 4, 6, 23, 25});
// Albums by category: the group bands exist and are never read into, so they print empty.
const DesignedPlan kPlanAlbumA = {"A",
                                  {{B::PageHeader, 1, 5, 0},
                                   {B::GroupHeader, 3, 0, 0},
                                   {B::Detail, 5, 7, 1},
                                   {B::GroupFooter, 22, 0, 0},
                                   {B::PageFooter, 24, 6, 0}},
                                  {1, 24, 5}};
// The playlist details: detail 1 heads the playlist, detail 2 is an entry.
const DesignedPlan kPlanPlaylistDetails = {"PD",
                                           {{B::PageHeader, 1, 5, 0},
                                            {B::GroupHeader, 3, 7, 1},
                                            {B::Detail, 7, 7, 2},
                                            {B::GroupFooter, 44, 7, 3},
                                            {B::PageFooter, 45, 6, 0}},
                                           {1, 45, 3, 7, 44}};
// A plan without group bands, for reports that set no group field. The last list again has the
// page footer before the detail: 1, 3, 7 gives {1, 7, 3}.
DesignedPlan ListPlan(std::string_view name, int header, int detail, int footer) {
    return {
        name,
        {{B::PageHeader, header, 5, 0}, {B::Detail, detail, 7, 1}, {B::PageFooter, footer, 6, 0}},
        {header, footer, detail}};
}
const DesignedPlan kPlanPlaylists = ListPlan("PL", 1, 3, 7);
const DesignedPlan kPlanLookup = ListPlan("L", 1, 2, 4);

// Each row has a label, the field name, its display picture, its size in bytes and its kind. These
// rows end every descriptor built in this file.
constexpr QueryRow kDesignFileRows[] = {
    {"Unique design number", "R_D:DesignNumber", "@n-13", 4, N},
    {"Unique identification number", "R_D:TypeNumber", "@n-13", 4, N},
    {"Report design name", "R_D:DesignName", "@s32", 32, T},
    {"Type number", "R_S:TypeNr", "@n-13", 4, N},
    {"Design number for standard design", "R_S:StandardDesign", "@n-13", 4, N},
    {"Unique identification number", "R_T:TypeNumber", "@n-13", 4, N},
    {"Report type name", "R_T:TypeName", "@s32", 32, T},
    {"StandardDesign", "R_T:StandardDesign", "@n-13", 4, N},
    {"NumberOfDetails", "R_T:NumberOfDetails", "@n2", 1, N},
};
constexpr QueryRow kCategoryRow[] = {{"Category", "CAT:Category", "@s30", 30, T}};
constexpr QueryRow kMediaRow[] = {{"Media", "MED:Media", "@s20", 20, T}};
// For the notes the picture shows 255 characters while the size is the memo's full 1000, the same
// size as in the bindable names.
constexpr QueryRow kPlaylistRows[] = {
    {"Playlist Description", "PLD:PlaylistDescription", "@S30", 30, T},
    {"Last Edited", "PLD:LastEditDate", "@d18", 4, N},
    {"Notes", "PLD:Notes", "@s255", 1000, T},
};

// The order here is albums, category, media, songs, design files. It differs from the order of the
// bindable names, which put the songs first, so the two lists cannot be matched by position.
std::string SongDescriptor(bool withMedia) {
    return AlbumFieldsDescriptor() + Descriptor(kCategoryRow) +
           (withMedia ? Descriptor(kMediaRow) : std::string()) + SongFieldsDescriptor() +
           DesignFileFieldsDescriptor();
}

// Takes the list by value and appends to that copy, so the report's own files stay in front of the
// three design files.
std::vector<rt::DataFile*> WithDesignFiles(std::vector<rt::DataFile*> files) {
    files.insert(files.end(), {&R_Design, &R_StdDes, &R_Types});
    return files;
}

// Builds all nine song orders and the base of the covers. The key gives the print order and group
// names the field for the grouping; the two must fit together, as TUN_SongsByArtist does with
// "TUN:Artist". The plan is kept by address, so only a lasting object may be passed.
DesignedMember Song(std::string_view name, std::string_view item, const rt::Key& key,
                    std::string_view group, const DesignedPlan& plan) {
    // The report's name alone decides whether the media file takes part. The flag must then reach
    // the descriptor, files, joins, quick scan and bindings alike, or a design could name a field
    // whose file is not read.
    const bool media = name == kDesignedSongsByMedia;
    DesignedMember m{name, item, "Songs", DesignedQuery::Wizard, "Songs", SongDescriptor(media)};
    m.files =
        WithDesignFiles(media ? std::vector<rt::DataFile*>{&Album, &Categories, &Media, &Tunedeck}
                              : std::vector<rt::DataFile*>{&Album, &Categories, &Tunedeck});
    m.main = &Tunedeck;
    m.key = &key;
    // Each join names the file to fetch, its key, the file that supplies the value and the
    // supplying field. The category comes from the song's own CategoryID, not from the album's, so
    // a song may show a different category than its album.
    m.joins = {{&Album, &ALB_KEYALBUMID, &Tunedeck, {"AlbumID"}},
               {&Categories, &CAT_KeyCategoryID, &Tunedeck, {"CategoryID"}}};
    if (media)
        m.joins.push_back({&Media, &MED_KeyMedia, &Tunedeck, {"Media"}});
    m.groupField = group;
    m.plan = &plan;
    // Album and Categories stand in another order here than in the files list; the optional Media
    // goes to the end.
    m.quickScan = {&Tunedeck, &Album, &Categories};
    if (media)
        m.quickScan.push_back(&Media);
    // Only the category order asks for the category name ahead of the album names, and only the
    // media order for MED:MEDIA.
    m.bindings = SongBindableNames(media, name == kDesignedSongsByCategory);
    m.readSubject = "Tunedeck";
    return m;
}

// Builds the five album orders, with Album as the main file and the category joined through the
// album. The silent flag is true for the orders by album and by artist and false for the other
// three.
DesignedMember AlbumMember(std::string_view name, std::string_view item, const rt::Key& key,
                           std::string_view group, const DesignedPlan& plan, bool silent) {
    DesignedMember m{
        name,
        item,
        "Albums",
        DesignedQuery::Wizard,
        "Albums",
        AlbumFieldsDescriptor() + Descriptor(kCategoryRow) + DesignFileFieldsDescriptor()};
    m.files = WithDesignFiles({&Album, &Categories});
    m.main = &Album;
    m.key = &key;
    m.joins = {{&Categories, &CAT_KeyCategoryID, &Album, {"CategoryID"}}};
    m.groupField = group;
    m.plan = &plan;
    m.quickScan = {&Album, &Categories};
    const auto names = AlbumBindableNames();
    // The span points to a shared list, so its entries are copied; the member's own list can then
    // be changed without touching the shared one.
    m.bindings.assign(names.begin(), names.end());
    m.readSubject = "Album";
    m.silentWithoutDesign = silent;
    return m;
}

// Starts as a song report ordered by TUN_KeyAlbumID, then changes the type name and scope and
// drops Album from the quick scan. Album stays among the files and joins, so album names can still
// be bound. A change to Song therefore reaches the covers too.
DesignedMember Covers() {
    DesignedMember m = Song(kDesignedCDCovers, "CD Covers", TUN_KeyAlbumID, "TUN:Album", kPlanA20);
    m.typeName = "Covers";
    m.scope = DesignedScope::Album;
    m.quickScan = {&Tunedeck, &Categories};
    return m;
}

// The only member without a query, so it has no field descriptor either. Its main file is the
// playlist entry; song, category and album are all reached from there.
DesignedMember PlaylistDetailsMember() {
    DesignedMember m{kDesignedPlaylistDetails, "Print Playlist (Details)", "Playlist",
                     DesignedQuery::None, ""};
    // The song's album is read through the song, so that album names show that album.
    m.files = WithDesignFiles({&Categories, &Tunedeck, &Album, &PlaylistDetails, &PlaylistMaster});
    m.main = &PlaylistDetails;
    m.key = &PLA_KeyPlaylistID;
    // The playlist's own record comes with each entry: the run never reads it from the
    // buffer another window may have changed.
    m.joins = {{&PlaylistMaster, &PLD_KeyPlaylistID, &PlaylistDetails, {"PlaylistID"}},
               {&Tunedeck, &TUN_KEYID, &PlaylistDetails, {"ID"}},
               {&Categories, &CAT_KeyCategoryID, &Tunedeck, {"CategoryID"}},
               {&Album, &ALB_KEYALBUMID, &Tunedeck, {"AlbumID"}}};
    // Scope and group both concern the playlist, and PLA_KeyPlaylistID keeps the entries of one
    // playlist together, which the grouping needs.
    m.scope = DesignedScope::Playlist;
    m.groupField = "PLA:PlaylistID";
    m.plan = &kPlanPlaylistDetails;
    // Album and PlaylistMaster are read by the report but are not in the quick scan.
    m.quickScan = {&PlaylistDetails, &Tunedeck, &Categories};
    const auto names = PlaylistDetailBindableNames();
    m.bindings.assign(names.begin(), names.end());
    m.readSubject = "PlaylistDetails";
    // Set for this member alone; the others keep the default.
    m.alwaysPreview = true;
    return m;
}

// Reads a single file, so it has no joins, and it sets no group field, in line with its plan
// without group bands. It is the only member that uses DesignedQuery::Ask.
DesignedMember PlaylistsMember() {
    DesignedMember m{kDesignedPlaylists, "Print Playlists (Descriptions Only)",
                     "Playlist",          DesignedQuery::Ask,
                     "PlaylistMaster",    Descriptor(kPlaylistRows) + DesignFileFieldsDescriptor()};
    m.files = WithDesignFiles({&PlaylistMaster});
    m.main = &PlaylistMaster;
    m.key = &PLD_KEYPLAYLISTDESCRIPTION;
    m.plan = &kPlanPlaylists;
    m.quickScan = {&PlaylistMaster};
    const auto names = PlaylistBindableNames();
    m.bindings.assign(names.begin(), names.end());
    m.readSubject = "PlaylistMaster";
    return m;
}

// Shared by the categories and media reports, which print one file as a plain list. The type text
// also serves as the read subject, so "Categories" appears in both roles. The row and the names
// should describe the same field, one for the query and one for the design.
DesignedMember Lookup(std::string_view name, std::string_view item, std::string_view type,
                      rt::DataFile& file, const rt::Key& key, std::span<const QueryRow> row,
                      std::span<const BindableName> names) {
    DesignedMember m{name, item,
                     type, DesignedQuery::Wizard,
                     type, Descriptor(row) + DesignFileFieldsDescriptor()};
    m.files = WithDesignFiles({&file});
    m.main = &file;
    m.key = &key;
    m.plan = &kPlanLookup;
    m.quickScan = {&file};
    m.bindings.assign(names.begin(), names.end());
    m.readSubject = type;
    return m;
}

// Built on first use and not changed afterwards, so pointers and spans to the entries stay valid
// until the program ends. The entries are pushed in the order in which DesignedMembers lists them.
const std::vector<DesignedMember>& Members() {
    static const std::vector<DesignedMember> members = [] {
        std::vector<DesignedMember> v;
        v.push_back(
            Song(kDesignedSongsByArtist, "by Artist", TUN_SongsByArtist, "TUN:Artist", kPlanA20));
        v.push_back(
            Song(kDesignedSongsByTitle, "by Title", TUN_SongsByTitle, "TUN:Title", kPlanA20));
        v.push_back(
            Song(kDesignedSongsByAlbum, "by Album", TUN_SongsByAlbum, "TUN:Album", kPlanA20));
        // The only order with kPlanM, and the name that makes Song add the media file.
        v.push_back(
            Song(kDesignedSongsByMedia, "by Media", TUN_SongsByMedia, "TUN:Media", kPlanM));
        // Grouped by the category's number, not its name, because the key orders the songs through
        // that field.
        v.push_back(Song(kDesignedSongsByCategory, "by Category", TUN_SONGSBYCATEGORY,
                         "TUN:CategoryID", kPlanA5));
        v.push_back(Song(kDesignedSongsByChartNumber, "by Chart Number", TUN_SONGSBYCHARTNUMBER,
                         "TUN:ChartNumber", kPlanA4));
        v.push_back(Song(kDesignedSongsByUDK, "by User Defined Key", TUN_SONGSBYUSERDEFINEDKEY,
                         "TUN:UserDefinedKeyField", kPlanA20));
        v.push_back(Song(kDesignedSongsByBPM, "by BPM", TUN_KEYBEATSPERMINUTE,
                         "TUN:BeatsPerMinute", kPlanA20));
        v.push_back(Song(kDesignedSongsByMix, "by Mix", TUN_KEYMIX, "TUN:Mix", kPlanA20));
        v.push_back(AlbumMember(kDesignedAlbumsByAlbum, "by Album", ALB_KEYALBUM, "ALB:Album",
                                kPlanB, true));
        v.push_back(AlbumMember(kDesignedAlbumsByArtist, "by Artist", ALB_KEYARTIST, "ALB:Artist",
                                kPlanB, true));
        v.push_back(AlbumMember(kDesignedAlbumsByFileNumber, "by File Number", ALB_KEYFILENUMBER,
                                "ALB:FileNumber", kPlanB, false));
        // This order and the next share plan and group field; only the key differs, and with it
        // the order of the albums inside a category.
        v.push_back(AlbumMember(kDesignedAlbumsByCategory, "by Category", ALB_KEYCATEGORY,
                                "ALB:CategoryID", kPlanAlbumA, false));
        v.push_back(AlbumMember(kDesignedAlbumsByCategoryArtist, "by Category/Artist",
                                ALB_KEYCATEGORYARTIST, "ALB:CategoryID", kPlanAlbumA, false));
        v.push_back(Covers());
        v.push_back(PlaylistDetailsMember());
        v.push_back(PlaylistsMember());
        // The key is CAT_KeyCategory, not the CAT_KeyCategoryID used by the joins, which fetch a
        // category by its number.
        v.push_back(Lookup(kDesignedCategories, "Print Categories", "Categories", Categories,
                           CAT_KeyCategory, kCategoryRow, CategoryBindableNames()));
        v.push_back(Lookup(kDesignedMediaTypes, "Print Media Types", "Media", Media, MED_KeyMedia,
                           kMediaRow, MediaBindableNames()));
        return v;
    }();
    return members;
}

} // namespace

// The text is put together once and returned by reference, so the builders that append it do not
// assemble the rows again.
const std::string& DesignFileFieldsDescriptor() {
    static const std::string text = Descriptor(kDesignFileRows);
    return text;
}

std::span<const DesignedMember> DesignedMembers() {
    return Members();
}

// The name must match exactly, including case. An unknown name gives nullptr, which the caller has
// to test before using the entry.
const DesignedMember* FindDesignedMember(std::string_view name) {
    for (const DesignedMember& m : Members())
        if (m.name == name)
            return &m;
    return nullptr;
}

} // namespace tdp
