// The audio-file tools: the name rules as tables, the rename that never replaces a file
// (also where the file system refuses the no-replace flag), and both windows over a folder of
// files and a small catalogue.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "exchange/audio_files.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/thread.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/unprivileged.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace tdp;
namespace fs = std::filesystem;

// ParseNumberedFile splits a name at a hyphen into a file number and a track, and folds case: the
// row "cd0101-007.wav" comes back as "CD0101", 7 and ".WAV".
TEST(AudioNames, NumberedFilesGiveFileNumberTrackAndExtension) {
    struct Case {
        const char* name;
        bool audio;
        const char* fileNumber;
        int track;
        const char* extension;
    };
    const Case cases[] = {
        {"CD0101-07.WAV", true, "CD0101", 7, ".WAV"},
        {"cd0101-007.wav", true, "CD0101", 7, ".WAV"},
        {"X-7.WAV", true, "X", 7, ".WAV"}, // "7.W" reads as 7
        {"X-01.MP3", true, "X", 1, ".MP3"},
        {"A.MP3-02.WAV", true, "A.MP3", 2, ".WAV"}, // ".WAV" wins
        {"NOHYPHEN.WAV", false, "", 0, ""},
        {"CD01-02.TXT", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        const auto f = ParseNumberedFile(c.name);
        // An ASSERT here, so the fields below are read only from a result that exists.
        ASSERT_EQ(f.has_value(), c.audio) << c.name;
        // Rows expected to be no audio file end here; their empty columns are fillers and are not
        // compared.
        if (!f)
            continue;
        EXPECT_EQ(f->fileNumber, c.fileNumber) << c.name;
        EXPECT_EQ(f->track, c.track) << c.name;
        EXPECT_EQ(f->extension, c.extension) << c.name;
    }
}

TEST(AudioNames, SongNamesMapWhatAFileNameCannotHoldAndRefuseTheRest) {
    EXPECT_EQ(SongFileName("ABBA", "Waterloo", ".WAV"), "ABBA - Waterloo.WAV");
    // A slash inside a name would be taken as a folder separator, so it is spelled out as {Slash};
    // the question mark turns into Q.
    EXPECT_EQ(SongFileName("AC/DC", "Why?", ".MP3"), "AC{Slash}DC - WhyQ.MP3");
    EXPECT_EQ(SongFileName("A:B", "C*D \"E\"", ".WAV"), "A;B - C#D `E`.WAV");
    // The C++ literal holds one backslash, and it is mapped to the same {Slash} as a forward
    // slash. The dots stay, since with more text around them they no longer name the parent
    // folder.
    EXPECT_EQ(SongFileName("..\\..", "x", ".WAV"), "..{Slash}.. - x.WAV");
    struct Case {
        std::string name;
        bool refused;
    };
    // The last two rows mark the length limit: 255 bytes pass, 256 are refused.
    const Case cases[] = {
        {"ABBA - Waterloo.WAV", false},
        {"", true},
        {".", true},
        {"..", true},
        {"a/b", true},
        {"tab\there.WAV", true},
        {std::string(255, 'x'), false},
        {std::string(256, 'x'), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameRefused(c.name), c.refused) << c.name;
}

// ParseNamedFile cuts at the first hyphen and gives both parts in upper case. The blank before the
// hyphen stays with the artist ("ABBA "), the one after it goes. "Jay-Z - Song.WAV" therefore
// splits inside the artist's name.
TEST(AudioNames, NamedFilesGiveArtistAndTitle) {
    struct Case {
        const char* name;
        const char* artist;
        const char* title;
    };
    const Case cases[] = {
        {"Abba - Waterloo.wav", "ABBA ", "WATERLOO"},
        {"Abba - Waterloo.mp3", "ABBA ", "WATERLOO"},
        {"Jay-Z - Song.WAV", "JAY", "Z - SONG"},
    };
    for (const Case& c : cases) {
        const auto f = ParseNamedFile(c.name);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->artist, c.artist);
        EXPECT_EQ(f->title, c.title);
    }
    EXPECT_FALSE(ParseNamedFile("README.TXT"));
}

// Adds to the catalogue folder one album with four songs and an empty music folder, and drives the
// two windows over it.
class AudioFiles : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        SettingsFileName = dir_ + "/settings.ini";
        music_ = dir_ + "/music";
        fs::create_directory(music_);
        FileUse use{&Album, &Tunedeck};
        use.Open();
        Album.Clear();
        ALB.AlbumID = 1;
        // Stored in lower case while the tests mostly name files "CD0101-...", so the lookup must
        // ignore case.
        ALB.FileNumber = "cd0101";
        ALB.Album = "Hits";
        ALB.Artist = "Various";
        ASSERT_EQ(Album.Add(), 0);
        // Each song stands for one outcome of a rename: 7 has a plain name, 8 has characters that
        // must be mapped, 9 holds a tab, and 10 gives "Jay - Z - Song", a name the rename test has
        // already taken.
        const struct {
            int track;
            const char* artist;
            const char* title;
        } songs[] = {{7, "ABBA", "Waterloo"},
                     {8, "AC/DC", "Why?"},
                     {9, "Con\ttrol", "x"},
                     {10, "Jay", "Z - Song"}};
        rt::Long id = 1;
        for (const auto& s : songs) {
            Tunedeck.Clear();
            TUN.ID = id++;
            TUN.AlbumID = 1;
            TUN.Side = 1;
            TUN.TrackNumber = static_cast<rt::Byte>(s.track);
            TUN.Artist = s.artist;
            TUN.Title = s.title;
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on.
    void Make(const std::string& name, const std::string& text) {
        std::ofstream(music_ + "/" + name) << text;
    }
    // Directory order is unspecified; a sorted set lets whole listings be compared.
    std::set<std::string> Listing() {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(music_))
            out.insert(e.path().filename().string());
        return out;
    }
    // A file that does not exist reads as empty text, so presence is checked through Listing.
    std::string Read(const std::string& name) {
        std::ifstream in(music_ + "/" + name);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs the window on the folder (from the settings file) and presses OK, then Cancel
    // when it stays open.
    void RunTool(void (*tool)(), const char* caption, const std::string& folder, bool staysOpen) {
        rt::PutIni(SettingsFileName.str(), "Global Settings", "LastDirectory", folder);
        uitest::RunProgram([&] {
            // The clicking code is handed over before tool() is called, because it must wait for
            // the window that tool() opens.
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow(caption);
                if (!w)
                    return;
                uitest::Click(w, kOk);
                // Rename passes true because its window remains after OK and needs Cancel to end
                // the run; Delete passes false.
                if (staysOpen)
                    uitest::Click(w, kCancel);
            });
            tool();
        });
    }
    void Rename(const std::string& folder) {
        RunTool(RenameWAVMP3Files, "Rename WAV/MP3 Files", folder, true);
    }
    void Delete() { RunTool(DeleteWAVMP3Files, "Delete WAV/MP3 Files", music_, false); }
    static constexpr int kOk = 9, kCancel = 10;
    std::string music_;
};

