// The designed reports: one procedure (designed_report.h) and the table of its 19 members.
// A member says which report type's designs it prints, how it offers a query, what it reads
// (main file, key, joins, the member's own test), where the group breaks, which bands its
// report structure has and which design sections go into them, and the names a design may
// bind.
#pragma once

#include "designer/design_bindings.h"
#include "runtime/data/datafile.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

enum class DesignedQuery {
    Wizard, // TC_QWPREACTION, then the wizard as answered
    Ask,    // the member's own yes/no question, then the wizard
    None,   // no query at all
};

// What limits the records besides the query.
enum class DesignedScope {
    All,      // every record of the key
    Album,    // the songs of one album the user picks first
    Playlist, // the entries of one playlist the user picks first
};

// One band of the report structure and the design section read into it.
struct DesignedBand {
    enum Kind { PageHeader, GroupHeader, Detail, GroupFooter, PageFooter } kind;
    int control;     // the band's control number
    int section = 0; // 5 page header, 6 page footer, 7 detail; 0: nothing is read into it
    int level = 0;   // the detail level read (1..3)
};

// A plan: the bands in the structure's order and the order the sections are read in.
struct DesignedPlan {
    std::string_view name;
    std::vector<DesignedBand> bands;
    std::vector<int> readOrder; // control numbers of the bands, in reading order
};

struct DesignedJoin {
    rt::DataFile* file;
    const rt::Key* key;
    rt::DataFile* from; // the file whose fields match the key (the main file, or a join)
    std::vector<std::string> fields;
};

struct DesignedMember {
    std::string_view name{};     // the procedure's name
    std::string_view menuItem{}; // its item in the frame's "&Reports" menu
    std::string_view typeName{}; // the report type its designs are made for
    DesignedQuery query{};
    std::string_view querySet{};        // the query wizard's set id; "" when no query
    std::string descriptor{};           // the fields offered to the wizard
    std::vector<rt::DataFile*> files{}; // opened for the run, in this order
    rt::DataFile* main = nullptr;
    const rt::Key* key = nullptr;
    std::vector<DesignedJoin> joins{};
    DesignedScope scope = DesignedScope::All;
    std::string_view groupField{}; // "" when the structure has no group break
    const DesignedPlan* plan = nullptr;
    std::vector<rt::DataFile*> quickScan{}; // files switched to quick scanning
    std::vector<BindableName> bindings{};
    std::string_view readSubject{}; // the file a read error names
    // No message when no design is chosen.
    bool silentWithoutDesign = false;
    // Always to the preview: no preview question.
    bool alwaysPreview = false;
};

// The 19 members in the frame's menu order (songs, albums, covers, playlists, categories,
// media).
std::span<const DesignedMember> DesignedMembers();
const DesignedMember* FindDesignedMember(std::string_view name);

// The design-file rows that close every member's query list.
const std::string& DesignFileFieldsDescriptor();

} // namespace tdp
