// The submission file line by line, and when the mailer is started.
#include "submission_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <algorithm>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tdp;
using namespace subtest;

// Checks the submission writer by its results on disk: the bytes of the file, the messages shown
// and the traces left by the fixture's small mailer script. A test first adds an album, which
// stays in the shared ALB buffer, then its songs, and writes after that, because the writer takes
// the album from the buffer. The script copies the file to sent.txt and appends a line to ran.txt,
// so the loops that count runs remove ran.txt before each case. The wrapping cases at the end call
// their function directly and need no catalogue.
class SubmissionFile : public SubmissionDir {
protected:
    // Takes no album because the writer works on what is in ALB, so AddAlbum and AddSongs must
    // have run; AddSongs puts the album buffer back when it is done.
    void Write() {
        uitest::RunProgram([] { WriteCDDBSubmission(); });
    }
    // Keeps file order, which the tests compare as well. With position 0, rfind can match only at
    // the start of the line, so this is a starts-with test.
    std::vector<std::string> Entries(const char* prefix) {
        std::vector<std::string> out;
        for (const std::string& l : FileLines(kSubmissionFile.data()))
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    std::string Line(const char* prefix) {
        const auto e = Entries(prefix);
        return e.empty() ? "<none>" : e.front();
    }
};

// Pins the order of the parts, the CR LF ends and the turned names: "Smith, John" goes out as
// "John Smith".
TEST_F(SubmissionFile, WorkedExampleByteForByte) {
    // The last text is the disc's query: the id, 2 tracks, their offsets 150 and 20000, and a
    // length of 466 seconds. The offset and length lines below come from it.
    AddAlbum(1, "Smith, John", "Test Album", "1001d002 2 150 20000 466");
    ALB.Notes = "Line1\r\nLine2";
    // The first song has the default artist of Song, the same as the album's, so its line is the
    // title alone; the second song's artist differs and is added after " / ".
    AddSongs(1, {{1, "First Song"}, {2, "Second", "Doe, Jane", "Note"}});
    // Copied after AddSongs, so a difference at the end can come only from the writer.
    const AlbumRecord before = ALB;
    Write();
    EXPECT_EQ(ReadBytes(kSubmissionFile.data()),
              "Mime-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=ISO-8859-1\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n"
              "From: cddb-submissions@example.invalid\r\n"
              "Reply-To: me@example.org\r\n"
              "To: CDDB Server <cddb-service@example.invalid>\r\n"
              "Subject: cddb rock 1001d002\r\n"
              "\r\n"
              "# xmcd\r\n"
              "#\r\n"
              "# Track frame offsets:\r\n"
              "#  150\r\n"
              "#  20000\r\n"
              "#\r\n"
              "# Disc length: 466 seconds\r\n"
              "#\r\n"
              "# Revision: 0\r\n"
              "# Submitted via: DiscAide 2.0\r\n"
              "#\r\n"
              "End Header\r\n"
              "DISCID=1001d002\r\n"
              "DTITLE=John Smith / Test Album\r\n"
              "TTITLE0=First Song\r\n"
              "TTITLE1=Second / Jane Doe\r\n"
              "EXTD=Line1\\nLine2\r\n"
              "EXTT0=\r\n"
              "EXTT1=Note\r\n"
              "PLAYORDER=\r\n");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(MailerRuns(), 1);
    // The script made this copy when it ran, so equal bytes show that the file was complete before
    // the mailer was started.
    EXPECT_EQ(ReadBytes("sent.txt"), ReadBytes(kSubmissionFile.data()));
    EXPECT_TRUE(ALB == before) << "the album buffer keeps its notes";
}

// The file is written in every case here, but the mailer runs only when the track numbers go up
// from 1 without a gap or a repeat. An album without songs passes. The keywords count from zero,
// so track 4 becomes TTITLE3.
TEST_F(SubmissionFile, TrackNumbersDecideWhetherTheMailerRuns) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sideTrack;
        std::vector<std::string> titles; // the TTITLE keywords written
        // Follows the highest track number, not the count of songs: tracks 1, 2 and 4 give four
        // lines, and two sides of two tracks give two.
        int extt;                        // EXTT lines
        bool mailed;
    };
    std::vector<std::pair<int, int>> twelve;
    std::vector<std::string> twelveTitles;
    // Twelve tracks reach two-digit numbers, where an order by text would put TTITLE10 before
    // TTITLE2.
    for (int t = 1; t <= 12; ++t) {
        twelve.push_back({1, t});
        twelveTitles.push_back("TTITLE" + std::to_string(t - 1));
    }
    const Case cases[] = {
        {"12 songs", twelve, twelveTitles, 12, true},
        {"1, 2, 4", {{1, 1}, {1, 2}, {1, 4}}, {"TTITLE0", "TTITLE1", "TTITLE3"}, 4, false},
        {"two sides",
         {{1, 1}, {1, 2}, {2, 1}, {2, 2}},
         {"TTITLE0", "TTITLE1", "TTITLE0", "TTITLE1"},
         2,
         false},
        {"1, 1, 3", {{1, 1}, {1, 1}, {1, 3}}, {"TTITLE0", "TTITLE0", "TTITLE2"}, 3, false},
        {"no songs", {}, {}, 0, true},
    };
    rt::Long album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script appends to this file, so a line left by the case before would be counted
        // again.
        fs::remove("ran.txt");
        // The catalogue is kept from case to case; an id of its own keeps the songs of one album
        // apart from those of the others.
        ++album;
        AddAlbum(album, "Smith, John", "Album " + std::to_string(album),
                 "1001d002 2 150 20000 466");
        std::vector<Song> songs;
        for (auto [side, track] : c.sideTrack)
            songs.push_back({track, "T", "Smith, John", "", side});
        AddSongs(album, songs);
        Write();
        std::vector<std::string> keys;
        for (const std::string& l : Entries("TTITLE"))
            keys.push_back(l.substr(0, l.find('=')));
        EXPECT_EQ(keys, c.titles);
        EXPECT_EQ(Entries("EXTT").size(), static_cast<std::size_t>(c.extt));
        // With no songs there is no last line, and back() on an empty vector is undefined.
        if (c.extt > 0) {
            EXPECT_EQ(Entries("EXTT").back(), "EXTT" + std::to_string(c.extt - 1) + "=");
        }
        EXPECT_EQ(MailerRuns(), c.mailed ? 1 : 0);
        EXPECT_EQ(Shown(), c.mailed
                               ? std::vector<std::string>{}
                               : std::vector<std::string>{"Submission Error: " +
                                                          std::string(kSubmissionRejectedText)});
        EXPECT_EQ(FileLines(kSubmissionFile.data()).back(), "PLAYORDER=") << "written all the same";
    }
}

