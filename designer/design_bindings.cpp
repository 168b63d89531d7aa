// The bindable-name lists of the designer's report types and the matcher that compares a
// design field name with them.
#include "designer/design_bindings.h"

#include <QString>
#include <algorithm>

namespace tdp {

namespace {

// Supplies the field names a report design may use, with their types and sizes, and finds the
// entry for a name written in a design. The lists are put together from fixed blocks for songs,
// albums, categories and media, while the playlist details have a block of their own.
// MatchBindableName works on any of these lists and takes the first equal entry, so order matters
// where a name is repeated. DistinctNames removes such repeats for display.
constexpr auto T = BoundType::Text;
constexpr auto L = BoundType::Long;
constexpr auto B = BoundType::Byte;
constexpr auto D = BoundType::Decimal;

// Names must be written in upper case here, because the matcher folds only the design's side.
// Sizes are bytes: 4 for a Long, 1 for a Byte, and the text or memo length for Text.
constexpr BindableName kSongNames[] = {
    {"TUN:ARTIST", T, 50},
    {"TUN:TITLE", T, 50},
    {"TUN:MIX", T, 30},
    {"TUN:ALBUM", T, 50},
    {"TUN:MEDIA", T, 20},
    {"TUN:FILENUMBER", T, 20},
    {"TUN:RELEASEDATE", L, 4},
    {"TUN:CATEGORYID", L, 4},
    {"TUN:CHARTNUMBER", B, 1},
    {"TUN:TRACKNUMBER", B, 1},
    {"TUN:SIDE", B, 1},
    {"TUN:TIME", L, 4},
    {"TUN:USERDEFINEDKEYFIELD", T, 30},
    {"TUN:ADDITIONALINFORMATION1", T, 80},
    {"TUN:NOTES", T, 2000},
    {"TUN:PERFORMANCENOTES", T, 256},
    {"TUN:RECORDING", T, 256},
    {"TUN:ADDITIONALINFORMATION2", T, 80},
    {"TUN:ADDITIONALINFORMATION3", T, 80},
    {"TUN:BEATSPERMINUTE", L, 4},
    {"TUN:STYLE", T, 30},
    {"TUN:COMPOSER", T, 80},
    {"TUN:LASTPLAYED", L, 4},
    {"TUN:SKIPS", B, 1},
    {"TUN:ENDTYPE", T, 6},
    {"TUN:INOUT", T, 20},
    {"TUN:RATING", B, 1},
    {"TUN:LIVE", B, 1},
    {"TUN:DONOTPLAY", B, 1},
};

constexpr BindableName kMediaNames[] = {{"MED:MEDIA", T, 20}};

// Shared by the song and album lists, so an entry added here appears in both. The playlist details
// list repeats these names itself and must be extended separately.
constexpr BindableName kAlbumNames[] = {
    {"ALB:ARTIST", T, 50},           {"ALB:ALBUM", T, 50},        {"ALB:MEDIA", T, 20},
    {"ALB:FILENUMBER", T, 20},       {"ALB:RELEASEDATE", L, 4},   {"ALB:ASSOCIATEDWAVFILE", T, 128},
    {"ALB:ASSOCIATEDIMAGE", T, 128}, {"ALB:CDIDENTIFIER", T, 24}, {"ALB:XCCD", T, 32},
    {"ALB:PLAYLIST", T, 70},         {"ALB:RATING", B, 1},        {"ALB:TOTALTIME", L, 4},
    {"ALB:NOTES", T, 2000},          {"ALB:PERFORMANCE", T, 256}, {"ALB:RECORDING", T, 256},
};

// A block of its own so that the song list can place it before or after the album names.
constexpr BindableName kCategoryNames[] = {{"CAT:CATEGORY", T, 30}};

// Compared in this order; the first five names stand twice, which binds them the same.
constexpr BindableName kPlaylistDetailNames[] = {
    {"TUN:MEDIA", T, 20},
    {"TUN:FILENUMBER", T, 20},
    {"TUN:RELEASEDATE", L, 4},
    {"TUN:CATEGORYID", L, 4},
    {"TUN:PERFORMANCENOTES", T, 256},
    {"PLD:LASTEDITDATE", L, 4},
    {"PLD:PLAYLISTDESCRIPTION", T, 30},
    {"TUN:ARTIST", T, 50},
    {"TUN:TITLE", T, 50},
    {"TUN:MIX", T, 30},
    {"TUN:ALBUM", T, 50},
    {"TUN:NOTES", T, 2000},
    {"TUN:MEDIA", T, 20},
    {"TUN:FILENUMBER", T, 20},
    {"TUN:RELEASEDATE", L, 4},
    {"TUN:CATEGORYID", L, 4},
    {"TUN:PERFORMANCENOTES", T, 256},
    {"TUN:RECORDING", T, 256},
    {"TUN:CHARTNUMBER", B, 1},
    {"TUN:TRACKNUMBER", B, 1},
    {"TUN:SIDE", B, 1},
    {"TUN:TIME", L, 4},
    {"TUN:COMPOSER", T, 80},
    {"TUN:USERDEFINEDKEYFIELD", T, 30},
    {"TUN:ADDITIONALINFORMATION1", T, 80},
    {"TUN:ADDITIONALINFORMATION2", T, 80},
    {"TUN:ADDITIONALINFORMATION3", T, 80},
    {"TUN:BEATSPERMINUTE", L, 4},
    {"TUN:STYLE", T, 30},
    {"TUN:LASTPLAYED", L, 4},
    {"TUN:SKIPS", B, 1},
    {"TUN:ENDTYPE", T, 6},
    {"TUN:INOUT", T, 20},
    {"TUN:RATING", B, 1},
    {"TUN:LIVE", B, 1},
    {"TUN:DONOTPLAY", B, 1},
    {"PLA:PLAYLISTSEQ", D, 6},
    {"PLA:PLAYLISTNOTES", T, 40},
    {"PLA:LASTWEEK", T, 3},
    {"PLA:THISWEEK", T, 3},
    {"PLA:HIGHESTCHARTPOSITION", T, 3},
    {"ALB:ARTIST", T, 50},
    {"ALB:ALBUM", T, 50},
    {"ALB:MEDIA", T, 20},
    {"ALB:FILENUMBER", T, 20},
    {"ALB:RELEASEDATE", L, 4},
    {"ALB:ASSOCIATEDWAVFILE", T, 128},
    {"ALB:ASSOCIATEDIMAGE", T, 128},
    {"ALB:CDIDENTIFIER", T, 24},
    {"ALB:XCCD", T, 32},
    {"ALB:PLAYLIST", T, 70},
    {"ALB:RATING", B, 1},
    {"ALB:TOTALTIME", L, 4},
    {"ALB:NOTES", T, 2000},
    {"ALB:PERFORMANCE", T, 256},
    {"ALB:RECORDING", T, 256},
    {"CAT:CATEGORY", T, 30},
    {"PLD:NOTES", T, 1000},
};

// The same three entries also stand in the playlist details list with equal types and sizes; keep
// the two in step.
constexpr BindableName kPlaylistNames[] = {
    {"PLD:PLAYLISTDESCRIPTION", T, 30},
    {"PLD:LASTEDITDATE", L, 4},
    {"PLD:NOTES", T, 1000},
};

} // namespace

// Returned by value, since the flags change the content. Without flags the list has 29 song names,
// 15 album names and the category, 45 in all; withMedia makes it 46. With both flags the category
// comes before the media name, and the album names come last.
std::vector<BindableName> SongBindableNames(bool withMedia, bool categoryFirst) {
    std::vector<BindableName> list(std::begin(kSongNames), std::end(kSongNames));
    if (categoryFirst)
        list.insert(list.end(), std::begin(kCategoryNames), std::end(kCategoryNames));
    if (withMedia)
        list.insert(list.end(), std::begin(kMediaNames), std::end(kMediaNames));
    list.insert(list.end(), std::begin(kAlbumNames), std::end(kAlbumNames));
    // Exactly one of the two category inserts runs, so the name is in the list once whatever the
    // flags say.
    if (!categoryFirst)
        list.insert(list.end(), std::begin(kCategoryNames), std::end(kCategoryNames));
    return list;
}

// The joined list is built once and kept static, because the returned span only points at it; a
// local vector would be gone when the function returns. It holds the 15 album names and then the
// category.
std::span<const BindableName> AlbumBindableNames() {
    static const std::vector<BindableName> list = [] {
        std::vector<BindableName> l(std::begin(kAlbumNames), std::end(kAlbumNames));
        l.insert(l.end(), std::begin(kCategoryNames), std::end(kCategoryNames));
        return l;
    }();
    return list;
}
// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const BindableName> CategoryBindableNames() {
    return kCategoryNames;
}
std::span<const BindableName> MediaBindableNames() {
    return kMediaNames;
}
std::span<const BindableName> PlaylistDetailBindableNames() {
    return kPlaylistDetailNames;
}
std::span<const BindableName> PlaylistBindableNames() {
    return kPlaylistNames;
}