TEST_F(AudioFiles, RenameGivesTheSongsNamesAndNeverReplacesAFile) {
    Make("CD0101-07.WAV", "seven");
    Make("cd0101-008.mp3", "eight"); // the listed name, whatever its case
    Make("CD0101-09.WAV", "nine");   // a control character in the artist: refused
    Make("CD0101-10.WAV", "ten");    // its new name exists already
    Make("Jay - Z - Song.WAV", "kept");
    Make("CD0101-11.WAV", "eleven"); // no such track
    Make("OTHER-01.WAV", "other");   // no such album: skipped silently
    Rename(music_);
    EXPECT_EQ(Listing(),
              (std::set<std::string>{"ABBA - Waterloo.WAV", "AC{Slash}DC - WhyQ.MP3",
                                     "CD0101-09.WAV", "CD0101-10.WAV", "Jay - Z - Song.WAV",
                                     "CD0101-11.WAV", "OTHER-01.WAV"}));
    EXPECT_EQ(Read("ABBA - Waterloo.WAV"), "seven");
    EXPECT_EQ(Read("Jay - Z - Song.WAV"), "kept"); // unchanged
    EXPECT_EQ(Read("CD0101-10.WAV"), "ten");
    std::vector<std::string> shown = Shown();
    // Four messages for seven files: the two renamed ones and the unknown album add none of their
    // own. The errors come for tracks 11, 10 and 9, so the last name is handled first.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "Error: Track 11  not found - CD0101");
    // Only the start of the message is compared; what follows the system's error text is left
    // open.
    EXPECT_EQ(shown[1].rfind("Error: Error renaming file:\rFile exists\r", 0), 0u) << shown[1];
    EXPECT_EQ(shown[2].rfind("Error: Error renaming file:\rInvalid argument\r", 0), 0u) << shown[2];
    EXPECT_EQ(shown[3], "Status: Process complete.\r2 file(s) renamed.");
    // A second run finds nothing to do.
    Rename(music_);
    EXPECT_EQ(Shown().back(), "Status: Process complete.\r0 file(s) renamed.");
}

