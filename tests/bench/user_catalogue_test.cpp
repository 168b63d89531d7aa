// The catalogue the benchmarks generate: one a user could have, where every song's album,
// media and category are there, and the housekeeping that ties songs to albums finds nothing
// to mend.
#include "bench/user_catalogue.h"
#include "core/files.h"
#include "catalogue/housekeeping/housekeeping.h"
#include "runtime/base/text.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class UserCatalogue : public fixture::CatalogueDir {
protected:
    // Every record of a file, in stored order.
    template <typename Record>
    static std::vector<Record> All(rt::DataFile& file, const Record& buffer) {
        // `buffer` must be the record that belongs to `file`, such as `TUN` for `Tunedeck`. Each
        // `Next` fills that same record, so every pass stores a copy of it before the next read
        // overwrites it.
        std::vector<Record> out;
        // An ASSERT cannot be used in a function that returns a value, so a failed open is
        // recorded and the function goes on.
        EXPECT_EQ(file.Open(), 0) << file.Path();
        file.Set();
        while (file.Next() == 0)
            out.push_back(buffer);
        file.Close();
        return out;
    }
};

// Drops trailing blanks, so that fields are compared by content and not by padding.
std::string Text(std::string_view s) {
    return std::string(rt::RTrim(s));
}

TEST_F(UserCatalogue, EverySongNamesAnAlbumMediaAndCategoryThatExist) {
    bench::UserCatalogue catalogue(1998);
    ASSERT_EQ(catalogue.LoadSongs(2000), 0);
    // Closed here because `All` opens and closes the file itself.
    ASSERT_EQ(Tunedeck.Close(), 0);
    ASSERT_EQ(catalogue.WriteAlbums(), 0);

    const auto songs = All(Tunedeck, TUN);
    const auto albums = All(Album, ALB);
    std::set<std::string> media;
    for (const MediaRecord& m : All(Media, MED))
        media.insert(Text(m.Media.str()));
    // Keyed by the scaled number, the form in which a song's `CategoryID` is compared with its
    // album's further down.
    std::map<std::int64_t, std::string> categories;
    for (const CategoriesRecord& c : All(Categories, CAT))
        categories[c.CategoryID.Scaled()] = Text(c.Category.str());
    ASSERT_EQ(songs.size(), 2000u);
    ASSERT_EQ(albums.size(), static_cast<size_t>(catalogue.Albums()));

    std::map<rt::Long, AlbumRecord> byId;
    std::set<std::pair<std::string, std::string>> titles;
    for (const AlbumRecord& a : albums) {
        byId[a.AlbumID] = a;
        // `insert` reports false when the pair of artist and title is already there, which catches
        // two albums that a user could not tell apart.
        EXPECT_TRUE(titles.insert({Text(a.Artist.str()), Text(a.Album.str())}).second)
            << "two albums " << a.Artist.str() << " - " << a.Album.str();
        EXPECT_TRUE(media.count(Text(a.Media.str()))) << a.Media.str();
        // Looking up an unknown id adds an empty name, so a missing category and a blank one both
        // fail here.
        EXPECT_FALSE(categories[a.CategoryID.Scaled()].empty()) << a.CategoryID.Scaled();
    }
    std::map<rt::Long, rt::Long> albumTimes;
    bool compilation = false;
    for (const TunedeckRecord& s : songs) {
        // Stops the test, since the lookup on the next line would otherwise quietly create a blank
        // album and every comparison after it would mislead.
        ASSERT_TRUE(byId.count(s.AlbumID)) << "song " << s.ID << " names album " << s.AlbumID;
        const AlbumRecord& a = byId[s.AlbumID];
        EXPECT_EQ(Text(s.Album.str()), Text(a.Album.str())) << "song " << s.ID;
        EXPECT_EQ(Text(s.Media.str()), Text(a.Media.str())) << "song " << s.ID;
        EXPECT_EQ(Text(s.FileNumber.str()), Text(a.FileNumber.str())) << "song " << s.ID;
        EXPECT_EQ(s.CategoryID, a.CategoryID.Scaled()) << "song " << s.ID;
        // Songs on a compilation have artists of their own, so only the other albums must agree
        // with their songs on the artist. The flag makes sure that the catalogue holds at least
        // one compilation.
        if (Text(a.Artist.str()) == "Various")
            compilation = true;
        else
            EXPECT_EQ(Text(s.Artist.str()), Text(a.Artist.str())) << "song " << s.ID;
        EXPECT_TRUE(media.count(Text(s.Media.str()))) << s.Media.str();
        EXPECT_FALSE(categories[s.CategoryID].empty()) << s.CategoryID;
        // Adds up the playing time per album: songs of 200 and 180 give 380, which the album's
        // `TotalTime` must equal in the loop below. An album without songs gets no entry and is
        // not checked there.
        albumTimes[s.AlbumID] += s.Time;
    }
    EXPECT_TRUE(compilation) << "a catalogue has compilations too";
    for (const auto& [id, time] : albumTimes)
        EXPECT_EQ(byId[id].TotalTime, time) << "album " << id;
}

// "Create Album Database from Song Database" looks only at songs whose album is missing:
// over this catalogue it makes no album, and each song keeps an album of its own title.
TEST_F(UserCatalogue, CreatingAlbumsFromSongsFindsNothingToDo) {
    bench::UserCatalogue catalogue(2024);
    ASSERT_EQ(catalogue.LoadSongs(2000), 0);
    ASSERT_EQ(Tunedeck.Close(), 0);
    ASSERT_EQ(catalogue.WriteAlbums(), 0);
    // A copy of the songs as they were, to be held against the file after the run.
    const auto before = All(Tunedeck, TUN);

    // Queued before the run, because the procedure asks its question while `RunProgram` is still
    // busy.
    Messages().Push(1); // &Proceed
    uitest::RunProgram([] { tdp::CreateAlbumsFromSongs(); });

    std::map<rt::Long, std::string> titles;
    for (const AlbumRecord& a : All(Album, ALB))
        titles[a.AlbumID] = Text(a.Album.str());
    // Read again from the file: an album made by the procedure would raise the count above what
    // the generator wrote.
    EXPECT_EQ(static_cast<long>(titles.size()), catalogue.Albums());
    const auto after = All(Tunedeck, TUN);
    // Stops on a different count, as the loop reads both lists with the same index.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const TunedeckRecord& song = after[i];
        // Songs are paired by stored order. The link must be the old one, and the album it names
        // must still carry the song's own album title.
        EXPECT_EQ(song.AlbumID, before[i].AlbumID) << "song " << song.ID << " was linked again";
        EXPECT_EQ(titles[song.AlbumID], Text(song.Album.str()))
            << "song " << song.ID << " is on album " << song.AlbumID;
    }
}

} // namespace
