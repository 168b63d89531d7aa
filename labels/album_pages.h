// The CD flap and binder pages of one album at a time: the two layouts as
// report models, the colour tables, the heading's fitting rule, and the page
// flow that prints an album (heading, songs, footer) from the Album record
// buffer and its songs from the Tunedeck file.
#pragma once

#include "runtime/print/pages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tdp {

enum class AlbumPageStyle { Flap, Binder };

inline constexpr std::string_view kFlapPagesTitle = "CD Flap Pages";
inline constexpr std::string_view kBinderPagesTitle = "CD Binder Pages";

// Font colours (0xRRGGBB) by position 1 to 15.
rt::print::Rgb FlapColour(int position);
rt::print::Rgb BinderColour(int position);

// The layouts. Flap bands: "Heading1", "Heading2", "SongWithArtist", "Song",
// "Footer"; binder bands: "Heading", "Song". Every band's first control is
// the one whose text, size or colour changes from album to album.
rt::print::ReportModel FlapPageModel();
rt::print::ReportModel BinderPageModel();

// The flap heading's band and size for a heading text (the fitting rule).
struct FlapHeading {
    int band = 1; // 1 or 2
    double points = 24;
};
FlapHeading FitFlapHeading(std::string_view heading);
// The binder heading's size for a heading text.
double BinderHeadingPoints(std::string_view heading);

// The headings as the reports build them from an album's fields.
std::string FlapHeadingText(std::string_view album, std::string_view artist);
std::string BinderHeadingText(std::string_view album, std::string_view artist);

// Prints albums into pages, each album from a new page.
class AlbumPagePrinter {
public:
    explicit AlbumPagePrinter(AlbumPageStyle style);
    ~AlbumPagePrinter();

    // Prints the album in the Album buffer with its songs; `colour` is the
    // position in the style's colour table (1 to 15).
    void PrintAlbum(int colour);
    int AlbumsPrinted() const { return albums_; }
    const rt::print::Pages& Pages() const { return pages_; }
    rt::print::Pages TakePages() { return std::move(pages_); }

private:
    struct Texts;
    const rt::print::Band& BandNamed(std::string_view name) const;
    void NewPage();
    void Print(const rt::print::Band& band, const Texts& texts);
    std::shared_ptr<const rt::print::FontSpec> Font(const rt::print::FontSpec& spec);

    AlbumPageStyle style_;
    rt::print::ReportModel model_;
    rt::print::Pages pages_;
    bool pageOpen_ = false;
    rt::print::Mils y_ = 0;
    int albums_ = 0;
    std::vector<std::shared_ptr<const rt::print::FontSpec>> fonts_;
};

} // namespace tdp