// A line holds at most 78 characters, and what is left over goes on a further line that repeats
// the keyword.
TEST_F(SubmissionFile, TitlesArtistsAndWrapping) {
    // Title and artist at their widths make a line of 111 characters.
    const std::string title(50, 'a'), artist(50, 'b');
    // A blank falls on the 78th character of the line.
    const std::string blankAt78 = std::string(16, 'y') + " " + std::string(30, 'z');
    AddAlbum(1, "Smith, John", "Album", "1001d002 3 150 20000 30000 466");
    // "SMITH, JOHN" differs from the album's artist in letter case only, so it counts as the same
    // and is left out of the first title.
    AddSongs(1, {{1, "Same Artist", "SMITH, JOHN"}, {2, title, artist}, {3, title, blankAt78}});
    Write();
    EXPECT_EQ(Entries("TTITLE0"), std::vector<std::string>{"TTITLE0=Same Artist"});
    // The keyword takes 8 characters, title and artist 50 each and the separator 3, together 111:
    // the first line gets 78 and the second the other 33 behind a new "TTITLE1=".
    const std::string full1 = "TTITLE1=" + title + " / " + artist;
    EXPECT_EQ(Entries("TTITLE1"),
              (std::vector<std::string>{full1.substr(0, 78), "TTITLE1=" + full1.substr(78)}));
    const auto third = Entries("TTITLE2");
    ASSERT_EQ(third.size(), 2u);
    // Keyword, title and separator take 61 characters and the y's 16, so the blank is the 78th and
    // closes the first line.
    EXPECT_EQ(third[0].size(), 78u);
    EXPECT_EQ(third[0].back(), ' ') << "the blank at the cut stays";
    // Dropping the 8 characters of the repeated keyword joins the parts again, which shows that
    // the cut neither loses nor doubles a character.
    EXPECT_EQ(third[0] + third[1].substr(8), "TTITLE2=" + title + " / " + blankAt78);
    // FileLines has taken off the CR LF, so the limit holds without the line end.
    for (const std::string& l : FileLines(kSubmissionFile.data()))
        EXPECT_LE(l.size(), 78u) << l;
}