// Searches the names collected so far for each entry, which keeps first-seen order and is cheap
// for lists this short. The 58 playlist detail entries give 53 names. The results are own strings
// and do not depend on the list afterwards.
std::vector<std::string> DistinctNames(std::span<const BindableName> list) {
    std::vector<std::string> names;
    for (const BindableName& b : list)
        if (std::find(names.begin(), names.end(), b.name) == names.end())
            names.emplace_back(b.name);
    return names;
}

// The result points into the caller's list and is valid only as long as that storage. For a song
// list the vector must be kept while the entry is used. A null result means the name is not
// bindable.
const BindableName* MatchBindableName(std::span<const BindableName> list,
                                      std::string_view designName) {
    std::string_view trimmed = designName;
    // Only blanks at the end are removed; leading blanks and tabs stay and prevent a match. A name
    // of blanks alone becomes empty and matches nothing.
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.remove_suffix(1);
    // "tun:Artist  " becomes "TUN:ARTIST". The text is read as UTF-8, so letters outside ASCII are
    // folded as well.
    const std::string upper =
        QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()))
            .toUpper()
            .toStdString();
    // TUN:MEDIA stands twice in the playlist details list; the earlier entry is the one returned.
    for (const BindableName& b : list)
        if (b.name == upper)
            return &b;
    return nullptr;
}

} // namespace tdp
