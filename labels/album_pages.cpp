// The flap and binder layouts and the flow that prints one album.
#include "labels/album_pages.h"

#include "core/files.h"
#include "core/text_helpers.h"
#include "runtime/base/text.h"
#include "runtime/print/text_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tdp {

namespace {

using rt::print::Align;
using rt::print::Band;
using rt::print::BandKind;
using rt::print::Control;
using rt::print::ControlKind;
using rt::print::FontSpec;
using rt::print::Rect;
using rt::print::ReportModel;

// The tables differ at positions 8, 9 and 12: where the binder has 0x808080, 0xC0C0C0 and
// 0xFFFF00, the flap repeats its own positions 13, 2 and 5.
constexpr rt::print::Rgb kFlapColours[15] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                             0x800080, 0x008080, 0x0000FF, 0x800000, 0xFF0000,
                                             0x00FF00, 0x000080, 0x0000FF, 0xFF00FF, 0x00FFFF};
constexpr rt::print::Rgb kBinderColours[15] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                               0x800080, 0x008080, 0x808080, 0xC0C0C0, 0xFF0000,
                                               0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};

constexpr int kOwn = -1; // a text in its own size, or one line high

// The control carries no text of its own. Print supplies it by the control's place in its band, so
// the order of controls in a model and of texts in PrintAlbum must match.
Control Text(Rect r, FontSpec font, Align align = Align::Left) {
    Control c;
    c.kind = ControlKind::Field;
    c.rect = r;
    c.font = std::move(font);
    c.align = align;
    return c;
}

// A line runs from the corner by the width and height, so a zero height makes it horizontal and a
// zero width vertical. It has no font.
Control Rule(Rect r) {
    Control c;
    c.kind = ControlKind::Line;
    c.rect = r;
    return c;
}

// Detail is the kind BandNamed looks for. These bands have no fixed place: Print sets them one
// under another.
Band Flowing(std::string name, rt::print::Mils height, std::vector<Control> controls,
             bool newPage = false) {
    Band b;
    b.kind = BandKind::Detail;
    b.name = std::move(name);
    b.height = height;
    b.pageBreakBefore = newPage;
    b.controls = std::move(controls);
    return b;
}

// Counts the bytes that begin a character, since UTF-8 continuation bytes have 10 as their top
// bits: "é" is two bytes and counts as 1.
size_t Chars(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The first `n` characters of UTF-8 `s`.
std::string FirstChars(std::string_view s, size_t n) {
    size_t at = 0;
    for (size_t count = 0; at < s.size(); ++at) {
        // The count rises only at a byte that begins a character, and the loop stops at the one
        // after the n-th, so no character is split. A shorter text is returned whole.
        if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && count++ == n)
            break;
    }
    return std::string(s.substr(0, at));
}

// The text of a song column: the text clipped, then dots as a leader, `n`
// characters in all; the column cuts what it cannot show.
std::string Leader(std::string_view text, size_t n) {
    std::string out(rt::RTrim(text));
    const size_t have = Chars(out);
    // A text of 4 characters with n = 100 gets 96 dots; one that is already longer is returned
    // uncut.
    if (have < n)
        out.append(n - have, '.');
    return out;
}

// The text clipped and followed by `dots` dots.
std::string WithDots(std::string_view text, size_t dots) {
    std::string out(rt::RTrim(text));
    out.append(dots, '.');
    return out;
}

std::string TrackText(int track) {
    char buf[8];
    // The clamp keeps the result at two digits: 7 gives "07" and 120 gives "99".
    std::snprintf(buf, sizeof buf, "%02d", std::clamp(track, 0, 99));
    return buf;
}

} // namespace

rt::print::Rgb FlapColour(int position) {
    // Positions count from 1. One outside 1 to 15 takes the nearest end of the table instead of
    // reading past it.
    return kFlapColours[std::clamp(position, 1, 15) - 1];
}

rt::print::Rgb BinderColour(int position) {
    return kBinderColours[std::clamp(position, 1, 15) - 1];
}

