// The fields the windows and reports offer the query wizard, as descriptor texts built from
// tables of rows, and the set-up that hands a descriptor to a window's fields queue.
#pragma once

#include "runtime/base/value.h"
#include "runtime/querywiz/fields.h"

#include <span>
#include <string>
#include <string_view>

namespace tdp {

// The saved-query set of every song window and song report.
inline constexpr std::string_view kSongQuerySet = "SONGS";

// A row of a descriptor table.
struct QueryRow {
    const char* caption;
    const char* name;
    const char* picture;
    int size;
    rt::querywiz::FieldKind kind;
    rt::querywiz::FieldControl control = rt::querywiz::FieldControl::Entry;
    const char* extra = "";
};

// The descriptor text of the rows, in their order.
std::string Descriptor(std::span<const QueryRow> rows);

// The 15 album fields (ALB:Artist ... ALB:TotalTime).
const std::string& AlbumFieldsDescriptor();
// The 30 song fields (TUN:Artist ... TUN:AssociatedWAVFile): the part every song window's
// query offers, and the whole list of the paper savers.
const std::string& SongFieldsDescriptor();
// The song's category name followed by the 30 song fields: the DJ log's list.
const std::string& CategorySongFieldsDescriptor();
// The 15 album fields followed by the 30 song fields: the albums-with-songs list.
const std::string& AlbumSongFieldsDescriptor();

// Fills `fields` from `descriptor` under the query set `set`. A descriptor the queue refuses
// is shown once ("Query Wizard Error# " and the row) and leaves `error` set; the queue keeps
// the rows before the refused one and is named in every case.
void QueryFieldSetUp(rt::querywiz::FieldsQueue& fields, rt::Long& error,
                     std::string_view descriptor, std::string_view set);

} // namespace tdp
