// What the designed reports print: groups, sparse keys, joins, plans, playlists, covers,
// pictures, and two runs at once (in one process and beside another one).
#include "designed_fixture.h"
#include "runtime/base/datetime.h"
#include "runtime/data/read_scope.h"
#include "runtime/print/page_painter.h"
#include "runtime/print/pdf_writer.h"
#include "runtime/print/pictures.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>

namespace tdp::designedtest {
namespace {

using namespace std::chrono_literals;

class DesignedSourceTest : public DesignedFixture {
protected:
    void SetUp() override {
        uitest::App();
        DesignedFixture::SetUp();
        // Heading, detail and closing of each group, page header and footer.
        Design("Songs", "Full",
               {{5, 0, {{"=Catalogue Ω"}}},
                {6, 0, {{"=Foot"}}},
                {7, 2, {{"Tun:Title"}}},
                {7,
                 1,
                 {{"TUN:ARTIST"}, {"ALB:ALBUM", 2000}, {"CAT:CATEGORY", 4000}, {"TUN:ID", 6000}}},
                {7, 3, {{"=end"}}}});
        Design("Songs", "Titles", {{7, 1, {{"TUN:TITLE"}}}});
        Design("Covers", "Titles", {{7, 1, {{"TUN:TITLE"}, {"alb:album", 2000}}}});
        Design("Albums", "Albums",
               {{5, 0, {{"=Albums"}}},
                {7, 2, {{"=heading"}}},
                {7, 1, {{"ALB:ALBUM"}, {"CAT:CATEGORY", 2000}}},
                {7, 3, {{"=closing"}}}});
        Design("Categories", "Names", {{7, 1, {{"cat:category"}}}});
        Design("Media", "Names", {{7, 1, {{"med:media"}}}});
        Design("Playlist", "Entries",
               {{7, 1, {{"PLD:PLAYLISTDESCRIPTION"}}},
                {7,
                 2,
                 {{"pla:playlistseq"},
                  {"TUN:TITLE", 1000},
                  {"ALB:ALBUM", 3000},
                  {"CAT:CATEGORY", 5000}}},
                {7, 3, {{"=closing"}}}});
        Design("Playlist", "Descriptions", {{7, 1, {{"PLD:PLAYLISTDESCRIPTION"}}}});
    }
};

TEST_F(DesignedSourceTest, EqualTitlesFormOneGroupAndMissingJoinsPrintBlank) {
    const auto out = RunMember(Member("DesignedSongsByTitle"), "Full");
    EXPECT_EQ(Lines(out.pages),
              (std::vector<std::string>{"Catalogue Ω", "", "|||", "end", "Green Grass", "Mùm|||",
                                        "end", "Jóga", "Björk|Homogenic||",
                                        "Ásgeir|In the Silence|Folk|", "end", "Legions",
                                        "Zoë Keating|One Cello x 16|Électro|", "end", "Optimist",
                                        "Zoë Keating|One Cello x 16|Électro|", "end", "Foot"}));
}

// Songs by media has no page bands: the design's page header and footer never print.
TEST_F(DesignedSourceTest, PlanMPrintsNoPageBands) {
    const auto lines = Lines(RunMember(Member("DesignedSongsByMedia"), "Full").pages);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Catalogue Ω"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Foot"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "end"), 3); // "", "CD" and "Vinyl"
}

