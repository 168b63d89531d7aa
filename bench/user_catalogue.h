// A catalogue a user could have, for the benchmarks that want one: songs twelve to an album,
// and the albums, media formats and categories the songs name, each there and named.
//  - The songs of an album share its id, title, media, file number, release year and
//    category, and its artist but on every tenth album, a compilation filed under "Various"
//    whose songs each have an artist of their own.
//  - No two albums share an artist and a title, so the album keys take them all.
//  - An album's total time is the sum of its songs' times.
#pragma once

#include "bench/catalogue_gen.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace bench {

class UserCatalogue {
public:
    static constexpr int kSongsPerAlbum = 12;
    static constexpr int kCategories = 20;

    explicit UserCatalogue(std::uint32_t seed) : text_(seed) {}
    // Creates tdpdata.tps anew with `rows` songs (see LoadSongs); the file stays open.
    int LoadSongs(long rows);
    // Creates tdpalbum.tps, tdpmedia.tps and TDPCAT.tps anew with the albums of the songs
    // loaded, every media format SongText gives and the categories; they are closed again.
    // 0, or 1 after printing why.
    int WriteAlbums();
    long Albums() const { return static_cast<long>(albums_.size()); }

private:
    struct PlannedAlbum {
        std::string artist, title;
        const char* media = "";
        int category = 0;
        std::int32_t released = 0;
        std::int32_t totalTime = 0;
        bool compilation = false;
    };
    void PlanAlbum(long id);
    void FillSong(long i);

    SongText text_;
    std::vector<PlannedAlbum> albums_;       // album id n at [n - 1]
    std::unordered_set<std::string> titles_; // "artist\ntitle" of every album planned
};

} // namespace bench