TEST_F(SubmissionFile, EveryLineBreakOfNotesBecomesBackslashN) {
    AddAlbum(1, "Smith, John", "Album", "1001d002 3 150 20000 30000 466");
    // Holds the three forms of a break: CR LF, CR alone and LF alone. CR LF must count as one, so
    // three marks are expected between the four letters.
    ALB.Notes = "a\r\nb\rc\nd";
    AddSongs(1, {{1, "One", "Smith, John", "x\r\ny"},
                 {2, "Two", "Smith, John", "x\ry"},
                 {3, "Three", "Smith, John", "x\ny\n"}});
    const AlbumRecord before = ALB;
    Write();
    // The doubled backslash in the literal stands for one in the file: the mark is a backslash and
    // the letter n, and the entry stays on one line.
    EXPECT_EQ(Line("EXTD"), "EXTD=a\\nb\\nc\\nd");
    EXPECT_EQ(Entries("EXTT"),
              (std::vector<std::string>{"EXTT0=x\\ny", "EXTT1=x\\ny", "EXTT2=x\\ny\\n"}));
    EXPECT_TRUE(ALB == before);
    // Two CR LF pairs give two marks; turning CR and LF one by one would give four.
    EXPECT_EQ(EntryNotes("\r\n\r\n"), "\\n\\n");
}

// A usable query text gives the offsets and the length. When it is empty or holds the error
// sentence, the offsets come from the songs and the length from the album's total time.
TEST_F(SubmissionFile, OffsetsFromTheQueryTextOrFromTheSongs) {
    struct Case {
        const char* query;
        std::vector<std::string> offsets;
        const char* length;
    };
    const Case cases[] = {
        {"1001d002 2 150 20000 466", {"#  150", "#  20000"}, "# Disc length: 466 seconds"},
        {"", {"#  150", "#  17000"}, "# Disc length: 400 seconds"},
        {"Error.  CDDB command line must be rebuilt from details.",
         {"#  150", "#  17000"},
         "# Disc length: 400 seconds"},
    };
    rt::Long album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ++album;
        AddAlbum(album, "Smith, John", "Album " + std::to_string(album), c.query);
        // Set after the album was saved, so the value is in the buffer alone; AddSongs keeps it
        // there. 398 plus 2 gives the 400 seconds expected.
        ALB.TotalTime = 39850; // 398.5 seconds: the whole part, plus 2
        // The second offset is 17000 here and 20000 in the query text, so the result tells which
        // source was used.
        AddSongs(album, {{1, "One", "Smith, John", "", 1, "150"},
                         {2, "Two", "Smith, John", "", 1, "17000"}});
        Write();
        // The two blanks matter: "# Disc length" and "# Track frame offsets" have only one after
        // the sign and are not picked up.
        EXPECT_EQ(Entries("#  "), c.offsets);
        EXPECT_EQ(Line("# Disc length"), c.length);
    }
}

