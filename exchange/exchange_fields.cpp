// The export and import field tables.
#include "exchange/exchange_fields.h"

namespace tdp {

// Holds the tables that decide which fields are exchanged and with which default pictures. Each
// table is a function-local static, built on the first call and handed out by const reference, so
// a caller that wants to edit one works on a copy. The import targets are derived from the song
// table: a field added there becomes an import target as well.
const std::vector<ExchangeField>& SongExportFields() {
    static const std::vector<ExchangeField> fields = {
        {"TUN:Artist", "@s50"},
        {"TUN:Title", "@s50"},
        {"TUN:Mix", "@s30"},
        {"TUN:Album", "@s50"},
        {"TUN:Media", "@s20"},
        {"TUN:FileNumber", "@s20"},
        {"TUN:ReleaseDate", "@n4"},
        {"TUN:CategoryID", "@n-13"},
        {"TUN:ChartNumber", "@n3"},
        {"TUN:TrackNumber", "@n3"},
        {"TUN:Side", "@n2b"},
        {"TUN:Time", "@T4"},
        {"TUN:UserDefinedKeyField", "@s30"},
        {"TUN:AdditionalInformation1", "@s80"},
        {"TUN:AdditionalInformation2", "@s80"},
        {"TUN:AdditionalInformation3", "@s80"},
        {"TUN:BeatsPerMinute", "@n_4b"},
        {"TUN:Style", "@s30"},
        {"TUN:Recording", "@s255"},
        {"TUN:Composer", "@s80"},
        {"TUN:PerformanceNotes", "@s255"},
        {"TUN:LastPlayed", "@d17-"},
        {"TUN:Skips", "@n3"},
        {"TUN:EndType", "@s6"},
        {"TUN:InOut", "@s20"},
        {"TUN:Notes", "@s255"},
        {"TUN:Rating", "@n2"},
        {"TUN:Live", "@n3"},
        {"TUN:DoNotPlay", "@n3"},
        {"TUN:AssociatedWAVFile", "@s128"},
        {"CAT:Category", "@s30"},
    };
    return fields;
}

// The row order is the default column order of an album export, as ExportProcedure copies the
// whole table into the chosen list.
const std::vector<ExchangeField>& AlbumExportFields() {
    static const std::vector<ExchangeField> fields = {
        {"ALB:Artist", "@s50"},
        {"ALB:Album", "@s50"},
        {"ALB:Media", "@s20"},
        {"ALB:FileNumber", "@s20"},
        {"ALB:ReleaseDate", "@n_4"},
        {"ALB:AssociatedWAVFile", "@s128"},
        {"ALB:AssociatedImage", "@s128"},
        {"ALB:CDIdentifier", "@s24"},
        {"ALB:XCCD", "@s32"},
        {"ALB:Playlist", "@s70"},
        {"ALB:Recording", "@s255"},
        {"ALB:Performance", "@s255"},
        {"ALB:Rating", "@n2"},
        {"ALB:Notes", "@s255"},
        {"ALB:TotalTime", "@n-13"},
    };
    return fields;
}

// Leaves CAT:Category out by name, not by place, and keeps the order of the rest. Its value comes
// from the category file, not from the song record.
const std::vector<std::string>& SongImportTargets() {
    static const std::vector<std::string> targets = [] {
        std::vector<std::string> t;
        for (const ExchangeField& f : SongExportFields())
            if (f.name != "CAT:Category")
                t.push_back(f.name);
        return t;
    }();
    return targets;
}

// A name that finds no file leaves Valid() false: Get() then gives a default Value and Set() does
// nothing.
FieldRef::FieldRef(std::string_view boundName) : bf_(rt::FindBoundField(boundName)) {}

} // namespace tdp