// A heading band opens a new page, the songs flow under it and the footer follows the last song.
// The headings differ in the room they give the text: Heading1 holds one line of up to 30 points,
// Heading2 a smaller text that may wrap. The two song bands differ in whether the artist has a
// column of its own.
ReportModel FlapPageModel() {
    ReportModel m;
    m.title = std::string(kFlapPagesTitle);
    m.paper = rt::print::Paper::Letter();
    m.body = {500, 500, 4750, 9500};
    m.font = {"Arial", 9};
    const FontSpec small{"Arial", 9};
    // The square frame at the top of every page.
    Band frame;
    // A page header, unlike the other bands, is drawn by NewPage, once a page and at its own top.
    // Its x values count from the edge of the paper, so they include the 500 that the body adds
    // for the others.
    frame.kind = BandKind::PageHeader;
    frame.top = 500;
    // Four rules make a square with sides of 4750, from 500 to 5250 across.
    frame.controls = {Rule({500, 0, 4750, 0}), Rule({500, 4750, 4750, 0}), Rule({500, 0, 0, 4750}),
                      Rule({5250, 0, 0, 4750})};
    m.bands.push_back(frame);
    m.bands.push_back(Flowing(
        "Heading1", 427,
        {Text({0, 0, 4740, 420}, {"Arial", 24, true}, Align::Center), Rule({0, 410, 4750, 0})},
        true));
    m.bands.push_back(Flowing(
        "Heading2", 427,
        {Text({0, 10, 4740, 417}, {"Arial", 16, true}, Align::Center), Rule({0, 406, 4750, 0})},
        true));
    m.bands.push_back(Flowing("SongWithArtist", 146,
                              {Text({31, 0, 167, 156}, small), Text({167, 3, kOwn, kOwn}, small),
                               Text({260, 0, 1927, 156}, small), Text({2198, 0, 2188, 156}, small),
                               Text({4375, 0, 385, 156}, small)}));
    m.bands.push_back(
        Flowing("Song", 156,
                {Text({31, 0, 167, 156}, small), Text({167, 3, kOwn, kOwn}, small),
                 Text({271, 0, 4104, 156}, small), Text({4375, 0, 385, 156}, small)}));
    m.bands.push_back(
        Flowing("Footer", 333, {Text({21, 10, 4708, 385}, {"Arial", 22, true}, Align::Right)}));
    return m;
}

// The binder page has no page header, so a page starts empty. The heading band takes the heading
// first and the file number second; its rule stands last and needs no text. The song band has an
// artist column for each song.
ReportModel BinderPageModel() {
    ReportModel m;
    m.title = std::string(kBinderPagesTitle);
    m.paper = rt::print::Paper::LetterLandscape();
    m.body = {500, 500, 10500, 8000};
    m.font = {"Arial", 12, true};
    const FontSpec big{"Arial", 36, true};
    const FontSpec line{"Arial", 12, true};
    m.bands.push_back(
        Flowing("Heading", 604,
                {Text({31, 21, 6656, 625}, big), Text({6729, 21, 2802, 625}, big, Align::Right),
                 Rule({1, 625, 9999, 0})},
                true));
    m.bands.push_back(Flowing("Song", 208,
                              {Text({21, 21, 167, kOwn}, line), Text({188, 21, kOwn, kOwn}, line),
                               Text({323, 21, 3552, 208}, line), Text({3875, 21, 5198, 208}, line),
                               Text({9073, 21, 448, 208}, line)}));
    return m;
}

// Looks for the largest size, from 30 points down to 5, at which the heading fits on one line. If
// none fits, or the text is 100 wide or less, as a blank one is, the size comes from the length
// instead.
FlapHeading FitFlapHeading(std::string_view heading) {
    const std::string measured(rt::Trim(heading));
    FontSpec font{"Arial", 30, true};
    int s = 30;
    double width = rt::print::TextWidth(font, measured);
    while (width > 4699) {
        // Lowered before the test, so s becomes 4 when even 5 points is too wide, and the one-line
        // result below is then refused.
        --s;
        if (s < 5)
            break;
        font.points = s;
        width = rt::print::TextWidth(font, measured);
    }
    if (s >= 5 && width > 100 && width <= 4700)
        return {1, static_cast<double>(s)};
    const size_t length = Chars(rt::RTrim(heading));
    if (length < 30)
        return {1, 24};
    // At least 30 characters are left here, so the division gives 5 or more and the cases start at
    // 1. 40 characters give 6 - 4 = 2, so 16 points in the second band.
    switch (static_cast<int>(length / 6) - 4) {
    case 1:
        return {2, 18};
    case 2:
        return {2, 16};
    case 3:
        return {2, 14};
    case 4:
        return {2, 12};
    case 5:
        return {2, 10};
    case 6:
        return {2, 8};
    case 7:
        return {2, 6};
    default:
        return {2, 20};
    }
}