// A key that leaves out records whose key fields are all blank or zero leaves them out of
// the report too.
TEST_F(DesignedSourceTest, SparseKeysLeaveTheirBlankRecordsOut) {
    struct Case {
        const char* member;
        const char* design;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Song 6 has nothing in these keys; song 4 has its artist and title.
        {"DesignedSongsByChartNumber",
         "Titles",
         {"Jóga", "Legions", "Jóga", "Optimist", "Green Grass"}},
        {"DesignedSongsByCategory",
         "Titles",
         {"Jóga", "Legions", "Optimist", "Jóga", "Green Grass"}},
        {"DesignedSongsByUDK", "Titles", {"Jóga", "Optimist", "Legions", "Jóga", "Green Grass"}},
        {"DesignedSongsByBPM", "Titles", {"Jóga", "Green Grass", "Legions", "Jóga", "Optimist"}},
        {"DesignedSongsByMix", "Titles", {"Jóga", "Legions", "Optimist", "Green Grass", "Jóga"}},
        // The other orders print song 6 too.
        {"DesignedSongsByArtist",
         "Titles",
         {"", "Jóga", "Green Grass", "Legions", "Optimist", "Jóga"}},
        {"DesignedSongsByAlbum",
         "Titles",
         {"", "Green Grass", "Jóga", "Optimist", "Legions", "Jóga"}},
        {"DesignedAlbumsByFileNumber",
         "Albums",
         {"Albums", "heading", "One Cello x 16|Électro", "closing", "heading",
          "In the Silence|Folk", "closing"}},
        // Names are ordered byte by byte past ASCII; a blank name is in no order.
        {"DesignedCategories", "Names", {"Folk", "Électro"}},
        {"DesignedMediaTypes", "Names", {"CD", "Vinyl"}},
        {"DesignedPlaylists", "Descriptions", {"Empty", "Ærø hits", "Öl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(Lines(RunMember(Member(c.member), c.design).pages), c.lines);
    }
}

// A release date holding a bare year prints as that year under a date picture (as a day
// number it would be a day in 1806); a day prints through the picture, or as its year under a
// number picture; none prints as the picture shows 0.
TEST_F(DesignedSourceTest, ReleaseDatesPrintABareYearAsThatYear) {
    const auto song = [](rt::Long id, rt::Long released) {
        Tunedeck.Clear();
        TUN.ID = id;
        ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
        TUN.ReleaseDate = released;
        ASSERT_EQ(Tunedeck.Put(), 0);
    };
    const auto album = [](rt::Long id, rt::Long released) {
        Album.Clear();
        ALB.AlbumID = id;
        ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        ALB.ReleaseDate = released;
        ASSERT_EQ(Album.Put(), 0);
    };
    song(1, 1997);
    song(2, rt::DateFromYmd(2001, 5, 3));
    album(1, 2005);
    album(2, rt::DateFromYmd(2013, 9, 16));
    Design("Songs", "Released",
           {{7,
             1,
             {{"TUN:TITLE"},
              {"TUN:RELEASEDATE", 2000, "@d2"},
              {"ALB:RELEASEDATE", 4000, "@d2"},
              {"TUN:RELEASEDATE", 6000, "@n4"}}}});
    EXPECT_EQ(Lines(RunMember(Member("DesignedSongsByTitle"), "Released").pages),
              (std::vector<std::string>{"|          |          |   0",
                                        "Green Grass|          |          |   0",
                                        "Jóga|          |          |   0",
                                        "Jóga|          |09/16/2013|   0",
                                        "Legions|05/03/2001|2005|2001", "Optimist|1997|2005|1997"}));
}

// By category the group bands are never read into: they print nothing whatever the design
// holds, at every change of category.
TEST_F(DesignedSourceTest, AlbumsByCategoryPrintEmptyGroupBands) {
    const auto out = RunMember(Member("DesignedAlbumsByCategory"), "Albums");
    EXPECT_EQ(Lines(out.pages), (std::vector<std::string>{"Albums", "One Cello x 16|Électro",
                                                          "In the Silence|Folk", "Homogenic|"}));
}

TEST_F(DesignedSourceTest, PlaylistDetailsPrintOnePlaylistsEntriesWithTheirSongsAlbums) {
    const auto& m = Member("DesignedPlaylistDetails");
    DesignedRunValues v;
    v.playlistId = 1;
    auto out = RunMember(m, "Entries", v);
    EXPECT_EQ(Lines(out.pages),
              (std::vector<std::string>{"Ærø hits", "1|Optimist|One Cello x 16|Électro",
                                        "2|Jóga|In the Silence|Folk", "3|||", "closing"}));
    // An empty playlist reads to the end and prints nothing.
    v.playlistId = 3;
    out = RunMember(m, "Entries", v);
    EXPECT_EQ(out.ending, Ending::NothingToPreview);
    EXPECT_TRUE(out.pages.empty());
}

// A playlist whose entries cannot be reached says so and prints nothing.
TEST_F(DesignedSourceTest, PlaylistDetailsSayWhenTheirEntriesCannotBeReached) {
    PlaylistDetails.Close();
    DesignedRunValues v;
    v.playlistId = 1;
    const auto out = RunMember(Member("DesignedPlaylistDetails"), "Entries", v);
    EXPECT_TRUE(out.pages.empty());
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 27), "Error: Error setting order:");
    EXPECT_GT(shown[0].size(), 27u); // the error's text follows
    ASSERT_EQ(PlaylistDetails.Open(), 0);
}

