// The generated catalogue a user could have: its songs as they are loaded, then their albums,
// media formats and categories.
#include "bench/user_catalogue.h"

#include "core/files.h"

#include <cstdio>
#include <filesystem>

namespace bench {

namespace {

// Fills the song record row by row and plans each album when its first song comes up, so that
// songs and albums agree without reading the song file back. The plans stay in albums_, where
// FillSong also adds up the playing times. WriteAlbums turns them into album records, so it has to
// come after LoadSongs, which empties the plans of an earlier load. Category ids count from 1, one
// above their place in this array.
const char* kCategoryNames[UserCatalogue::kCategories] = {
    "Rock",       "Pop",   "Jazz",   "Classical",  "Blues",          "Country", "Dance",
    "Electronic", "Folk",  "Soul",   "Reggae",     "Latin",          "Hip Hop", "Metal",
    "Punk",       "World", "Gospel", "Soundtrack", "Easy Listening", "Chanson"};

// Pads to six digits, so album 42 gives "F000042"; a longer number is written in full. Songs and
// albums both take their number from here, which keeps the two equal.
std::string FileNumber(long album) {
    char number[32];
    std::snprintf(number, sizeof number, "F%06ld", album);
    return number;
}

// Returns true so that a caller returning int can hand it on as 1.
bool Failed(const char* what) {
    std::fprintf(stderr, "tdpbench: cannot write %s: %s\n", what, rt::FileErrorText().c_str());
    return true;
}

} // namespace

int UserCatalogue::LoadSongs(long rows) {
    albums_.clear();
    titles_.clear();
    albums_.reserve(static_cast<std::size_t>(rows / kSongsPerAlbum + 1));
    return bench::LoadSongs(rows, [this](long i) { FillSong(i); });
}

void UserCatalogue::PlanAlbum(long id) {
    PlannedAlbum a;
    a.compilation = id % 10 == 0;
    a.artist = a.compilation ? "Various" : text_.Artist();
    // Two words, as song files of the benchmarks have always had (compilations, all under one
    // artist, three). Titles repeat now and then; the album keys take an artist and title
    // only once. A title still taken after a few draws gets the album's number, which no
    // drawn title has.
    const int words = a.compilation ? 3 : 2;
    for (int draw = 0;; ++draw) {
        a.title = text_.Words(words);
        if (draw >= 4)
            a.title += " " + std::to_string(id);
        // The insert both tests and records the pair: it reports false for one already there, and
        // the loop draws again.
        if (titles_.insert(a.artist + '\n' + a.title).second)
            break;
    }
    a.media = text_.Media();
    a.category = 1 + static_cast<int>(text_.Number(kCategories));
    a.released = static_cast<std::int32_t>(1950 + text_.Number(75));
    albums_.push_back(std::move(a));
}

void UserCatalogue::FillSong(long i) {
    // Rows count from 1: song 12 gives 11 / 12 + 1 = album 1, song 13 gives album 2.
    const long album = (i - 1) / kSongsPerAlbum + 1;
    if ((i - 1) % kSongsPerAlbum == 0)
        PlanAlbum(album);
    // The current album is the last one planned, so rows must come in ascending order from 1. The
    // reference is not const because the song's time is added to the plan below.
    PlannedAlbum& a = albums_.back();
    TUN.Artist = a.compilation ? text_.Artist() : a.artist;
    TUN.Title = text_.Title();
    TUN.Mix = text_.Mix();
    TUN.Album = a.title;
    TUN.Media = a.media;
    TUN.FileNumber = FileNumber(album);
    TUN.ReleaseDate = a.released;
    TUN.CategoryID = a.category;
    TUN.TrackNumber = static_cast<rt::Byte>((i - 1) % kSongsPerAlbum + 1);
    TUN.Side = 1;
    TUN.Time = static_cast<rt::Long>(12000 + text_.Number(48000));
    a.totalTime += TUN.Time;
    TUN.Rating = static_cast<rt::Byte>(text_.Number(11));
    TUN.ID = static_cast<rt::Long>(i);
    TUN.AlbumID = static_cast<rt::Long>(album);
    if (i % 7 == 0)
        TUN.Notes = "Recorded live at " + text_.Words(3) + ".";
}

int UserCatalogue::WriteAlbums() {
    for (const char* f : {"tdpalbum.tps", "tdpmedia.tps", "TDPCAT.tps"})
        std::filesystem::remove(f);
    if (Album.Create() || Album.Open())
        return Failed("tdpalbum.tps");
    const long batch = 50000;
    for (long id = 1; id <= Albums(); ++id) {
        const PlannedAlbum& a = albums_[static_cast<std::size_t>(id - 1)];
        // Batches open at albums 1, 50001 and so on, and are flushed at each multiple of 50000 and
        // at the last album, so a short final batch is flushed too.
        if ((id - 1) % batch == 0)
            Album.Stream();
        // Cleared before each album so that no field left unset here keeps the previous record's
        // value.
        Album.Clear();
        ALB.AlbumID = static_cast<rt::Long>(id);
        ALB.Artist = a.artist;
        ALB.Album = a.title;
        ALB.Media = a.media;
        ALB.FileNumber = FileNumber(id);
        ALB.ReleaseDate = a.released;
        ALB.CategoryID = rt::Decimal<11>(a.category);
        ALB.TotalTime = a.totalTime;
        if (Album.Add())
            return Failed("tdpalbum.tps");
        if (id % batch == 0 || id == Albums())
            Album.Flush();
    }
    if (Album.Close() || Media.Create() || Media.Open())
        return Failed("tdpmedia.tps");
    Media.Stream();
    for (const char* name : SongText::AllMedia()) {
        Media.Clear();
        MED.Media = name;
        if (Media.Add())
            return Failed("tdpmedia.tps");
    }
    if (Media.Flush() || Media.Close() || Categories.Create() || Categories.Open())
        return Failed("TDPCAT.tps");
    Categories.Stream();
    for (int id = 1; id <= kCategories; ++id) {
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id);
        CAT.Category = kCategoryNames[id - 1];
        if (Categories.Add())
            return Failed("TDPCAT.tps");
    }
    return Categories.Flush() || Categories.Close() ? Failed("TDPCAT.tps") : 0;
}

} // namespace bench
