// A query of the album windows over the album's own fields, its songs and its category.
//
// The album lists read albums only, so a condition on a song field (or on the category's
// name) cannot be tested by the album view itself: compared with whatever song or category
// the buffers held last, it would keep every album or none. Here such conditions are tested
// against the album's own records: an album passes a condition on song fields when at least
// one of its songs meets it, and the song conditions joined by AND must be met by the same
// song ("artist X and title Y" asks for one song). A condition on the category tests the
// album's category (a blank one when the album has none).
//
// Song conditions over song fields alone are answered from the song file, not album by album
// through a view: when few albums pass, one pass finds them and the album view's own filter
// lists them; otherwise the first albums are asked one statement each through the songs'
// album key, and past a few thousand one pass over the songs finds the rest. Such answers are
// kept while the song file stays as it was.
//
// The filter is read as the query wizard writes it: conditions joined by AND and OR, AND
// binding more tightly. Each album passes when one of the OR-joined groups holds for it.
#pragma once

#include "runtime/data/value_scan.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

// The filter cut at its top-level OR, then each part at its top-level AND: the conditions'
// texts, as written (blanks around them removed). Quotes and parentheses are respected.
std::vector<std::vector<std::string>> SplitQuery(std::string_view filter);

class AlbumQuery {
public:
    AlbumQuery();
    ~AlbumQuery();
    AlbumQuery(const AlbumQuery&) = delete;
    AlbumQuery& operator=(const AlbumQuery&) = delete;

    // Takes a filter ("" none). False when a part does not parse; the previous query then
    // stays in force.
    bool Set(std::string_view filter);
    // Whether some condition names a song or the category: the albums then need Accepts().
    bool NeedsRecordTest() const { return related_; }
    // What the album view can filter by itself: the whole filter when no condition names a
    // related record, else a weaker filter over album fields ("" none) that lets through
    // every album Accepts() may keep.
    const std::string& ViewFilter() const { return viewFilter_; }
    // The name the view filter uses for SongsChanged(), which the album view's names must
    // bind: albums that pass by their songs are listed in the filter when they are few,
    // and such a list holds only while the songs stay as they were.
    static constexpr const char* kSongsChanged = "ALBUMQUERYSONGSCHANGED";
    bool SongsChanged() const;
    // The test of the album in the `ALB` buffer. The song and category buffers are left as
    // they were. Needs `Tunedeck` and `Categories` open when a condition names them.
    bool Accepts();

private:
    struct Group;
    struct Names;
    // Finds the group's passing albums when there are few of them (true).
    bool FewPassing(Group& g);
    // Whether the album in the buffer has a song that meets the group's song conditions.
    bool SongsPass(Group& g);
    std::unique_ptr<Names> names_;
    std::vector<std::unique_ptr<Group>> groups_; // OR-joined
    bool related_ = false;
    std::string viewFilter_;
    bool viewIds_ = false; // the view filter lists albums, found at viewMark_
    rt::ChangeMark viewMark_;
};

} // namespace tdp