// The covers print the chosen album's songs; a query with OR stays inside that album.
TEST_F(DesignedSourceTest, CoversReadOnlyTheChosenAlbum) {
    const auto& m = Member("DesignedCDCovers");
    rt::querywiz::FieldsQueue queue;
    rt::Long error = 0;
    rt::querywiz::AddFieldsQueueData(queue, error, m.descriptor);
    struct Case {
        rt::Long album;
        const char* query;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1, "", {"Optimist|One Cello x 16", "Legions|One Cello x 16"}},
        {1, "TUN:Title = 'Jóga' OR TUN:Title = 'Optimist'", {"Optimist|One Cello x 16"}},
        {2, "", {"Jóga|In the Silence"}},
        {0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        DesignedSource probe(m, {c.query, c.album, 0, &queue});
        const auto out = RunMember(m, "Titles", {c.query, c.album, 0, &queue});
        EXPECT_EQ(Lines(out.pages), c.lines);
    }
    DesignedSource s(m, {"TUN:Title = 'A' OR TUN:Title = 'B'", 7, 0, &queue});
    EXPECT_EQ(s.Filter(), "(TUN:AlbumID = 7) AND (TUN:Title = 'A' OR TUN:Title = 'B')");
}

// A query the expression layer refuses, or one naming a field not offered, prints nothing.
TEST_F(DesignedSourceTest, RefusedQueryPrintsNothing) {
    const auto& m = Member("DesignedSongsByTitle");
    rt::querywiz::FieldsQueue queue;
    rt::Long error = 0;
    rt::querywiz::AddFieldsQueueData(queue, error, m.descriptor);
    for (const char* query :
         {"TUN:Title = ", "TUN:ID > 0", "TUN:Title = 'x'); DROP TABLE records;--"}) {
        SCOPED_TRACE(query);
        Shown();
        const auto out = RunMember(m, "Titles", {query, 0, 0, &queue});
        EXPECT_TRUE(out.pages.empty());
        const auto shown = Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].substr(0, 15), "View Open Error");
    }
    EXPECT_EQ(Tunedeck.Records(), 6);
}

// A read that fails part-way warns once with the member's subject; the run ends there, as
// a completed run, with what it printed.
TEST_F(DesignedSourceTest, AReadErrorEndsTheReading) {
    ASSERT_EQ(rt::BeginTransaction(2s, {&Tunedeck}), 0);
    for (int i = 0; i < 3000; ++i) {
        Tunedeck.Clear();
        TUN.ID = 1000 + i;
        TUN.Title = "Song " + std::to_string(i);
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
    const auto& m = Member("DesignedSongsByTitle");
    rt::print::ReportModel model = DesignedStructure(m);
    DesignedSource source(m, {});
    ReportRun run(model, source, true,
                  [&](rt::print::ReportModel& mm) { source.LoadDesign(mm, "Songs", "Titles"); });
    run.Tick(0ns);
    Shown();
    // Another program takes the songs' table away.
    ASSERT_EQ(ExecSql(Tunedeck.OpenedPath(), "ALTER TABLE records RENAME TO gone"), "");
    while (!run.Tick(10ms)) {
    }
    EXPECT_TRUE(run.Completed());
    EXPECT_LT(run.RecordsRead(), 3006);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 22), "Record Retrieval Error");
    EXPECT_NE(shown[0].find("Tunedeck"), std::string::npos) << shown[0];
    EXPECT_EQ(ExecSql(Tunedeck.OpenedPath(), "ALTER TABLE gone RENAME TO records"), "");
}