double BinderHeadingPoints(std::string_view heading) {
    // Up to 35 characters keep 36 points, while 36 characters already drop to 39 - 6 = 33.
    // BinderHeadingText cuts at 80, so PrintAlbum does not go below 25.
    const size_t length = Chars(rt::RTrim(heading));
    // The fraction is dropped from the result: 80 characters give 25.
    return length > 35 ? std::floor(39 - static_cast<double>(length) / 6) : 36;
}

// An album by "Various", in exactly that spelling, is headed by its title alone. Otherwise the
// artist follows as stored, whereas the binder heading passes it through FlipArtistName.
std::string FlapHeadingText(std::string_view album, std::string_view artist) {
    if (rt::RTrim(artist) == "Various")
        return FirstChars(rt::RTrim(album), 200);
    return FirstChars(std::string(rt::RTrim(album)) + " - " + std::string(artist), 200);
}

std::string BinderHeadingText(std::string_view album, std::string_view artist) {
    if (rt::RTrim(artist) == "Various")
        return FirstChars(rt::RTrim(album), 80);
    return FirstChars(std::string(rt::RTrim(album)) + " - " + FlipArtistName(artist), 80);
}

// What one printing of a band adds to the model. The font for the first control is kept here, so
// an album's size and colour never change the shared model.
struct AlbumPagePrinter::Texts {
    std::vector<std::string> text; // by control; a rule has none
    std::optional<FontSpec> first; // the first control's font for this album
};

AlbumPagePrinter::AlbumPagePrinter(AlbumPageStyle style)
    : style_(style), model_(style == AlbumPageStyle::Flap ? FlapPageModel() : BinderPageModel()) {}

AlbumPagePrinter::~AlbumPagePrinter() = default;

const Band& AlbumPagePrinter::BandNamed(std::string_view name) const {
    // The result is used without a test, so the name must be a Detail band of this style's model:
    // "Heading1" exists for the flap, "Heading" for the binder.
    return *model_.Find(BandKind::Detail, name);
}

// Items with equal fonts share one object. The list grows only when a new size or colour turns up,
// not with each text.
std::shared_ptr<const FontSpec> AlbumPagePrinter::Font(const FontSpec& spec) {
    for (const auto& f : fonts_)
        if (*f == spec)
            return f;
    fonts_.push_back(std::make_shared<const FontSpec>(spec));
    return fonts_.back();
}

void AlbumPagePrinter::NewPage() {
    rt::print::Page page;
    page.paper = model_.paper;
    // Taken before the page is added, so the first page is number 1.
    page.number = static_cast<int>(pages_.size()) + 1;
    if (const Band* frame = model_.Find(BandKind::PageHeader)) {
        for (const Control& c : frame->controls) {
            rt::print::Item it;
            it.kind = rt::print::ItemKind::Line;
            // Only the band's top is added here; Print also adds the body's left edge.
            it.rect = {c.rect.x, frame->top + c.rect.y, c.rect.w, c.rect.h};
            it.penWidth = c.penWidth;
            it.penColor = c.penColor;
            page.items.push_back(std::move(it));
        }
    }
    pages_.push_back(std::move(page));
    pageOpen_ = true;
    y_ = model_.body.y;
}

// Places a band at y_, on a new page when needed, and turns its controls into page items with the
// given texts.
void AlbumPagePrinter::Print(const Band& band, const Texts& texts) {
    // A band that asks for a new page gets one only if something stands on the open page, so no
    // blank page comes before it.
    if (band.pageBreakBefore && pageOpen_ && y_ > model_.body.y)
        pageOpen_ = false;
    // A band is not split over two pages. On a flap page a heading of 427 and 58 songs of 156
    // reach 9475 of the 9500; a 59th song would need 9631 and goes to the next page.
    if (!pageOpen_ || y_ + band.height > model_.body.y + model_.body.h)
        NewPage();
    // Fetched after NewPage, so the items go to the page the band was placed on.
    rt::print::Page& page = pages_.Last();
    for (size_t i = 0; i < band.controls.size(); ++i) {
        const Control& c = band.controls[i];
        rt::print::Item it;
        it.rect = {model_.body.x + c.rect.x, y_ + c.rect.y, c.rect.w, c.rect.h};
        it.penWidth = c.penWidth;
        it.penColor = c.penColor;
        // Lines leave the loop here, before the font is read, because Rule sets none.
        if (c.kind == ControlKind::Line) {
            it.kind = rt::print::ItemKind::Line;
            page.items.push_back(std::move(it));
            continue;
        }
        it.kind = rt::print::ItemKind::Text;
        it.align = c.align;
        // A rule takes up an index too. The rules stand last in their bands, so the lists can stop
        // short of them.
        it.text = i < texts.text.size() ? texts.text[i] : std::string();
        const FontSpec& spec = i == 0 && texts.first ? *texts.first : *c.font;
        it.font = Font(spec);
        // The size is measured from the text in the font really used and rounded up, so the text
        // is not cut by a fraction.
        if (c.rect.w == kOwn)
            it.rect.w = static_cast<int>(std::ceil(rt::print::TextWidth(spec, it.text)));
        if (c.rect.h == kOwn)
            it.rect.h = static_cast<int>(std::ceil(rt::print::LineHeight(spec)));
        page.items.push_back(std::move(it));
    }
    // Moves on by the band's height, not the controls': a heading text 625 high still advances by
    // 604.
    y_ += band.height;
}

