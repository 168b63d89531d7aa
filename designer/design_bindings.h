// The names a design may bind, per report type: the text a design's control carries, the
// runtime type the field is bound as, and its size. The lists are compared in order, first
// match wins, so a list may name a field twice (the playlist list does).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

// Runtime type codes the report runtime knows a bound value by.
enum class BoundType : unsigned char {
    Byte = 1,     // 8-bit unsigned
    Long = 6,     // 32-bit signed
    Decimal = 10, // packed decimal
    Text = 18,
};

struct BindableName {
    std::string_view name; // upper case, as compared
    BoundType type;
    int size; // bytes; a memo its memo size
};

// The song type's list ("Songs" and "Covers"): song fields, then album fields, then the
// category name. `withMedia` puts "MED:MEDIA" after the song fields (songs by media only);
// `categoryFirst` moves "CAT:CATEGORY" before the album fields (songs by category).
std::vector<BindableName> SongBindableNames(bool withMedia = false, bool categoryFirst = false);
std::span<const BindableName> AlbumBindableNames();
std::span<const BindableName> CategoryBindableNames();
std::span<const BindableName> MediaBindableNames();
// The playlist details report's list (58 names, five of them twice) and the descriptions
// report's three.
std::span<const BindableName> PlaylistDetailBindableNames();
std::span<const BindableName> PlaylistBindableNames();

// A list's names once each, in first-seen order: what the layout editor offers.
std::vector<std::string> DistinctNames(std::span<const BindableName> list);

// The first entry a design field name matches: upper-cased, trailing blanks ignored.
const BindableName* MatchBindableName(std::span<const BindableName> list,
                                      std::string_view designName);

} // namespace tdp
