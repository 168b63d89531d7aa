// The designed reports' member table and the matching of design field names.
#include "core/files.h"
#include "designer/design_bindings.h"
#include "designer/designed_members.h"
#include "designer/designed_source.h"
#include "designer/designer_data.h"
#include "runtime/engine/design_files.h"
#include "runtime/querywiz/fields.h"

#include <gtest/gtest.h>
#include <map>

namespace tdp {
namespace {

// Holds the designed reports' member table to expected values and checks how design field names
// bind to each member's list. The helpers here turn a member's files, key, bands and read order
// into short strings, so that one row of literals can describe a whole member. The tests find
// members by name, build their query lists from the descriptor, and match names against their
// bindings. The last test goes through the engine's type table instead, which is shared state and
// is therefore cleared before and after.
std::string Files(const DesignedMember& m) {
    std::string out;
    // Files are joined in the member's own order, so the comparison fixes the order as well as the
    // set: the playlist details start "CAT,TUN,ALB", the songs "ALB,CAT,TUN".
    for (const rt::DataFile* f : m.files)
        out += (out.empty() ? "" : ",") + f->Decl().prefix;
    return out;
}

// The key's index is a position in its file's declared keys, and the file's prefix goes in front,
// as in "TUN:SongsByTitle". The member must have a key.
std::string KeyName(const DesignedMember& m) {
    const rt::FileDecl& d = m.key->file->Decl();
    return d.prefix + ":" + d.keys[static_cast<std::size_t>(m.key->index)].name;
}

// "1/3/20/51/52" with "-" for a band the structure lacks, and the sections in reading order.
std::string Bands(const DesignedMember& m) {
    std::string out;
    // The kinds are walked in a fixed order, so the string has five places whatever the order of
    // the plan's bands. A plan without group header and footer reads "1/-/3/-/7".
    for (DesignedBand::Kind k :
         {DesignedBand::PageHeader, DesignedBand::GroupHeader, DesignedBand::Detail,
          DesignedBand::GroupFooter, DesignedBand::PageFooter}) {
        std::string c = "-";
        // The loop does not stop at a match: if a plan had two bands of one kind, the last would
        // be shown.
        for (const DesignedBand& b : m.plan->bands)
            if (b.kind == k)
                c = std::to_string(b.control);
        out += (out.empty() ? "" : "/") + c;
    }
    return out;
}

// The read order holds control numbers, so each is first turned into an index into the plan's
// bands.
std::string Sections(const DesignedMember& m) {
    std::string out;
    for (int control : m.plan->readOrder) {
        const DesignedBand& b =
            m.plan->bands[static_cast<std::size_t>(DesignedBandIndex(m, control))];
        // A band with section 0 adds nothing to the string, not even a blank, so the result can be
        // shorter than the read order.
        if (b.section == 0)
            continue;
        out += out.empty() ? "" : " ";
        // Section 5 gives P and 6 gives F; anything else is taken as a detail and carries its
        // level, so level 2 reads "D2".
        out += b.section == 5 ? "P" : b.section == 6 ? "F" : "D" + std::to_string(b.level);
    }
    return out;
}

// One member's expected values. An empty set with 0 query rows marks a member without a query
// list, and an empty group one that does not group its records.
struct Row {
    const char* name;
    const char* type;
    const char* set;
    std::size_t queryRows;
    const char* files;
    const char* key;
    const char* group;
    const char* bands;
    const char* sections;
};

// Shared by the song members and the CD covers. Songs by media writes out its own list because it
// has MED as well.
constexpr const char* kSongFiles = "ALB,CAT,TUN,R_D,R_S,R_T";

// Songs by media is the odd one among the songs: it has one query row more, 56 against 55, and
// neither page header nor page footer, so its sections hold no P or F. The detail band is control
// 20 for most song members but 5 by category and 4 by chart number.
const Row kRows[] = {
    {"DesignedSongsByArtist", "Songs", "Songs", 55, kSongFiles, "TUN:SongsByArtist", "TUN:Artist",
     "1/3/20/51/52", "P F D2 D1 D3"},
    {"DesignedSongsByTitle", "Songs", "Songs", 55, kSongFiles, "TUN:SongsByTitle", "TUN:Title",
     "1/3/20/51/52", "P F D2 D1 D3"},
    {"DesignedSongsByAlbum", "Songs", "Songs", 55, kSongFiles, "TUN:SongsByAlbum", "TUN:Album",
     "1/3/20/51/52", "P F D2 D1 D3"},
    {"DesignedSongsByMedia", "Songs", "Songs", 56, "ALB,CAT,MED,TUN,R_D,R_S,R_T",
     "TUN:SongsByMedia", "TUN:Media", "-/1/3/50/-", "D2 D1 D3"},
    {"DesignedSongsByCategory", "Songs", "Songs", 55, kSongFiles, "TUN:SONGSBYCATEGORY",
     "TUN:CategoryID", "1/3/5/51/52", "P F D2 D1 D3"},
    {"DesignedSongsByChartNumber", "Songs", "Songs", 55, kSongFiles, "TUN:SONGSBYCHARTNUMBER",
     "TUN:ChartNumber", "1/3/4/51/52", "P F D2 D1 D3"},
    {"DesignedSongsByUDK", "Songs", "Songs", 55, kSongFiles, "TUN:SONGSBYUSERDEFINEDKEY",
     "TUN:UserDefinedKeyField", "1/3/20/51/52", "P F D2 D1 D3"},
    {"DesignedSongsByBPM", "Songs", "Songs", 55, kSongFiles, "TUN:KEYBEATSPERMINUTE",
     "TUN:BeatsPerMinute", "1/3/20/51/52", "P F D2 D1 D3"},
    {"DesignedSongsByMix", "Songs", "Songs", 55, kSongFiles, "TUN:KEYMIX", "TUN:Mix",
     "1/3/20/51/52", "P F D2 D1 D3"},
    {"DesignedAlbumsByAlbum", "Albums", "Albums", 25, "ALB,CAT,R_D,R_S,R_T", "ALB:KEYALBUM",
     "ALB:Album", "1/4/6/23/25", "P F D2 D1 D3"},
    {"DesignedAlbumsByArtist", "Albums", "Albums", 25, "ALB,CAT,R_D,R_S,R_T", "ALB:KEYARTIST",
     "ALB:Artist", "1/4/6/23/25", "P F D2 D1 D3"},
    {"DesignedAlbumsByFileNumber", "Albums", "Albums", 25, "ALB,CAT,R_D,R_S,R_T",
     "ALB:KEYFILENUMBER", "ALB:FileNumber", "1/4/6/23/25", "P F D2 D1 D3"},
    {"DesignedAlbumsByCategory", "Albums", "Albums", 25, "ALB,CAT,R_D,R_S,R_T", "ALB:KEYCATEGORY",
     "ALB:CategoryID", "1/3/5/22/24", "P F D1"},
    {"DesignedAlbumsByCategoryArtist", "Albums", "Albums", 25, "ALB,CAT,R_D,R_S,R_T",
     "ALB:KEYCATEGORYARTIST", "ALB:CategoryID", "1/3/5/22/24", "P F D1"},
    {"DesignedCDCovers", "Covers", "Songs", 55, kSongFiles, "TUN:KeyAlbumID", "TUN:Album",
     "1/3/20/51/52", "P F D2 D1 D3"},
    {"DesignedPlaylistDetails", "Playlist", "", 0, "CAT,TUN,ALB,PLA,PLD,R_D,R_S,R_T",
     "PLA:KeyPlaylistID", "PLA:PlaylistID", "1/3/7/44/45", "P F D1 D2 D3"},
    {"DesignedPlaylists", "Playlist", "PlaylistMaster", 12, "PLD,R_D,R_S,R_T",
     "PLD:KEYPLAYLISTDESCRIPTION", "", "1/-/3/-/7", "P F D1"},
    {"DesignedCategories", "Categories", "Categories", 10, "CAT,R_D,R_S,R_T", "CAT:KeyCategory", "",
     "1/-/2/-/4", "P F D1"},
    {"DesignedMediaTypes", "Media", "Media", 10, "MED,R_D,R_S,R_T", "MED:KeyMedia", "", "1/-/2/-/4",
     "P F D1"},
};

TEST(DesignedMembersTest, EveryMemberHasItsValues) {
    // The row loop below looks up only names it knows, so a member added to the table without a
    // row here shows up in this count alone.
    ASSERT_EQ(DesignedMembers().size(), std::size(kRows));
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const DesignedMember* m = FindDesignedMember(r.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->typeName, r.type);
        EXPECT_EQ(m->querySet, r.set);
        rt::querywiz::FieldsQueue queue;
        rt::Long error = 0;
        // The descriptor of the playlist details must also be accepted without an error, although
        // it yields no rows.
        rt::querywiz::AddFieldsQueueData(queue, error, m->descriptor);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(queue.fields.size(), r.queryRows);
        EXPECT_EQ(Files(*m), r.files);
        EXPECT_EQ(KeyName(*m), r.key);
        EXPECT_EQ(m->groupField, r.group);
        EXPECT_EQ(Bands(*m), r.bands);
        EXPECT_EQ(Sections(*m), r.sections);
        // The design-file rows close every list that has one.
        if (r.queryRows > 0) {
            // back() needs at least one row, and the playlist details have none, hence the
            // condition.
            EXPECT_EQ(queue.fields.back().name, "R_T:NumberOfDetails");
        }
    }
}

TEST(DesignedMembersTest, SongQueryListOffersItsCaptionsAndControls) {
    for (const char* name : {"DesignedSongsByTitle", "DesignedSongsByMedia", "DesignedCDCovers"}) {
        SCOPED_TRACE(name);
        rt::querywiz::FieldsQueue q;
        rt::Long error = 0;
        rt::querywiz::AddFieldsQueueData(q, error, FindDesignedMember(name)->descriptor);
        // Find gives null for a name not listed, so the assertion ends the test before the caption
        // is read through the pointer.
        ASSERT_NE(q.Find("TUN:AdditionalInformation1"), nullptr);
        EXPECT_EQ(q.Find("TUN:AdditionalInformation1")->caption, "Addition Information (1)");
        EXPECT_EQ(q.Find("TUN:Skips")->control, rt::querywiz::FieldControl::Check);
        EXPECT_EQ(q.Find("TUN:Skips")->extra, "Skips");
        EXPECT_EQ(q.Find("TUN:EndType")->Choices(),
                  (std::vector<std::string>{"Slow", "Fast", "Abrupt"}));
        // Album rows first, then the category, (by media the media,) then the songs.
        EXPECT_EQ(q.fields[0].name, "ALB:Artist");
        // The album takes places 0 to 14 and the category 15, so 16 is the first place where the
        // members differ. The media row put in there moves the songs down by one.
        EXPECT_EQ(q.fields[15].name, "CAT:Category");
        EXPECT_EQ(q.fields[16].name,
                  std::string(name) == "DesignedSongsByMedia" ? "MED:Media" : "TUN:Artist");
    }
}

// A design field name binds to the first listed name it equals upper-cased, trailing blanks
// ignored; the kind and size come from the list.
TEST(DesignedMembersTest, DesignNamesBindByTheMembersList) {
    // The type and size defaults serve only the unbound cases, where they are not compared.
    struct Case {
        const char* member;
        const char* name;
        const char* bound; // "" : unbound
        BoundType type = BoundType::Text;
        int size = 0;
    };
    // Blanks are ignored at the end of a name but not in front of it. Names of another member's
    // files stay unbound: MED:MEDIA binds by media but not by title. So do numbers the lists leave
    // out, such as TUN:ID and PLA:ID, and "TÜN" does not match "TUN".
    const Case cases[] = {
        {"DesignedSongsByTitle", "Tun:Title", "TUN:TITLE", BoundType::Text, 50},
        {"DesignedSongsByTitle", "TUN:TITLE     ", "TUN:TITLE", BoundType::Text, 50},
        {"DesignedSongsByTitle", "  TUN:TITLE", ""},
        {"DesignedSongsByTitle", "TUN:ID", ""},
        {"DesignedSongsByTitle", "TUN:ALBUMID", ""},
        {"DesignedSongsByTitle", "CAT:CATEGORYID", ""},
        {"DesignedSongsByTitle", "MED:MEDIA", ""},
        {"DesignedSongsByMedia", "med:media", "MED:MEDIA", BoundType::Text, 20},
        {"DesignedSongsByTitle", "tun:side", "TUN:SIDE", BoundType::Byte, 1},
        {"DesignedSongsByTitle", "TUN:RELEASEDATE", "TUN:RELEASEDATE", BoundType::Long, 4},
        {"DesignedSongsByTitle", "TUN:NOTES", "TUN:NOTES", BoundType::Text, 2000},
        {"DesignedSongsByTitle", "TUN:RECORDING", "TUN:RECORDING", BoundType::Text, 256},
        {"DesignedCDCovers", "alb:notes", "ALB:NOTES", BoundType::Text, 2000},
        {"DesignedAlbumsByArtist", "alb:artist", "ALB:ARTIST", BoundType::Text, 50},
        {"DesignedAlbumsByArtist", "ALB:ALBUMID", ""},
        {"DesignedAlbumsByArtist", "TUN:TITLE", ""},
        {"DesignedPlaylistDetails", "pla:playlistseq", "PLA:PLAYLISTSEQ", BoundType::Decimal, 6},
        {"DesignedPlaylistDetails", "PLA:ID", ""},
        {"DesignedPlaylistDetails", "PLD:NOTES", "PLD:NOTES", BoundType::Text, 1000},
        {"DesignedPlaylistDetails", "ALB:PERFORMANCE", "ALB:PERFORMANCE", BoundType::Text, 256},
        {"DesignedPlaylists", "pld:playlistdescription", "PLD:PLAYLISTDESCRIPTION", BoundType::Text,
         30},
        {"DesignedPlaylists", "TUN:TITLE", ""},
        {"DesignedCategories", "cat:category  ", "CAT:CATEGORY", BoundType::Text, 30},
        {"DesignedMediaTypes", "CAT:CATEGORY", ""},
        {"DesignedSongsByTitle", "TÜN:TITLE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.name);
        const BindableName* b = MatchBindableName(FindDesignedMember(c.member)->bindings, c.name);
        // An empty expected name means the match must give null; the continue keeps the checks
        // below from reading through that null.
        if (*c.bound == 0) {
            EXPECT_EQ(b, nullptr);
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name, c.bound);
        EXPECT_EQ(b->type, c.type);
        EXPECT_EQ(b->size, c.size);
    }
}

// The first argument adds the media name, 45 to 46, and the second moves the category: last in the
// plain list, at index 29 when asked for by category. The playlist list repeats five names, so 58
// entries become 53 distinct ones, the count its report type carries in the next test.
TEST(DesignedMembersTest, ListsHaveTheirLengthsAndOrder) {
    EXPECT_EQ(SongBindableNames().size(), 45u);
    EXPECT_EQ(SongBindableNames(true).size(), 46u);
    // By category the category name comes right after the song names.
    EXPECT_EQ(SongBindableNames(false, true)[29].name, "CAT:CATEGORY");
    EXPECT_EQ(SongBindableNames().back().name, "CAT:CATEGORY");
    EXPECT_EQ(AlbumBindableNames().size(), 16u);
    EXPECT_EQ(PlaylistDetailBindableNames().size(), 58u);
    EXPECT_EQ(DistinctNames(PlaylistDetailBindableNames()).size(), 53u);
}

// The layout editor offers each type's names from the engine's type table.
TEST(DesignedMembersTest, ReportTypesCarryTheirNames) {
    rt::engine::ClearDesignFiles();
    SetDesignerReportTypes();
    // Reading a type the engine does not have gives 0 from the map, so a missing type fails its
    // count just as a wrong list does.
    std::map<std::string, std::size_t> counts;
    for (const rt::engine::ReportType& t : rt::engine::ReportTypes())
        counts[t.name] = t.bindableNames.size();
    // The Songs type carries the longer list with the media name, since songs by media and the
    // other song reports share it. Covers has the plain 45.
    EXPECT_EQ(counts["Songs"], 46u);
    EXPECT_EQ(counts["Covers"], 45u);
    EXPECT_EQ(counts["Albums"], 16u);
    EXPECT_EQ(counts["Playlist"], 53u);
    EXPECT_EQ(counts["Categories"], 1u);
    EXPECT_EQ(counts["Media"], 1u);
    // Leaves no types behind for a test that runs later in the same process.
    rt::engine::ClearDesignFiles();
}

} // namespace
} // namespace tdp