// Image controls take their file from the field they name before every detail; a missing
// or unreadable picture prints blank with no message.
TEST_F(DesignedSourceTest, ImageControlsTakeTheirFilePerRecord) {
    Design("Songs", "Pictures",
           {{7,
             1,
             {{"TUN:TITLE"},
              {"#ALB:ASSOCIATEDIMAGE", 2000},
              {"#tun:notes", 4000},
              {"#TUN:ID", 6000}}}});
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(Path("img1.png")));
    QFile text(QString::fromStdString(Path("notimage.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    Shown();
    const auto out = RunMember(Member("DesignedSongsByArtist"), "Pictures");
    EXPECT_EQ(out.deferred.size(), 3u);
    // By artist: song 6 (no album), Björk, Mùm (no album), Zoë (Legions, Optimist), Ásgeir;
    // the unbound TUN:ID keeps no file.
    EXPECT_EQ(
        Images(out.pages),
        (std::vector<std::string>{"", "notes 6", "", Path("notimage.png"), "notes 4", "", "",
                                  "notes 5", "", Path("img1.png"), "notes 2", "", Path("img1.png"),
                                  "notes 1", "", Path("missing.png"), "notes 3", ""}));
    QImage canvas(850, 1100, QImage::Format_RGB32);
    QPainter painter(&canvas);
    for (const rt::print::Page& p : out.pages)
        rt::print::PaintPage(painter, p, 0.1);
    painter.end();
    EXPECT_TRUE(Shown().empty());
}

// Fifty pictures named on every page: each file is read once for the preview and the PDF.
TEST_F(DesignedSourceTest, EachPictureIsReadOnceARun) {
    ASSERT_EQ(rt::BeginTransaction(2s, {&Tunedeck}), 0);
    for (int i = 0; i < 400; ++i) {
        const std::string file = Path("cover" + std::to_string(i % 50) + ".png");
        if (i < 50)
            QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(file));
        Tunedeck.Clear();
        TUN.ID = 1000 + i;
        TUN.Title = "Song " + std::to_string(i);
        TUN.Artist = "Zoë";
        TUN.Notes = file;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
    Design("Songs", "Covers", {{7, 1, {{"TUN:TITLE"}, {"#TUN:NOTES", 2000}}}});
    const auto& m = Member("DesignedSongsByTitle");
    const long before = rt::print::PictureFileReads();
    {
        rt::print::ReportModel model = DesignedStructure(m);
        DesignedSource source(m, {});
        ReportRun run(model, source, true, [&](rt::print::ReportModel& mm) {
            source.LoadDesign(mm, "Songs", "Covers");
        });
        while (!run.Tick(10ms)) {
        }
        run.Finish();
        const rt::print::Pages& pages = run.Pages();
        ASSERT_GT(pages.size(), 3u);
        QImage canvas(850, 1100, QImage::Format_RGB32);
        for (const rt::print::Page& p : pages) {
            QPainter painter(&canvas);
            rt::print::PaintPage(painter, p, 0.1);
        }
        rt::print::PdfWriter pdf(QString::fromStdString(Path("covers.pdf")), "Covers");
        ASSERT_TRUE(pdf.Open());
        for (const rt::print::Page& p : pages)
            pdf.WritePage(p);
        ASSERT_TRUE(pdf.Close());
        EXPECT_EQ(rt::print::PictureFileReads() - before, 50);
    }
}

// Two runs ticked in turns, one record at a time, each with its own design: each prints
// what it prints alone, and the one whose files were released first by the other keeps
// reading.
TEST_F(DesignedSourceTest, TwoRunsInterleavedKeepApart) {
    struct Pair {
        const char* a;
        const char* designA;
        const char* b;
        const char* designB;
    };
    Design("Songs", "Artists", {{7, 1, {{"TUN:ARTIST"}, {"ALB:ALBUM", 2000}}}});
    for (const Pair& p :
         {Pair{"DesignedSongsByTitle", "Titles", "DesignedSongsByTitle", "Artists"},
          Pair{"DesignedSongsByArtist", "Full", "DesignedAlbumsByAlbum", "Albums"},
          Pair{"DesignedPlaylistDetails", "Entries", "DesignedCDCovers", "Titles"}}) {
        SCOPED_TRACE(std::string(p.a) + " with " + p.b);
        const auto& ma = Member(p.a);
        const auto& mb = Member(p.b);
        const DesignedRunValues va{"", 0, 1, nullptr}, vb{"", 1, 0, nullptr};
        const auto aloneA = Lines(RunMember(ma, p.designA, va).pages);
        const auto aloneB = Lines(RunMember(mb, p.designB, vb).pages);

        auto useA = std::make_unique<FileUse>();
        FileUse useB;
        for (rt::DataFile* f : ma.files)
            useA->Add(*f);
        for (rt::DataFile* f : mb.files)
            useB.Add(*f);
        useA->Open();
        useB.Open();
        rt::print::ReportModel modelA = DesignedStructure(ma), modelB = DesignedStructure(mb);
        DesignedSource sa(ma, va), sb(mb, vb);
        ReportRun ra(modelA, sa, true,
                     [&](auto& m) { sa.LoadDesign(m, std::string(ma.typeName), p.designA); });
        ReportRun rb(modelB, sb, true,
                     [&](auto& m) { sb.LoadDesign(m, std::string(mb.typeName), p.designB); });
        use_.reset(); // the fixture's hold goes: the runs' own counts keep the files open
        while (!ra.Done() || !rb.Done()) {
            if (!ra.Done() && ra.Tick(0ns))
                useA.reset(); // the first run ends and releases its files
            if (!rb.Done())
                rb.Tick(0ns);
        }
        ra.Finish();
        rb.Finish();
        EXPECT_EQ(Lines(ra.Pages()), aloneA);
        EXPECT_EQ(Lines(rb.Pages()), aloneB);
        EXPECT_TRUE(Shown().empty());
        use_ = std::make_unique<FileUse>();
        for (rt::DataFile* f : {&Album, &Categories, &Media, &Tunedeck, &PlaylistDetails,
                                &PlaylistMaster, &R_Design, &R_StdDes, &R_Types})
            use_->Add(*f);
        use_->Open();
    }
}

// Another program commits songs while a run reads in ticks: it never waits past its busy
// timeout, and the run reads on to its end.
TEST_F(DesignedSourceTest, AnotherProcessCommitsWhileARunReads) {
    ASSERT_EQ(rt::BeginTransaction(2s, {&Tunedeck}), 0);
    for (int i = 0; i < 3000; ++i) {
        Tunedeck.Clear();
        TUN.ID = 1000 + i;
        TUN.Title = "Song " + std::to_string(i);
        TUN.Artist = "Zoë";
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
    const std::string path = Tunedeck.OpenedPath();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            _exit(2);
        sqlite3_busy_timeout(db, 1000);
        for (int i = 0; i < 40; ++i) {
            const std::string sql =
                "UPDATE records SET Mix = 'Take " + std::to_string(i) + "' WHERE ID = 1";
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(1);
            std::this_thread::sleep_for(5ms);
        }
        sqlite3_close(db);
        _exit(0);
    }
    const auto& m = Member("DesignedSongsByTitle");
    rt::print::ReportModel model = DesignedStructure(m);
    DesignedSource source(m, {});
    ReportRun run(model, source, true,
                  [&](rt::print::ReportModel& mm) { source.LoadDesign(mm, "Songs", "Titles"); });
    bool done = false;
    while (!done) {
        {
            rt::ReadScope reads;
            done = run.Tick(1ms);
        }
        std::this_thread::sleep_for(1ms);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other program was kept from committing";
    EXPECT_TRUE(run.Completed());
    EXPECT_EQ(run.RecordsRead(), 3006);
}

} // namespace
} // namespace tdp::designedtest