TEST_F(AudioFiles, WithoutTheNoReplaceFlagTheRenameLinksAndStillNeverReplaces) {
    // The switch outlives this test, so its former value is kept and put back at the end. The
    // checks between are EXPECTs, so a failing one still reaches that call.
    const bool before = RefuseNoReplaceFlag(true);
    Make("a", "A");
    Make("b", "B");
    // The result is an errno value, with 0 for success.
    EXPECT_EQ(RenameNoReplace(music_, "a", "b"), EEXIST);
    EXPECT_EQ(Read("a"), "A");
    EXPECT_EQ(Read("b"), "B");
    EXPECT_EQ(RenameNoReplace(music_, "a", "c"), 0);
    // Linking gives the file a second name for a moment; the listing proves that the old one was
    // removed afterwards.
    EXPECT_EQ(Listing(), (std::set<std::string>{"b", "c"}));
    EXPECT_EQ(Read("c"), "A");
    RefuseNoReplaceFlag(before);
}

TEST_F(AudioFiles, DeleteRemovesOnlyMatchesWithoutAQuestion) {
    // The parsed artist is "ABBA " with a blank here and "ABBA" in the next file; both must match
    // the song.
    Make("Abba - Waterloo.wav", "1");
    Make("ABBA-WATERLOO.MP3", "2");
    Make("Jay-Z - Song.WAV", "3"); // artist 'JAY', title 'Z - SONG': this one matches
    Make("Nobody - Nothing.wav", "4");
    Make("notes.txt", "5");
    Delete();
    EXPECT_EQ(Listing(), (std::set<std::string>{"Nobody - Nothing.wav", "notes.txt"}));
    // Comparing the whole list also proves that no question was shown before deleting.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Status: Process complete.\r3 file(s) deleted."});
}

TEST_F(AudioFiles, AMissingFolderIsRefusedAndNothingElseIsTouched) {
    Make("CD0101-07.WAV", "seven");
    Rename(music_ + "/missing");
    EXPECT_EQ(Shown().front(), "Error: The folder " + music_ + "/missing does not exist.");
    EXPECT_EQ(Listing(), (std::set<std::string>{"CD0101-07.WAV"}));
    // The refused folder must not leave the process in another working directory.
    EXPECT_EQ(fs::current_path().string(), dir_);
}

TEST_F(AudioFiles, AReadOnlyFolderNamesWhatWasNotDoneAndKeepsTheFiles) {
    Make("CD0101-07.WAV", "seven");
    Make("Abba - Waterloo.wav", "1");
    // Read and search without write: names can be looked up, but no entry can be added, renamed or
    // removed.
    fs::permissions(music_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    fixture::MakeReachable(music_);
    // Permission bits do not hold back root, so the attempts run without privileges. They only
    // report a text, which is checked outside.
    const std::string got = fixture::RunUnprivileged([&] {
        std::string out;
        out += std::to_string(RenameNoReplace(music_, "CD0101-07.WAV", "x.WAV")) + " ";
        std::error_code ec;
        // With an error_code, remove returns false instead of throwing when it is denied.
        out += fs::remove(music_ + "/Abba - Waterloo.wav", ec) ? "removed" : "kept";
        return out;
    });
    // Write permission comes back before the checks, so that the folder can be emptied again
    // whatever they find.
    fs::permissions(music_, fs::perms::owner_all);
    EXPECT_EQ(got, std::to_string(EACCES) + " kept");
    EXPECT_EQ(Listing(), (std::set<std::string>{"CD0101-07.WAV", "Abba - Waterloo.wav"}));
}

} // namespace
