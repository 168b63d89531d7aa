// The descriptor rows of the album and song fields and the query-field set-up.
#include "core/query_fields.h"

#include "runtime/base/message.h"

namespace tdp {

namespace {

using rt::querywiz::FieldControl;
using rt::querywiz::FieldKind;

// Turns constant tables of album, song and category fields into the descriptor texts the query
// wizard reads. Descriptor joins one DescriptorRow per table row; the accessors build their text
// on the first call, keep it in a function-local static and return a reference that stays valid
// until the program ends. The combined lists are put together from the same pieces.
// QueryFieldSetUp hands such a text to a fields queue, reports a refusal and names the queue's
// set.
constexpr auto T = FieldKind::Text;
constexpr auto N = FieldKind::Number;

// The size is given apart from the picture and need not match it: Notes pairs @s255 with 2000,
// Recording Information @s255 with 256. Rows that stop at the kind take the Entry control and an
// empty extra.
constexpr QueryRow kAlbumRows[] = {
    {"Artist", "ALB:Artist", "@s50", 50, T},
    {"Album", "ALB:Album", "@s50", 50, T},
    {"Media", "ALB:Media", "@s20", 20, T},
    {"File Number", "ALB:FileNumber", "@s20", 20, T},
    {"Release", "ALB:ReleaseDate", "@n_4", 4, N},
    {"WAV File", "ALB:AssociatedWAVFile", "@s128", 128, T},
    {"Image File", "ALB:AssociatedImage", "@s128", 128, T},
    {"CD Serial Number", "ALB:CDIdentifier", "@s24", 24, T},
    {"CDDB Number (Internet)", "ALB:XCCD", "@s32", 32, T},
    {"Playlist", "ALB:Playlist", "@s70", 70, T},
    {"Recording Information", "ALB:Recording", "@s255", 256, T},
    {"Performance", "ALB:Performance", "@s255", 256, T},
    {"Rating", "ALB:Rating", "@n2", 1, N},
    {"Notes", "ALB:Notes", "@s255", 2000, T},
    {"Album Time", "ALB:TotalTime", "@n-13", 4, N},
};

// Captions such as Artist and Notes occur in the album table too; the TUN: and ALB: prefixes keep
// the names distinct when both lists are joined. Skips, Type of ending, Live and DoNotPlay name
// their own control; the drop list's extra holds its choices split by bars: Slow, Fast, Abrupt.
constexpr QueryRow kSongRows[] = {
    {"Artist", "TUN:Artist", "@s50", 50, T},
    {"Title", "TUN:Title", "@s50", 50, T},
    {"Mix or Version Specific Information", "TUN:Mix", "@s30", 30, T},
    {"Album", "TUN:Album", "@s50", 50, T},
    {"Media", "TUN:Media", "@s20", 20, T},
    {"File Number", "TUN:FileNumber", "@s20", 20, T},
    {"Release", "TUN:ReleaseDate", "@n4", 4, N},
    {"Category (Unique ID)", "TUN:CategoryID", "@n-13", 4, N},
    {"Chart", "TUN:ChartNumber", "@n3", 1, N},
    {"Track", "TUN:TrackNumber", "@n3", 1, N},
    {"Side / Disc", "TUN:Side", "@n2b", 1, N},
    {"Time", "TUN:Time", "@T4", 4, N},
    {"User Defined Key Field", "TUN:UserDefinedKeyField", "@s30", 30, T},
    {"Addition Information (1)", "TUN:AdditionalInformation1", "@s80", 80, T},
    {"Addition Information (2)", "TUN:AdditionalInformation2", "@s80", 80, T},
    {"Addition Information (3)", "TUN:AdditionalInformation3", "@s80", 80, T},
    {"Beats Per Minute (BPM)", "TUN:BeatsPerMinute", "@n_4b", 4, N},
    {"Style", "TUN:Style", "@s30", 30, T},
    {"Recording Information", "TUN:Recording", "@s255", 256, T},
    {"Composer", "TUN:Composer", "@s80", 80, T},
    {"Performance Notes", "TUN:PerformanceNotes", "@s255", 256, T},
    {"Date Last Played", "TUN:LastPlayed", "@d17-", 4, N},
    {"Skips", "TUN:Skips", "@n3", 1, N, FieldControl::Check, "Skips"},
    {"Type of ending", "TUN:EndType", "@s6", 6, T, FieldControl::DropList, "Slow|Fast|Abrupt"},
    {"In/Out Information", "TUN:InOut", "@s20", 20, T},
    {"Notes", "TUN:Notes", "@s255", 2000, T},
    {"Rating", "TUN:Rating", "@n2", 1, N},
    {"Live", "TUN:Live", "@n3", 1, N, FieldControl::Check, "Live"},
    {"DoNotPlay", "TUN:DoNotPlay", "@n3", 1, N, FieldControl::Check, "Do Not Play"},
    {"WAV File", "TUN:AssociatedWAVFile", "@s128", 128, T},
};

// A one-row array rather than a single QueryRow, so that it converts to the span Descriptor takes.
constexpr QueryRow kCategoryRow[] = {{"Category", "CAT:Category", "@s30", 30, T}};

} // namespace

std::string Descriptor(std::span<const QueryRow> rows) {
    std::string out;
    // Nothing is put between rows here, which is why finished texts can be joined with a plain +.
    // No rows give an empty text.
    for (const QueryRow& r : rows)
        out += rt::querywiz::DescriptorRow(r.caption, r.name, r.picture, r.size, r.kind,
                                           r.control, r.extra);
    return out;
}

const std::string& AlbumFieldsDescriptor() {
    static const std::string text = Descriptor(kAlbumRows);
    return text;
}

const std::string& SongFieldsDescriptor() {
    static const std::string text = Descriptor(kSongRows);
    return text;
}

const std::string& CategorySongFieldsDescriptor() {
    // One category row and then 30 song rows, 31 in all; the order of the operands is the order of
    // the fields.
    static const std::string text = Descriptor(kCategoryRow) + SongFieldsDescriptor();
    return text;
}

const std::string& AlbumSongFieldsDescriptor() {
    static const std::string text = AlbumFieldsDescriptor() + SongFieldsDescriptor();
    return text;
}

void QueryFieldSetUp(rt::querywiz::FieldsQueue& fields, rt::Long& error,
                     std::string_view descriptor, std::string_view set) {
    rt::querywiz::AddFieldsQueueData(fields, error, descriptor);
    // The message does not end the set-up, and nothing is returned, so a caller learns of a
    // failure from error alone. An error of 3 would show the title "Query Wizard Error# 3".
    if (error != 0)
        rt::Message("An error has prevented the Query Wizard from initializing.",
                    "Query Wizard Error# " + std::to_string(error), rt::Icon::Exclamation,
                    rt::ButtonOk);
    rt::querywiz::InitFieldsQueue(fields, set);
}

} // namespace tdp