// The charset is chosen for the file as a whole. Text that fits ISO-8859-1 is written in it; one
// title that does not fit turns the file to UTF-8.
TEST_F(SubmissionFile, CharsetDeclaresWhatIsWritten) {
    AddAlbum(1, "Smith, John", "Café", "1001d002 1 150 466");
    AddSongs(1, {{1, "Nuit"}});
    Write();
    std::string bytes = ReadBytes(kSubmissionFile.data());
    EXPECT_EQ(Line("Content-Type"), "Content-Type: text/plain; charset=ISO-8859-1");
    // The two UTF-8 bytes of the accented letter in the album buffer become the single byte E9.
    EXPECT_NE(bytes.find("DTITLE=John Smith / Caf\xE9\r\n"), std::string::npos);

    AddAlbum(2, "Smith, John", "Café 2", "1001d002 1 150 466");
    AddSongs(2, {{1, "東京"}});
    Write();
    bytes = ReadBytes(kSubmissionFile.data());
    EXPECT_EQ(Line("Content-Type"), "Content-Type: text/plain; charset=UTF-8");
    // This title alone would fit ISO-8859-1, but the song's title does not, so the accented letter
    // stays two bytes as the header declares.
    EXPECT_NE(bytes.find("DTITLE=John Smith / Café 2\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("TTITLE0=東京\r\n"), std::string::npos);
}

// The subject is read by the database's robot and the header by every mail server on the way:
// a category or disc id the wizard cannot produce, or a header a strict server refuses, stops
// the submission before its file is written.
TEST_F(SubmissionFile, SubjectAndHeaderHoldOnlyWhatTheServersTake) {
    const struct {
        const char* name;
        const char* category;
        const char* discId;
        const char* key; // a header setting of the lookup settings file, and its value
        const char* value;
        const char* refusal; // the start of the message; empty: written and sent
    } cases[] = {
        {"each category word", "newage", "1001d002", "", "", ""},
        {"capital hex digits", "soundtrack", "0A11C00F", "", "", ""},
        {"a header in the category", "rock X-Cat: 1", "1001d002", "", "", "The CDDB category"},
        {"a category not known", "Rock", "1001d002", "", "", "The CDDB category"},
        {"no category", "", "1001d002", "", "", "The CDDB category"},
        {"more than a disc id", "rock", "1001d002 X-Id: 2", "", "", "The album's CDDB number"},
        {"seven digits", "rock", "1001d00", "", "", "The album's CDDB number"},
        {"not hex", "rock", "1001g002", "", "", "The album's CDDB number"},
        {"no disc id", "rock", "", "", "", "The album's CDDB number"},
        {"accented sender", "rock", "1001d002", "SubmissionSender",
         "cddb@\xC3\xA9xample.invalid", "The sender mailbox"},
        {"accented address", "rock", "1001d002", "EmailAddress", "jos\xC3\xA9@example.org",
         "The e-mail address"},
        {"accented service", "rock", "1001d002", "SubmissionMailbox",
         "cddb@\xC3\xA9xample.invalid", "The submission mailbox"},
    };
    rt::Long album = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a file from an earlier case would hide that a refused case wrote none.
        fs::remove(kSubmissionFile.data());
        fs::remove("ran.txt");
        // Settings stay in the file between cases, so the four are set to good values first, and
        // the case's own key is changed after that.
        rt::PutIni(kLookupIniFile, "Settings", "CDDBCategory", c.category);
        rt::PutIni(kLookupIniFile, "Settings", "EmailAddress", "me@example.org");
        rt::PutIni(kLookupIniFile, "Settings", "SubmissionSender",
                   kDefaultSenderMailbox.data());
        rt::PutIni(kLookupIniFile, "Settings", "SubmissionMailbox",
                   kDefaultServiceMailbox.data());
        if (*c.key)
            rt::PutIni(kLookupIniFile, "Settings", c.key, c.value);
        ++album;
        AddAlbum(album, "Smith, John", "Album " + std::to_string(album), "1001d002 1 150 466");
        AddSongs(album, {{1, "One"}});
        // Has to follow AddAlbum, which puts its own id in this field.
        ALB.XCCD = c.discId; // the writer takes the album buffer
        Write();
        const std::vector<std::string> shown = Shown();
        if (!*c.refusal) {
            // The streamed text is evaluated only when the check fails, and then the vector has a
            // first element.
            EXPECT_TRUE(shown.empty()) << shown.front();
            // The disc id keeps its letter case: 0A11C00F goes out in capitals as it was given.
            EXPECT_EQ(Line("Subject"), "Subject: cddb " + std::string(c.category) + " " + c.discId);
            EXPECT_EQ(MailerRuns(), 1);
            continue;
        }
        EXPECT_EQ(shown.size(), 1u);
        // The size check before this lets the test go on after a failure, so the index needs a
        // guard of its own.
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].rfind("Submission Error: " + std::string(c.refusal), 0), 0u)
                << shown[0];
        }
        EXPECT_FALSE(fs::exists(kSubmissionFile.data()));
        EXPECT_EQ(MailerRuns(), 0);
    }
}

TEST_F(SubmissionFile, AnOldFileIsReplacedWhateverTheCaseOfItsName) {
    // Where file names are case-sensitive, this is a different file from CDDBSUBM.TXT, and a plain
    // overwrite would leave both in the folder.
    std::ofstream("cddbsubm.txt") << "stale\r\n";
    AddAlbum(1, "Smith, John", "Album", "1001d002 1 150 466");
    AddSongs(1, {{1, "One"}});
    Write();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        if (rt::Upper(e.path().filename().string()) == "CDDBSUBM.TXT")
            names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"CDDBSUBM.TXT"});
    // The mailer must have found the new text: its copy starts with the mail header, not with the
    // stale line.
    EXPECT_EQ(ReadBytes("sent.txt").rfind("Mime-Version: 1.0\r\n", 0), 0u);
}

