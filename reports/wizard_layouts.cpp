// The report-wizard reports' designs, in 1/1000 inch, and the lists their choosers offer.
#include "reports/wizard_layouts.h"

#include "reports/song_list_layouts.h"
#include "runtime/base/text.h"
#include "runtime/print/report_writer.h"

#include <algorithm>

namespace tdp {

namespace {

using rt::print::Align;
using rt::print::Band;
using rt::print::BandKind;
using rt::print::Control;
using rt::print::ControlKind;
using rt::print::FontSpec;
using rt::print::Mils;

// An offered column: its designed control and what the chooser shows of it.
struct OfferedColumn {
    // The number this column's control carries in the detail band and in the offered list. It ties
    // the two together, so it is kept unique within a design, title and footer controls included.
    int control;
    const char* name;
    const char* desc;
    int total;
    const char* picture; // "" with `check` set: a check box
    // Null leaves a field control; a text here makes AddColumns turn it into a check box with that
    // text.
    const char* check = nullptr;
};

const OfferedColumn kAlbumColumns[] = {
    {4, "ALB:Artist", "Artist", 0, "s50"},
    {5, "ALB:Album", "Album", 0, "s50"},
    {6, "ALB:Media", "Media", 0, "s20"},
    {7, "ALB:FileNumber", "File Number", 0, "s20"},
    {8, "ALB:ReleaseDate", "Release Date", -1, "d2"},
    {9, "ALB:AssociatedWAVFile", "Associated WAV File", 0, "s128"},
    {10, "ALB:AssociatedImage", "Associated Image", 0, "s128"},
    {11, "ALB:CDIdentifier", "CD Identifier", 0, "s24"},
    {12, "ALB:XCCD", "XCCD", 0, "s32"},
    {13, "ALB:Playlist", "Playlist", 0, "s70"},
    {14, "ALB:Rating", "Rating", -1, "n2"},
};

// Shared by the songs and playlist designs, so a new number here must miss the header's 2 and 3,
// the songs footer's 35 to 37 and the chart columns' 34 to 37.
const OfferedColumn kSongColumns[] = {
    {5, "TUN:Artist", "Artist", 0, "s50"},
    {6, "TUN:Title", "Title", 0, "s50"},
    {7, "TUN:Mix", "Mix", 0, "s30"},
    {8, "TUN:Album", "Album", 0, "s50"},
    {9, "TUN:Media", "Media", 0, "s20"},
    {10, "TUN:FileNumber", "File Number", 0, "s20"},
    {11, "TUN:ReleaseDate", "Release Date", -1, "d2"},
    {12, "TUN:CategoryID", "Category ID", -1, "n-13"},
    {13, "TUN:ChartNumber", "Chart Number", -1, "n3"},
    {14, "TUN:TrackNumber", "Track Number", -1, "n3"},
    {15, "TUN:Side", "Side/Disc", -1, "n2b"},
    {16, "TUN:Time", "Time", 0, "t4"},
    {17, "TUN:UserDefinedKeyField", "User Defined Key Field", 0, "s30"},
    {18, "TUN:AdditionalInformation1", "Additional Information 1", 0, "s80"},
    {19, "TUN:AdditionalInformation2", "Additional Information 2", 0, "s80"},
    {20, "TUN:AdditionalInformation3", "Additional Information 3", 0, "s80"},
    {21, "TUN:BeatsPerMinute", "BPM", -1, "n_4b"},
    {22, "TUN:Style", "Style", 0, "s30"},
    {23, "TUN:Composer", "Composer", 0, "s80"},
    {24, "TUN:LastPlayed", "Last Played", 0, "d17-"},
    {25, "TUN:Skips", "Skips", -1, "", "Skips"},
    {26, "TUN:EndType", "End Speed", 0, "s6"},
    {27, "TUN:InOut", "In Out", 0, "s20"},
    {28, "TUN:Rating", "Rating", -1, "n2"},
    {29, "TUN:Live", "Live", -1, "", "Live"},
    {30, "TUN:DoNotPlay", "Do Not Play", -1, "", "Do Not Play"},
    {31, "TUN:AssociatedWAVFile", "Associated WAV File", 0, "s128"},
    {32, "TUN:Recording", "Recording Information", 0, "s50"},
    {33, "TUN:Notes", "Notes", 0, "s50"},
};

// The chart's own columns; last week's and this week's places take three digits, since a
// chart may pass 99 entries.
const OfferedColumn kChartColumns[] = {
    {34, "FormattedTime", "", -1, "s8"},
    {35, "Direction", "", -1, "s1"},
    {36, "LastWeek", "", -1, "s3"},
    {37, "PLA:PlaylistSeq", "Playlist Seq", -1, "n_3"},
};

// A row for the chooser's field list. AddFields copies it in this member order, and SortLists
// later orders the list by name, so the order of the rows in the tables does not matter.
struct FieldRow {
    const char* desc;
    const char* name;
    bool isString;
};

// Wider than the album columns: recording information, performance, notes and total time are
// offered as fields but have no designed control.
const FieldRow kAlbumFields[] = {
    {"Artist", "ALB:Artist", true},
    {"Album", "ALB:Album", true},
    {"Media", "ALB:Media", true},
    {"File Number", "ALB:FileNumber", true},
    {"Release Date", "ALB:ReleaseDate", false},
    {"Associated WAV File", "ALB:AssociatedWAVFile", true},
    {"Associated Image", "ALB:AssociatedImage", true},
    {"CD Identifier", "ALB:CDIdentifier", true},
    {"XCCD", "ALB:XCCD", true},
    {"Playlist", "ALB:Playlist", true},
    {"Recording Information", "ALB:Recording", true},
    {"Performance", "ALB:Performance", true},
    {"Rating", "ALB:Rating", false},
    {"Notes", "ALB:Notes", true},
    {"Total Time", "ALB:TotalTime", false},
};

// The fields of the 29 song columns plus TUN:PerformanceNotes, which has no designed control. The
// songs design loads this table; the playlist design takes kPlaylistFields instead.
const FieldRow kSongFields[] = {
    {"Artist", "TUN:Artist", true},
    {"Title", "TUN:Title", true},
    {"Mix", "TUN:Mix", true},
    {"Album", "TUN:Album", true},
    {"Media", "TUN:Media", true},
    {"File Number", "TUN:FileNumber", true},
    {"Release Date", "TUN:ReleaseDate", false},
    {"Category ID", "TUN:CategoryID", false},
    {"Chart Number", "TUN:ChartNumber", false},
    {"Track Number", "TUN:TrackNumber", false},
    {"Side/Disc", "TUN:Side", false},
    {"Time", "TUN:Time", false},
    {"User Defined Key Field", "TUN:UserDefinedKeyField", true},
    {"Additional Information 1", "TUN:AdditionalInformation1", true},
    {"Additional Information 2", "TUN:AdditionalInformation2", true},
    {"Additional Information 3", "TUN:AdditionalInformation3", true},
    {"BPM", "TUN:BeatsPerMinute", false},
    {"Style", "TUN:Style", true},
    {"Recording Information", "TUN:Recording", true},
    {"Composer", "TUN:Composer", true},
    {"Performance Notes", "TUN:PerformanceNotes", true},
    {"Last Played", "TUN:LastPlayed", false},
    {"Skips", "TUN:Skips", false},
    {"End Speed", "TUN:EndType", true},
    {"In Out", "TUN:InOut", true},
    {"Notes", "TUN:Notes", true},
    {"Rating", "TUN:Rating", false},
    {"Live", "TUN:Live", false},
    {"Do Not Play", "TUN:DoNotPlay", false},
    {"Associated WAV File", "TUN:AssociatedWAVFile", true},
};

const FieldRow kPlaylistFields[] = {
    {"Playlist Seq", "PLA:PlaylistSeq", false},
    {"Playlist Notes", "PLA:PlaylistNotes", true},
    {"Last Week", "PLA:LastWeek", true},
    {"This Week", "PLA:ThisWeek", true},
    {"Highest Chart Position", "PLA:HighestChartPosition", true},
};

// The second text is what the view sorts by. UPPER makes the text keys ignore letter case; the two
// category orders sort by the category's ID, not its name, and then by album and artist or the
// reverse.
const rt::repwiz::SortOrder kAlbumOrders[] = {
    {"Album", "UPPER(ALB:Album),UPPER(ALB:Artist)"},
    {"Artist", "UPPER(ALB:Artist),UPPER(ALB:Album)"},
    {"File Number", "UPPER(ALB:FileNumber)"},
    {"Category", "ALB:CategoryID,UPPER(ALB:Album),UPPER(ALB:Artist)"},
    {"Category/Artist", "ALB:CategoryID,UPPER(ALB:Artist),UPPER(ALB:Album)"},
};

// Later keys settle ties in the earlier ones: in Songs By Album, songs of one album and artist
// follow side and then track number, so side 1 track 9 comes before side 2 track 1.
const rt::repwiz::SortOrder kSongOrders[] = {
    {"Songs By Artist", "UPPER(TUN:Artist),UPPER(TUN:Title),UPPER(TUN:Mix)"},
    {"Songs By Title", "UPPER(TUN:Title),UPPER(TUN:Artist)"},
    {"Songs By Album",
     "UPPER(TUN:Album),UPPER(TUN:Artist),TUN:Side,TUN:TrackNumber,UPPER(TUN:Title)"},
    {"Songs By Media", "UPPER(TUN:Media),UPPER(TUN:FileNumber),UPPER(TUN:Title)"},
    {"Songs By Category", "TUN:CategoryID,UPPER(TUN:Artist),UPPER(TUN:Title),UPPER(TUN:Album)"},
    {"By Chart Number", "TUN:ChartNumber,UPPER(TUN:Artist),UPPER(TUN:Title)"},
    {"By User Defined Key", "UPPER(TUN:UserDefinedKeyField),UPPER(TUN:Artist),UPPER(TUN:Title)"},
    {"BPM", "TUN:BeatsPerMinute,UPPER(TUN:Title),UPPER(TUN:Artist)"},
    {"Mix", "UPPER(TUN:Mix),UPPER(TUN:Title),UPPER(TUN:Artist)"},
};

Control Text(Mils x, Mils y, Mils w, Mils h, std::string text, Align align = Align::Left) {
    Control c;
    c.kind = ControlKind::Text;
    c.rect = {x, y, w, h};
    c.text = std::move(text);
    c.align = align;
    return c;
}

Control Field(Mils x, Mils y, Mils w, Mils h, std::string_view field, std::string picture,
              Align align = Align::Left) {
    Control c;
    c.kind = ControlKind::Field;
    c.rect = {x, y, w, h};
    c.field = std::string(field);
    c.picture = std::move(picture);
    c.align = align;
    return c;
}

Control Numbered(Control c, int number) {
    c.number = number;
    return c;
}

// The designed detail band: every offered column's control side by side (never printed).
template <std::size_t N>
void AddColumns(WizardReportDesign& d, Band& detail, const OfferedColumn (&cols)[N]) {
    for (const auto& col : cols) {
        // The left edge is 100 for each control already in the band, so a second table continues
        // after the first: after the 29 song columns, the first chart column lands at 2900.
        // detail.height is read here and must be set before the call.
        Control c = Field(static_cast<Mils>(detail.controls.size()) * 100, 0, 1000, detail.height,
                          col.name, col.picture);
        // The check columns have an empty picture, so its first character is the terminating null
        // and the right-alignment test below is false for them.
        if (col.check) {
            c.kind = ControlKind::Check;
            c.text = col.check;
        }
        // Numbers right-aligned, as a column of figures reads.
        if (col.picture[0] == 'n')
            c.align = Align::Right;
        detail.controls.push_back(Numbered(c, col.control));
        d.offered.push_back({col.desc, col.control, col.name, col.total});
    }
}

// Called last in each design, once its tables are loaded, since later additions would stay
// unsorted. The sort orders are left in table order.
void SortLists(WizardReportDesign& d) {
    // The stable sort keeps equal captions in table order: the playlist's three columns without a
    // caption come first, as FormattedTime, Direction, LastWeek.
    std::stable_sort(d.offered.begin(), d.offered.end(),
                     [](const auto& a, const auto& b) { return a.desc < b.desc; });
    std::stable_sort(d.fields.begin(), d.fields.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
}

template <std::size_t N> void AddFields(WizardReportDesign& d, const FieldRow (&rows)[N]) {
    for (const auto& f : rows)
        d.fields.push_back({f.desc, f.name, f.isString});
}

Band PageFooter(Mils top, std::vector<Control> controls) {
    Band b;
    b.kind = BandKind::PageFooter;
    b.top = top;
    b.height = 219;
    b.controls = std::move(controls);
    return b;
}

// Right-aligned in its box, so x + w is the edge the number ends at: the albums design passes 6290
// and 1200, which ends at 7490, the right edge of its title.
Control PageNumber(Mils x, Mils y, Mils w) {
    Control c =
        Field(x, y, w, 167, std::string(rt::print::kPageField), "pPage <<<#p", Align::Right);
    c.font = FontSpec{"Arial", 8};
    return c;
}

Control BoldTitle(Mils x, Mils y, Mils w, std::string text) {
    Control c = Text(x, y, w, 240, std::move(text), Align::Center);
    c.font = FontSpec{"MS Sans Serif", 10, true};
    return c;
}

} // namespace

// The bands are stacked by hand: the header ends at 1000 + 510 = 1510, the body runs from 1542 to
// 1542 + 7458 = 9000, and the footer starts there. Changing one height means moving the others.
WizardReportDesign AlbumsWizardDesign() {
    WizardReportDesign d;
    d.chooserTitle = "Album";
    auto& m = d.model;
    m.title = "Albums";
    m.body = {490, 1542, 7000, 7458};
    m.font = {"MS Sans Serif", 8};
    Band header;
    header.kind = BandKind::PageHeader;
    header.top = 1000;
    header.height = 510;
    header.controls = {Numbered(BoldTitle(490, 0, 7000, "Albums"), 2)};
    Band detail;
    detail.kind = BandKind::Detail;
    // The name must equal spec.detailBand below, which names this band to the layout generator.
    detail.name = "3";
    detail.height = 177;
    AddColumns(d, detail, kAlbumColumns);
    Band footer = PageFooter(9000, {Numbered(Field(490, 10, 2000, 167, kRunDateField, "d4"), 16),
                                    Numbered(PageNumber(490 + 7000 - 1200, 10, 1200), 17)});
    // The bands are copied into the model here, so the detail band must have its columns by now.
    m.bands = {header, detail, footer};
    AddFields(d, kAlbumFields);
    d.sortOrders.assign(std::begin(kAlbumOrders), std::end(kAlbumOrders));
    d.spec.detailBand = "3";
    d.spec.titles = {2};
    SortLists(d);
    return d;
}

// Same build order as the albums design on a taller body: header 385 to 895, body 906 to 9989,
// footer from 10000.
WizardReportDesign SongsWizardDesign() {
    WizardReportDesign d;
    d.chooserTitle = "Songs";
    auto& m = d.model;
    m.title = "Songs";
    m.body = {490, 906, 7500, 9083};
    m.font = {"MS Sans Serif", 8};
    Band header;
    header.kind = BandKind::PageHeader;
    header.top = 385;
    header.height = 510;
    // The caption's box starts at 500 + 7490 - 600 = 7390 and ends at 7990, level with the title's
    // right edge; it sits 300 down in the band, below the 240-high title.
    header.controls = {Numbered(BoldTitle(500, 0, 7490, "Songs"), 2),
                       Numbered(Text(500 + 7490 - 600, 300, 600, 167, "Time", Align::Right), 3)};
    Band detail;
    detail.kind = BandKind::Detail;
    detail.name = "4";
    detail.height = 177;
    AddColumns(d, detail, kSongColumns);
    Control rule;
    rule.kind = ControlKind::Line;
    // A height of 0 makes the line horizontal, along the top of the footer; the date and page
    // number start 20 below it.
    rule.rect = {479, 0, 7490, 0};
    Band footer = PageFooter(10000, {Numbered(rule, 35),
                                     Numbered(Field(479, 20, 2000, 167, kRunDateField, "d4"), 36),
                                     Numbered(PageNumber(479 + 7490 - 1200, 20, 1200), 37)});
    m.bands = {header, detail, footer};
    AddFields(d, kSongFields);
    d.sortOrders.assign(std::begin(kSongOrders), std::end(kSongOrders));
    d.spec.detailBand = "4";
    d.spec.titles = {2};
    // The designed "Time" caption stands only over a chosen Time column.
    d.spec.fixedCaptions = {{3, "TUN:Time"}};
    SortLists(d);
    return d;
}

WizardReportDesign PlaylistWizardDesign() {
    WizardReportDesign d;
    d.chooserTitle = "Playlist";
    auto& m = d.model;
    m.title = "Playlist";
    m.body = {375, 1792, 7750, 8750};
    m.font = {"MS Sans Serif", 10};
    Band header;
    header.kind = BandKind::PageHeader;
    header.top = 1000;
    header.height = 781;
    // A field instead of fixed text, so the heading shows the description held in the playlist's
    // record. Its box is 260 high, and the run date's starts at 280, just below.
    Control description = Field(375, 0, 7750, 260, "PLD:PlaylistDescription", "s30", Align::Center);
    description.font = FontSpec{"MS Sans Serif", 10, true};
    Control runDate = Field(375, 280, 7750, 240, kRunDateField, "d4", Align::Center);
    runDate.font = FontSpec{"MS Sans Serif", 10, true};
    header.controls = {Numbered(description, 2), Numbered(runDate, 3)};
    Band detail;
    detail.kind = BandKind::Detail;
    detail.name = "4";
    detail.height = 177;
    AddColumns(d, detail, kSongColumns);
    AddColumns(d, detail, kChartColumns);
    // The empty footer also leaves numbers 35 to 37 free for the chart columns; the songs design
    // uses them for its footer.
    m.bands = {header, detail, PageFooter(10531, {})};
    AddFields(d, kPlaylistFields);
    // The one order offered: entries of one playlist stay together and run by their sequence
    // number.
    d.sortOrders = {{"Playlist", "PLA:PlaylistID,PLA:PlaylistSeq"}};
    d.spec.detailBand = "4";
    d.spec.titles = {2, 3};
    SortLists(d);
    return d;
}

} // namespace tdp
