// The layouts of the standard and brief song lists.
#include "reports/song_list_layouts.h"

#include "runtime/base/text.h"
#include "runtime/print/report_writer.h"

namespace tdp {

namespace {

using rt::print::Align;
using rt::print::Band;
using rt::print::BandKind;
using rt::print::Control;
using rt::print::ControlKind;
using rt::print::Mils;

// Each model built here takes this as its font. The page title and the page number set fonts of
// their own on their controls.
const rt::print::FontSpec kBodyFont{"MS Sans Serif", 8};

// The height is fixed at 167, one line of body text. A caller that needs another height changes
// rect afterwards, as Header does for the title.
Control Text(Mils x, Mils y, Mils w, std::string text, Align align = Align::Left) {
    Control c;
    c.kind = ControlKind::Text;
    c.rect = {x, y, w, 167};
    c.text = std::move(text);
    c.align = align;
    return c;
}

// The control carries a field name and a picture instead of text; the record source is asked for
// the value by that name. The height matches Text, so a heading and the field below it share the
// same box size.
Control Field(Mils x, Mils y, Mils w, std::string field, std::string picture,
              Align align = Align::Left) {
    Control c;
    c.kind = ControlKind::Field;
    c.rect = {x, y, w, 167};
    c.field = std::move(field);
    c.picture = std::move(picture);
    c.align = align;
    return c;
}

Control Frame(Mils x, Mils y, Mils w, Mils h) {
    Control c;
    c.kind = ControlKind::Box;
    c.rect = {x, y, w, h};
    return c;
}

Control Rule(Mils x, Mils y, Mils w) {
    Control c;
    c.kind = ControlKind::Line;
    c.rect = {x, y, w, 0};
    return c;
}

// Header bands are placed from the paper's edge, so their controls carry
// the band's left edge.
Band Header(Mils x, Mils top, Mils w, Mils h, const std::string& title) {
    Band b;
    b.kind = BandKind::PageHeader;
    b.top = top;
    b.height = h;
    // The title has to stay the first control of the band: CategoryList moves it and
    // ReportSongList rewrites its text, both through controls[0].
    Control t = Text(x, 0, w, title, Align::Center);
    t.rect.h = 200;
    t.font = rt::print::FontSpec{"MS Sans Serif", 10, true};
    b.controls.push_back(t);
    return b;
}

// `y` is the offset of both texts inside the band. They stand 42 in from either edge: with x 490
// and w 7010 the date starts at 532, and the page number runs from 6000 to 7458 in a band that
// ends at 7500.
Band Footer(Mils x, Mils top, Mils w, Mils y) {
    Band b;
    b.kind = BandKind::PageFooter;
    b.top = top;
    b.height = 219;
    Control date = Field(x + 42, y, 2500, std::string(kRunDateField), "d4");
    Control page = Field(x + w - 1500, y, 1458, std::string(rt::print::kPageField), "pPage <<<#p",
                         Align::Right);
    page.font = rt::print::FontSpec{"Arial", 8};
    b.controls = {date, page};
    return b;
}

// A column placed by hand. `x` counts from the list's left edge, so header controls add `left` to
// it while detail fields use it as it is. ListColumn has no x, because ColumnList works it out
// from the widths.
struct Column {
    std::string heading;
    std::string field;
    Mils x;
    Mils w;
    std::string picture;
    Align align = Align::Left;
};

// The first four columns of a standard list's first line, from left to right.
struct Slots {
    Column a, b, c, d;
};

// Puts the field the list is sorted by in front and lets the other three follow. By media the lead
// column is 312 narrower, so the next three start 229 further left (1417 for 1646, 2979 for 3208,
// 4552 for 4781). The last one widens to 1400 and ends at 5952, still short of the Category column
// at 5979.
Slots StandardSlots(SongListOrder order) {
    const bool media = order == SongListOrder::Media;
    const Mils xa = media ? 52 : 31, wa = media ? 1292 : 1604;
    const Mils xb = media ? 1417 : 1646, xc = media ? 2979 : 3208, xd = media ? 4552 : 4781;
    const Mils wd = media ? 1400 : 1188;
    // The name serves as heading and, behind "TUN:", as field name, so this helper suits just the
    // columns whose heading is spelled like the field.
    auto col = [](const char* name, Mils x, Mils w, const char* pic) {
        return Column{name, std::string("TUN:") + name, x, w, pic};
    };
    switch (order) {
    case SongListOrder::Artist:
        return {col("Artist", xa, wa, "s50"), col("Title", xb, 1531, "s50"),
                col("Album", xc, 1552, "s50"), col("Media", xd, wd, "s20")};
    case SongListOrder::Album:
        return {col("Album", xa, wa, "s50"), col("Artist", xb, 1531, "s50"),
                col("Title", xc, 1552, "s50"), col("Media", xd, wd, "s20")};
    case SongListOrder::Title:
        return {col("Title", xa, wa, "s50"), col("Artist", xb, 1531, "s50"),
                col("Album", xc, 1552, "s50"), col("Media", xd, wd, "s20")};
    default: // by media: the other orders have layouts of their own
        break;
    }
    return {col("Media", xa, wa, "s20"), col("Title", xb, 1531, "s50"),
            col("Album", xc, 1552, "s50"), col("Artist", xd, wd, "s50")};
}

} // namespace

// `udkCaption` matters for the UDK order alone; the other titles are fixed.
std::string SongListTitle(SongListOrder order, const std::string& udkCaption) {
    switch (order) {
    case SongListOrder::BPM:
        return "Songs by Beats Per Minute";
    case SongListOrder::UDK:
        return "Songs by " + udkCaption;
    case SongListOrder::ChartNumber:
        return "Songs by Chart Number";
    case SongListOrder::Category:
        // The chosen category is not known here. ReportSongList puts the full title over this one,
        // in the model and in the header's first control.
        return CategoryTitle("");
    case SongListOrder::Artist:
        return "Songs by Artist";
    case SongListOrder::Album:
        return "Songs by Album";
    case SongListOrder::Title:
        return "Songs by Title";
    case SongListOrder::Media:
        break;
    }
    return "Songs by Media";
}

// Trailing blanks are cut so that a padded name leaves no hole in the sentence: "Rock   " gives
// "Music in Rock Category".
std::string CategoryTitle(std::string_view category) {
    return "Music in " + std::string(rt::RTrim(category)) + " Category";
}

// Places each column after the one before, with a gap of 10. The widths are not scaled to the
// page, so a caller has to choose them so that start, widths and gaps stay within 7010, or 7490
// when brief.
rt::print::ReportModel ColumnList(const std::string& title, const std::vector<ListColumn>& line1,
                                  const std::vector<ListColumn>& line2, bool brief) {
    rt::print::ReportModel m;
    m.title = title;
    m.font = kBodyFont;
    const Mils left = 490, width = brief ? 7490 : 7010, start = brief ? 42 : 31;
    Band header;
    if (brief) {
        // The three bands must not run into each other: the header ends at 895, the body goes from
        // 906 to 9989 and the footer starts at 10000.
        m.body = {left, 906, 7500, 9083};
        header = Header(left, 385, width, 510, title);
        header.controls.push_back(Frame(left, 262, width, 220));
    } else {
        // Body top and height add up to 10385, the top of the standard footer below; change them
        // together.
        m.body = {left, 1708, width, 8677};
        header = Header(left, 1000, width, 719, title);
        // The frame spans 280 to 700 and so holds both heading rows, 313 to 480 and 490 to 657.
        // The brief frame, 262 to 482, has room for one.
        header.controls.push_back(Frame(left, 280, width, 420));
    }
    Band detail;
    detail.kind = BandKind::Detail;
    // Ten more than the end of the last row: 0 + 167 + 10 for one line, 167 + 167 + 10 for two.
    detail.height = line2.empty() ? 177 : 344;
    const Mils headingY = brief ? 292 : 313;
    const Mils gap = 10;
    std::vector<Mils> xs;
    Mils x = start;
    for (const ListColumn& c : line1) {
        // Each start is noted before `x` moves on, so xs[2] is the left edge of the third column.
        xs.push_back(x);
        header.controls.push_back(Text(left + x, headingY, c.width, c.heading, c.align));
        detail.controls.push_back(
            Field(x, line2.empty() ? 0 : 21, c.width, c.field, c.picture, c.align));
        x += c.width + gap;
    }
    // With fewer than three columns the second line starts at the left. In the BPM list the starts
    // are 31, 441 and 1901, so File Number stands under Title at 1901.
    x = xs.size() > 2 ? xs[2] : start;
    for (const ListColumn& c : line2) {
        // This row lies below the brief frame, so a brief list has to pass an empty `line2`, as
        // the callers here do.
        header.controls.push_back(Text(left + x, 490, c.width, c.heading, c.align));
        detail.controls.push_back(Field(x, 167, c.width, c.field, c.picture, c.align));
        x += c.width + gap;
    }
    Band footer = brief ? Footer(left, 10000, width, 42) : Footer(left, 10385, width, 21);
    if (brief)
        footer.controls.push_back(Rule(left, 0, width));
    // The header goes first: ReportSongList reaches it as bands[0].
    m.bands = {header, detail, footer};
    return m;
}

namespace {

// The list of one category: a grey heading box with rules between the
// columns, two lines a song.
rt::print::ReportModel CategoryList(const std::string& title) {
    rt::print::ReportModel m;
    m.title = title;
    m.font = kBodyFont;
    const Mils left = 1000, width = 6000;
    m.body = {left, 1720, width, 7281};
    Band header = Header(left, 1000, width, 719, title);
    // The shared Header centres the title in a box 200 high at the top of the band; here it moves
    // down by 20 to sit just above the grey box.
    header.controls[0].rect = {left, 20, width, 220};
    Control box = Frame(left, 260, width, 460);
    box.filled = true;
    box.fill = 0xC0C0C0;
    header.controls.push_back(box);
    // Zero width makes these lines vertical. They cut the 6000 into four columns of 1500, and each
    // caption keeps 50 clear on both sides: Title runs from 1550 to 2950, between the rules at
    // 1500 and 3000.
    for (Mils x : {1500, 3000, 4500}) {
        Control rule;
        rule.kind = ControlKind::Line;
        rule.rect = {left + x, 260, 0, 460};
        header.controls.push_back(rule);
    }
    const std::pair<const char*, Mils> captions[] = {
        {"Artist", 50}, {"Title", 1550}, {"Album", 3050}, {"Media", 4550}};
    for (const auto& [text, x] : captions)
        header.controls.push_back(Text(left + x, 310, 1400, text));
    // The second caption row fills just the last two columns, File Number under Album and Release
    // Date under Media, as the detail fields do.
    header.controls.push_back(Text(left + 3042, 490, 1400, "File Number"));
    header.controls.push_back(Text(left + 4542, 490, 1400, "Release Date"));
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 333;
    detail.controls = {Field(42, 21, 1490, "TUN:Artist", "s30"),
                       Field(1563, 21, 1448, "TUN:Title", "s30"),
                       Field(3042, 21, 1469, "TUN:Album", "s30"),
                       Field(4542, 21, 1400, "TUN:Media", "s20"),
                       Field(3052, 177, 1400, "TUN:FileNumber", "s10"),
                       Field(4552, 177, 1400, "TUN:ReleaseDate", "d3b")};
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.top = 9000;
    footer.height = 219;
    Control date = Field(left + 21, 10, 1365, std::string(kRunDateField), "d4");
    Control page = Field(left + 5250, 30, 700, std::string(rt::print::kPageField), "pPage <<<#p",
                         Align::Right);
    page.font = rt::print::FontSpec{"Arial", 8};
    footer.controls = {date, page};
    m.bands = {header, detail, footer};
    return m;
}

// The columns of the lists by BPM, user-defined key and chart number.
ListColumn Col(std::string heading, std::string field, std::string picture, Mils width,
               Align align = Align::Left) {
    // Mind the order: heading, field, picture, width. Column takes its x and width before the
    // picture, and swapped strings would still compile.
    return {std::move(heading), std::move(field), std::move(picture), width, align};
}

// Carries what the first line leaves out. The UDK list has no Category there, so it asks for it
// here; the chart list lacks Media and already leads with the chart number. The widest case, UDK,
// starts at 2751 and ends at 6991, within the 7010 of the page.
std::vector<ListColumn> SecondLine(bool withCategory, bool chart) {
    std::vector<ListColumn> line2;
    if (withCategory)
        line2.push_back(Col("Category", "CAT:Category", "s30", 1100));
    line2.push_back(Col("File Number", "TUN:FileNumber", "s20", 1300));
    line2.push_back(Col("Release Date", "TUN:ReleaseDate", chart ? "d2" : "d3b", 900));
    if (chart) {
        line2.push_back(Col("Media", "TUN:Media", "s20", 1200));
    } else {
        line2.push_back(Col("Track", "TUN:TrackNumber", "n3b", 450, Align::Right));
        line2.push_back(Col("Chart", "TUN:ChartNumber", "n3b", 450, Align::Right));
    }
    return line2;
}

} // namespace

// The two overloads share the orders between them: this one builds four and hands the rest to the
// other, which sends the same four back. Both sets must match, since an order that each passes on
// would recurse without end.
rt::print::ReportModel StandardSongList(SongListOrder order, const std::string& udkCaption) {
    const std::string title = SongListTitle(order, udkCaption);
    // The column heading takes at most 20 characters of the caption; the page title keeps it
    // whole.
    const std::string udk = std::string(rt::CutChars(udkCaption, 20));
    switch (order) {
    case SongListOrder::BPM:
        return ColumnList(
            title,
            {Col("BPM", "TUN:BeatsPerMinute", "n_3b", 400, Align::Right),
             Col("Artist", "TUN:Artist", "s50", 1450), Col("Title", "TUN:Title", "s50", 1450),
             Col("Album", "TUN:Album", "s50", 1400), Col("Media", "TUN:Media", "s20", 1000),
             Col("Category", "CAT:Category", "s30", 1020)},
            SecondLine(false, false), false);
    case SongListOrder::UDK:
        return ColumnList(
            title,
            {Col(udk, "TUN:UserDefinedKeyField", "s30", 1200),
             Col("Artist", "TUN:Artist", "s50", 1500), Col("Title", "TUN:Title", "s50", 1500),
             Col("Album", "TUN:Album", "s50", 1500), Col("Media", "TUN:Media", "s20", 1180)},
            SecondLine(true, false), false);
    // For this order SongListSource joins no Categories, so the layout must not name a CAT field.
    // It is also the one order for which the source fills in kDisplayTitleField.
    case SongListOrder::ChartNumber:
        return ColumnList(title,
                          {Col("Chart #", "TUN:ChartNumber", "n3", 500, Align::Right),
                           Col("Artist", "TUN:Artist", "s50", 2000),
                           Col("Title", std::string(kDisplayTitleField), "s50", 2200),
                           Col("Album", "TUN:Album", "s50", 2200)},
                          SecondLine(false, true), false);
    case SongListOrder::Category:
        return CategoryList(title);
    default:
        return StandardSongList(order);
    }
}

// Builds the four orders with columns placed by hand. Callers with no caption at hand get "Custom"
// for the other four.
rt::print::ReportModel StandardSongList(SongListOrder order) {
    if (order == SongListOrder::BPM || order == SongListOrder::UDK ||
        order == SongListOrder::ChartNumber || order == SongListOrder::Category)
        return StandardSongList(order, "Custom");
    rt::print::ReportModel m;
    m.title = SongListTitle(order);
    m.font = kBodyFont;
    const Mils left = 490, width = 7010;
    // Each body must end at or above its footer: by artist 1708 + 7292 gives 9000, where that
    // footer starts, and by album 1708 + 8677 gives 10385, the footer of the rest.
    switch (order) {
    case SongListOrder::Artist:
        m.body = {left, 1708, width, 7292};
        break;
    case SongListOrder::Album:
        m.body = {left, 1708, width, 8677};
        break;
    case SongListOrder::Title:
        m.body = {left, 1760, width, 8615};
        break;
    default: // by media: the other orders have layouts of their own
        m.body = {left, 1708, width, 8646};
        break;
    }
    const Slots s = StandardSlots(order);
    const bool media = order == SongListOrder::Media;
    // These repeat the third and fourth column starts of StandardSlots, so that File Number and
    // Release Date line up under them. Move both places together.
    const Mils line2a = media ? 2979 : 3208, line2b = media ? 4552 : 4781;
    const std::vector<Column> line1 = {
        s.a, s.b, s.c, s.d, {"Category", "CAT:Category", 5979, 979, "s30"}};
    const std::vector<Column> line2 = {
        {"File Number", "TUN:FileNumber", line2a, 1400, "s20"},
        {"Release Date", "TUN:ReleaseDate", line2b, 760, "d3b"},
        {"Track", "TUN:TrackNumber", 5979, 500, "n3b", Align::Right},
        {"Chart", "TUN:ChartNumber", 6521, 450, "n3b", Align::Right},
    };

    Band header = Header(left, 1000, width, 719, m.title);
    header.controls.push_back(Frame(left, 280, width, 420));
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 344;
    for (const Column& c : line1) {
        header.controls.push_back(Text(left + c.x, 313, c.w, c.heading, c.align));
        detail.controls.push_back(Field(c.x, 21, c.w, c.field, c.picture, c.align));
    }
    for (const Column& c : line2) {
        header.controls.push_back(Text(left + c.x, 490, c.w, c.heading, c.align));
        detail.controls.push_back(Field(c.x, 167, c.w, c.field, c.picture, c.align));
    }
    m.bands = {header, detail,
               Footer(left, order == SongListOrder::Artist ? 9000 : 10385, width, 21)};
    return m;
}

// No brief layout may use a CAT field, because the source joins Categories for standard lists
// only. Four orders go through ColumnList; the other four are placed by hand below.
rt::print::ReportModel BriefSongList(SongListOrder order, const std::string& udkCaption) {
    const std::string udk = std::string(rt::CutChars(udkCaption, 20));
    switch (order) {
    case SongListOrder::BPM:
        return ColumnList(SongListTitle(order, udkCaption),
                          {Col("BPM", "TUN:BeatsPerMinute", "n_3b", 350, Align::Right),
                           Col("Artist", "TUN:Artist", "s50", 1650),
                           Col("Title", "TUN:Title", "s50", 1700),
                           Col("Album", "TUN:Album", "s50", 1300),
                           Col("File Number", "TUN:FileNumber", "s20", 688),
                           Col("Trk", "TUN:TrackNumber", "n3b", 250, Align::Right),
                           Col(udk, "TUN:UserDefinedKeyField", "s30", 573),
                           Col("Time", "TUN:Time", "t4b", 594, Align::Right)},
                          {}, true);
    case SongListOrder::UDK:
        return ColumnList(SongListTitle(order, udkCaption),
                          {Col(udk, "TUN:UserDefinedKeyField", "s30", 1500),
                           Col("Artist", "TUN:Artist", "s50", 1900),
                           Col("Title", "TUN:Title", "s50", 2000),
                           Col("Album", "TUN:Album", "s50", 1950)},
                          {}, true);
    case SongListOrder::ChartNumber:
        return ColumnList(SongListTitle(order, udkCaption),
                          {Col("Chart #", "TUN:ChartNumber", "n3", 500, Align::Right),
                           Col("Artist", "TUN:Artist", "s50", 2100),
                           Col("Title", std::string(kDisplayTitleField), "s50", 2300),
                           Col("Album", "TUN:Album", "s50", 2450)},
                          {}, true);
    // The tightest of the brief lists: 42, the widths and four gaps come to 7482 of the 7490
    // available, so a wider column needs a narrower neighbour.
    case SongListOrder::Category:
        return ColumnList(
            SongListTitle(order, udkCaption),
            {Col("Artist", "TUN:Artist", "s50", 1900), Col("Title", "TUN:Title", "s50", 2000),
             Col("Album", "TUN:Album", "s50", 1700), Col("Media", "TUN:Media", "s20", 900),
             Col("File Number", "TUN:FileNumber", "s20", 900)},
            {}, true);
    default:
        break;
    }
    rt::print::ReportModel m;
    m.title = SongListTitle(order);
    m.font = kBodyFont;
    std::vector<Column> cols;
    Band header;
    Band footer;
    Mils detailY = 0;
    Mils headingY = 0;
    Mils left = 0;
    Mils width = 0;
    // By artist and by title share one page, with the first two columns trading places. Title
    // needs more room than Artist, so the second column starts at 2198 or 1938; either way it ends
    // before Album at 4094.
    if (order == SongListOrder::Artist || order == SongListOrder::Title) {
        const bool title = order == SongListOrder::Title;
        left = 500;
        width = 7490;
        m.body = {490, 906, 7500, 9083};
        headingY = 292;
        Column lead = title ? Column{"Title", "TUN:Title", 42, 2146, "s50"}
                            : Column{"Artist", "TUN:Artist", 42, 1885, "s50"};
        Column second = title ? Column{"Artist", "TUN:Artist", 2198, 1885, "s50"}
                              : Column{"Title", "TUN:Title", 1938, 2135, "s50"};
        cols = {lead,
                second,
                {"Album", "TUN:Album", 4094, 1438, "s50"},
                {"File Number", "TUN:FileNumber", 5552, 688, "s20"},
                {"Trk", "TUN:TrackNumber", title ? 6229 : 6219, 250, "n3b", Align::Right},
                {std::string(rt::CutChars(udkCaption, 20)), "TUN:UserDefinedKeyField", 6510, 573,
                 "s30"},
                {"Time", "TUN:Time", 6896, 594, "t4b", Align::Right}};
        header = Header(left, 385, width, 510, m.title);
        footer = Footer(479, 10000, width, 42);
        footer.controls.push_back(Rule(479, 0, width));
    } else {
        // By album and by media swap their first and fourth columns. The fourth keeps its place
        // and width, 4917 and 1302, whichever field it shows.
        const bool media = order == SongListOrder::Media;
        left = 490;
        width = 7000;
        m.body = {490, 1542, 7000, 7458};
        headingY = 292;
        // The row then ends at 10 + 167 = 177, exactly the height of the detail band, so it cannot
        // move further down unless that height grows.
        detailY = 10;
        cols = {media ? Column{"Media", "TUN:Media", 42, 1281, "s20"}
                      : Column{"Album", "TUN:Album", 42, 1656, "s50"},
                {"Artist", "TUN:Artist", media ? 1344 : 1708, 1719, "s50"},
                {"Title", "TUN:Title", media ? 3083 : 3448, media ? 1781 : 1438, "s50"},
                media ? Column{"Album", "TUN:Album", 4917, 1302, "s50"}
                      : Column{"Media", "TUN:Media", 4917, 1302, "s20"},
                {"File Number", "TUN:FileNumber", media ? 6250 : 6229, 740, "s20"}};
        header = Header(left, 1000, width, 510, m.title);
        footer = Footer(left, 9000, width, 21);
    }
    // Starting 30 above the headings, the frame covers 262 to 482, the same strip as in
    // ColumnList's brief form.
    header.controls.push_back(Frame(left, headingY - 30, width, 220));
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 177;
    for (const Column& c : cols) {
        header.controls.push_back(Text(left + c.x, headingY, c.w, c.heading, c.align));
        detail.controls.push_back(Field(c.x, detailY, c.w, c.field, c.picture, c.align));
    }
    m.bands = {header, detail, footer};
    return m;
}

} // namespace tdp