// Prints the album in ALB, so the caller must have read it, and Tunedeck must be open. The colour
// is a position from 1 to 15 and applies to the heading and, on a flap page, the footer.
void AlbumPagePrinter::PrintAlbum(int colour) {
    ++albums_;
    const bool flap = style_ == AlbumPageStyle::Flap;
    const rt::print::Rgb rgb = flap ? FlapColour(colour) : BinderColour(colour);
    const std::string album = ALB.Album.str();
    const std::string artist = ALB.Artist.str();
    const std::string fileNumber = ALB.FileNumber.str();
    if (flap) {
        const std::string heading = FlapHeadingText(album, artist);
        const FlapHeading fit = FitFlapHeading(heading);
        const Band& band = BandNamed(fit.band == 1 ? "Heading1" : "Heading2");
        // A copy of the model's font; size and colour are then changed for this album alone.
        FontSpec font = *band.controls[0].font;
        font.points = fit.points;
        font.color = rgb;
        Print(band, {{FirstChars(heading, 80)}, font});
    } else {
        const std::string heading = BinderHeadingText(album, artist);
        FontSpec font = *BandNamed("Heading").controls[0].font;
        font.points = BinderHeadingPoints(heading);
        font.color = rgb;
        Print(BandNamed("Heading"), {{heading, fileNumber}, font});
    }
    // The songs in album, side and track order.
    const rt::Long albumId = ALB.AlbumID;
    // Starts at the album's first song and stops at the first record of another album. An album
    // without songs still gets its heading, and its footer on a flap page.
    Tunedeck.Clear();
    TUN.AlbumID = albumId;
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    while (Tunedeck.Next() == 0 && TUN.AlbumID == albumId) {
        // The result arrives in the global FormattedTime, so it must be read before another song's
        // time is formatted.
        ReportTimeText(TUN.Time);
        rt::Byte skips = TUN.Skips; // the report's copy: the song keeps its flag
        const std::string title = SongDisplayTitle(TUN.Title.str(), TUN.Mix.str(), skips);
        const std::string track = TrackText(TUN.TrackNumber);
        const std::string time = FormattedTime.str();
        if (!flap) {
            // The texts follow the band's columns: track, point, artist, title, time. The artist
            // is given even when it is the album's own.
            Print(BandNamed("Song"), {{track, ".", Leader(FlipArtistName(TUN.Artist.str()), 100),
                                       Leader(title, 100), FirstChars(time, 6)},
                                      std::nullopt});
        } else if (TUN.Artist.str() == artist) {
            // A song by the album's own artist, compared exactly as stored, leaves out the artist
            // and gives the title the wide column. The 200 dots are more than it shows, so the
            // leader reaches its edge.
            Print(BandNamed("Song"),
                  {{track, ".", WithDots(title, 200), FirstChars(time, 5)}, std::nullopt});
        } else {
            Print(BandNamed("SongWithArtist"),
                  {{track, ".", WithDots(FlipArtistName(TUN.Artist.str()), 100),
                    WithDots(title, 100), FirstChars(time, 5)},
                   std::nullopt});
        }
    }
    if (flap) {
        // Printed after the songs, so on an album that runs over several pages the file number
        // stands on the last one.
        FontSpec font = *BandNamed("Footer").controls[0].font;
        font.color = rgb;
        Print(BandNamed("Footer"), {{fileNumber}, font});
    }
}

} // namespace tdp
