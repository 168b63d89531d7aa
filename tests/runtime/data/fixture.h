// A small declared file in a private temporary folder, shared by the data tests.
#pragma once

#include "runtime/data/datafile.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fixture {

struct SongRec {
    rt::FixedText<20> Artist;
    rt::FixedText<20> Title;
    rt::FixedText<10> Media;
    rt::Long ID = 0;
    rt::Byte Rating = 0;
    rt::Decimal<11> CategoryID;
    std::string Notes;
    bool operator==(const SongRec&) const = default;
};

// The function-local static gives every includer one shared string, returned by reference so that
// TempDir can assign it for each test.
inline std::string& SongsName() {
    static std::string name;
    return name;
}

// The name lambda reads SongsName() when called, so a DataFile built as a fixture member, before
// SetUp runs, can still get that test's path. Tests also address keys by position, with 0 for
// ByArtist, 1 for KeyID and 4 for ByTitle, so reordering the Key calls would redirect them.
inline rt::FileDecl SongDecl(int version = 3) {
    return rt::Declare<SongRec>("Songs", "SNG")
        .NameFrom([] { return SongsName(); })
        .Version(version)
        .Field("Artist", &SongRec::Artist)
        .Field("Title", &SongRec::Title)
        .Field("Media", &SongRec::Media)
        .Field("ID", &SongRec::ID)
        .Field("Rating", &SongRec::Rating)
        .Field("CategoryID", &SongRec::CategoryID)
        .Memo("Notes", &SongRec::Notes, 100)
        .Key("ByArtist", {"Artist", "Title"}, rt::Duplicates)
        .Key("KeyID", {"ID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("ByMedia", {"Media", "Title"}, rt::Duplicates | rt::Optional)
        .Key("ByCategory", {"CategoryID", "Artist"}, rt::Duplicates | rt::Optional)
        .Key("ByTitle", {"Title", "Artist"}, rt::Unique | rt::Optional)
        .Build();
}

// A fresh folder per test; the songs file lives in it as "songs.tps".
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this must be a writable array.
        char pattern[] = "/tmp/tdpdata-XXXXXX";
        dir_ = mkdtemp(pattern);
        SongsName() = dir_ + "/songs";
    }
    // Runs before the derived fixture's members are destroyed, so their DataFile objects still
    // exist here.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

} // namespace fixture