TEST_F(SubmissionFile, MissingMailerIsReported) {
    fs::remove(bin_ / "discpost");
    AddAlbum(1, "Smith, John", "Album", "1001d002 1 150 466");
    AddSongs(1, {{1, "One"}});
    Write();
    EXPECT_EQ(Shown(),
              std::vector<std::string>{
                  "Critical Error Message: EXE, Batch File or PIF File Not Found:DISCPOST"});
    // The file is written before the mailer is looked for, so it is still there when the start
    // fails.
    EXPECT_TRUE(fs::exists(kSubmissionFile.data()));
}

// A write that fails is reported, leaves no part of a file and starts no mailer. The full
// disk is a small tmpfs mounted in a mount namespace of a child process of its own.
TEST_F(SubmissionFile, FullDiskIsReportedAndNothingIsSent) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    AddAlbum(1, "Smith, John", "Album", "1001d002 1 150 466");
    ALB.Notes = std::string(1500, 'n');
    const fs::path full = fs::current_path() / "full";
    fs::create_directories(full);
    for (rt::DataFile* f : RegisteredFiles())
        f->Close(); // no database connection crosses the fork
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Test macros that fail in the child would not reach the parent's results, so the child
    // reports by exit code. Each path leaves through _exit, which also keeps it from running the
    // rest of the test program a second time.
    if (child == 0)
        try {
            FileUse songs{&Tunedeck}; // opened in the catalogue, not on the full disk
            songs.Open();
            // The order matters: first a mount namespace of its own, then private propagation,
            // then the tmpfs. Under a shared root the new mount would otherwise show up outside
            // the child as well.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=8k") != 0)
                ::_exit(10);
            const fs::path catalogue = fs::current_path();
            // The file has a relative name, so changing the folder is what puts it on the small
            // disk.
            fs::current_path(full);
            // The settings the wizard leaves beside the file; then the tmpfs is full before the
            // writer starts.
            rt::PutIni(kLookupIniFile, "Settings", "CDDBCategory", "rock");
            // As large as the whole tmpfs, so it takes whatever room the settings file left; that
            // this write itself falls short does not matter.
            std::ofstream("filler", std::ios::binary) << std::string(8192, 'f');
            WriteCDDBSubmission();
            const std::vector<std::string> shown = Shown();
            fs::current_path(catalogue);
            if (shown.size() != 1 || shown[0].find("Submission Error: The submission could not be "
                                                   "written to CDDBSUBM.TXT") != 0)
                ::_exit(11);
            if (fs::exists(full / "CDDBSUBM.TXT"))
                ::_exit(12);
            // The script writes ran.txt in the folder it was started in, so both are looked at.
            // Its existence is tested and not its lines, as a full disk could leave it empty.
            if (fs::exists("ran.txt") || fs::exists(full / "ran.txt"))
                ::_exit(13);
            ::_exit(0);
        } catch (...) {
            ::_exit(14);
        }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit; a child ended by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no tmpfs, 11: not reported, 12: a part of the file "
                                         "left, 13: mailer started, 14: stopped";
}

// Blanks at the end of an entry are dropped. The keyword counts towards the 78 characters and is
// repeated on each further line.
TEST(WrapEntryLine, Cases) {
    EXPECT_EQ(WrapEntryLine("EXTD=short   "), std::vector<std::string>{"EXTD=short"});
    // 5 characters of keyword and 73 of text fill the line exactly; no empty second line may
    // follow.
    const std::string exact = "EXTD=" + std::string(73, 'z');
    EXPECT_EQ(WrapEntryLine(exact), std::vector<std::string>{exact});
    // 150 characters are split into 73, 73 and 4.
    const std::string two = "EXTD=" + std::string(150, 'z');
    EXPECT_EQ(WrapEntryLine(two), (std::vector<std::string>{"EXTD=" + std::string(73, 'z'),
                                                            "EXTD=" + std::string(73, 'z'),
                                                            "EXTD=" + std::string(4, 'z')}));
    // characters, not bytes
    std::string e;
    // Each letter takes two bytes in UTF-8. Counted as characters, 73 of the 80 fit on the first
    // line and 7 remain, 12 with the keyword; counted as bytes, the 160 would need a third line.
    for (int i = 0; i < 80; ++i)
        e += "é";
    const auto wide = WrapEntryLine("EXTD=" + e);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(rt::CharCount(wide[0]), 78u);
    EXPECT_EQ(rt::CharCount(wide[1]), 12u);
}

} // namespace
